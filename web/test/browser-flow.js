// The flow of a game on the page: resigning asks first, the clocks wait
// for each side's first move, a draw can be offered, a rematch follows,
// and the time controls come from presets too.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { newGame, play, statusIs, text, withPage, visible, press, importText } = require('./browser-helpers');

module.exports = (env) => {
  test('resign asks first; a draw offer gets an answer; a rematch swaps the colours; presets set the clock', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.click('#presets button:nth-child(4)');
      assert.deepStrictEqual(await page.$$eval('#base, #inc', (els) => els.map((e) => e.value)), ['10', '5']);
      await page.click('#presets button:nth-child(2)');
      await page.click('#new');
      await statusIs(page, 'Your move.');
      assert.strictEqual(await page.$$eval('.clock.running', (els) => els.length), 0, 'no clock before the first move');
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 30000 });

      await press(page, '#draw');
      await page.waitForSelector('#draw-answer', { visible: true });
      assert.strictEqual(await text(page, '#draw-answer'), 'Obrix declines the draw.');

      page.refuseDialogs = true;
      await page.click('#resign');
      await new Promise((r) => setTimeout(r, 500));
      assert.deepStrictEqual(page.dialogs, ['Resign this game?']);
      assert.strictEqual(await page.evaluate(() => document.body.dataset.result), '', 'a refused confirmation resigns nothing');
      page.refuseDialogs = false;
      await page.click('#resign');
      await page.waitForFunction(() => document.body.dataset.result === '0-1');
      assert.strictEqual(page.dialogs.length, 2);

      assert.ok(await visible(page, '#rematch'), 'a rematch is offered');
      await page.click('#rematch');
      await page.waitForFunction(() => document.body.dataset.result === '' && document.querySelectorAll('#moves .san').length === 1,
        { timeout: 30000 });
      assert.ok(await page.$('.cg-wrap.orientation-black'), 'the user has Black now');
      assert.match(await text(page, '#clock-bottom'), /^You3:0[0-2]/);
      assert.ok(!(await visible(page, '#rematch')));
    });
  });

  test('a saved game opens from the side the user played, an imported one from White\'s, and Flip still works', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      const black = () => page.$('.cg-wrap.orientation-black').then(Boolean);
      const resignedAs = async (color, result) => {
        await newGame(page, { color, minutes: 5 });
        await page.waitForFunction((c) => document.body.dataset.mode === 'play' && (c === 'w'
          ? document.getElementById('status').textContent === 'Your move.' : document.querySelectorAll('#moves .san').length === 1),
        { timeout: 30000 }, color);
        await page.click('#resign');
        await page.waitForFunction((r) => document.body.dataset.result === r, {}, result);
      };
      await resignedAs('w', '0-1');
      await resignedAs('b', '1-0');
      assert.ok(await black());
      await page.$eval('#games-box', (el) => { el.open = true; });
      await page.waitForFunction(() => document.querySelectorAll('#games li').length === 2);
      await page.click('#games li:last-child button.open'); // the older game, played as White
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
      assert.ok(!(await black()), 'the game played as White opens with White at the bottom');
      await page.click('#games li:first-child button.open');
      await page.waitForFunction(() => !!document.querySelector('.cg-wrap.orientation-black'), { timeout: 10000 });
      await importText(page, '1. d4 d5 2. c4 *');
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 3);
      assert.ok(!(await black()), 'an imported game opens from White\'s side');
      await page.click('#flip');
      assert.ok(await black(), 'Flip still works');
    });
  });

  test('at 420 x 860 a move scrolls only the move list, never the page', { timeout: 60000 }, async () => {
    await withPage(env.browser, { viewport: { width: 420, height: 860 } }, async (page) => {
      const long = Array.from({ length: 30 }, (_, i) => `${i + 1}. ${['Nf3 Nf6', 'Ng1 Ng8'][i % 2]}`).join(' ');
      await importText(page, `${long} *`);
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 60);
      await page.keyboard.press('Home');
      await page.waitForFunction(() => !document.querySelector('#moves .current'));
      await page.evaluate(() => window.scrollTo(0, 0));
      for (const keyName of ['ArrowRight', 'End', 'ArrowLeft']) {
        await page.keyboard.press(keyName);
        await new Promise((r) => setTimeout(r, 300));
        assert.strictEqual(await page.evaluate(() => window.scrollY), 0, `the page stays put after ${keyName}`);
      }
      assert.ok(await page.$eval('#moves', (el) => el.scrollTop > 0), 'the list scrolled to the move');
    });
  });
};
