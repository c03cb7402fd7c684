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

  test('the page\'s words and looks: moves not plies, pawns, mates, the names, a board that grows, piece images', { timeout: 90000 }, async () => {
    await withPage(env.browser, { viewport: { width: 1280, height: 900 } }, async (page) => {
      // Before a game: no empty white boxes.
      await page.waitForFunction(() => document.body.dataset.mode === 'idle');
      for (const s of ['#thinking', '#graph', '#moves']) assert.ok(!(await visible(page, s)), `${s} is hidden before a game`);
      assert.strictEqual(await page.$eval('#sound', (el) => el.checked), false, 'move sounds are off by default');
      const width = await page.$eval('cg-board', (el) => el.getBoundingClientRect().width);
      assert.ok(width > 600, `the board grows with the window: ${width} px at 1280`);
      const right = await page.$eval('.panel', (el) => el.getBoundingClientRect().right);
      assert.ok(right <= 1280, 'the panel still fits beside it');
      const coord = await page.$eval('.cg-wrap coords coord', (el) => parseFloat(getComputedStyle(el).fontSize));
      assert.ok(coord >= 11, `coordinates of ${coord} px`);

      // A promotion for Black, from a FEN that the form then forgets.
      await page.$eval('#sound', (el) => el.click());
      await newGame(page, { color: 'b', minutes: 5, fen: '4k3/8/8/8/8/8/p7/4K3 w - - 0 1' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1, { timeout: 30000 });
      assert.strictEqual(await page.$eval('#fen', (el) => el.value), '', 'From FEN is cleared once the game starts');
      assert.ok(await page.$eval('#sound', (el) => Number(el.dataset.played) >= 1), 'a sound for the engine\'s move');
      const chess = new Chess(await page.$eval('#fen-now', (el) => el.value));
      await play(page, chess, { from: 'a2', to: 'a1' });
      await page.waitForSelector('#promotion', { visible: true });
      const pieces = await page.$$eval('#promotion piece', (els) => els.map((el) => [el.className, getComputedStyle(el).backgroundImage.slice(0, 14)]));
      assert.deepStrictEqual(pieces, ['black queen', 'black rook', 'black bishop', 'black knight'].map((c) => [c, 'url("data:imag']));
      await page.click('#promotion [data-piece="q"]');
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length >= 2);
      page.refuseDialogs = false;
      await press(page, '#resign');
      await page.waitForFunction(() => document.body.dataset.result === '1-0');
      await press(page, '#export');
      await page.waitForFunction(() => document.getElementById('pgn').value !== '');
      const pgn = await page.$eval('#pgn', (el) => el.value);
      assert.match(pgn, /\[White "Obrix [^"]+"\]\n\[Black "Player"\]/);

      // A mate the engine finds, on the analysis board.
      await importText(page, '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
      await page.waitForFunction(() => /mate in 1 for White/.test(document.getElementById('info-line').textContent
        + document.getElementById('engine-status').textContent), { timeout: 30000 });
      assert.match(await text(page, '#status'), /^Analysis: white to move, at the start; the game has 0 moves\.$/);
    });
  });
};
