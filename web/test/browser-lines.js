// Analysis that keeps the game on the page: a move off the line shows as a
// variation under the move it replaces, the keys follow the line on view,
// and an imported game shows its comments and NAGs and is in the list.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { importText, play, withPage, press, text } = require('./browser-helpers');

const SCHOLAR = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const ANNOTATED = `[Event "Casual game"]
[White "Anderssen"]
[Black "Kieseritzky"]
[Date "1851.06.21"]

{A famous one.} 1. e4 e5 2. f4 {The King's Gambit.} exf4 3. Bc4 Qh4+ 4. Kf1 b5?! (4... d6) 5. Bxb5 $1 *`;

const current = (page) => page.$eval('#moves .current', (el) => el.textContent);
const key = async (page, name, shown) => {
  await page.keyboard.press(name);
  await page.waitForFunction((t) => document.querySelector('#moves .current')?.textContent === t, { timeout: 10000 }, shown);
};

module.exports = (env) => {
  test('a move at an earlier position starts a variation in the list, and the keys follow it', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await importText(page, SCHOLAR);
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 7);
      await page.click('#moves .san[data-ply="5"]');
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis'
        && document.querySelector('#moves .current')?.dataset.ply === '5');
      const chess = new Chess();
      for (const san of ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4']) chess.move(san);
      await play(page, chess, { from: 'g7', to: 'g6' });
      await page.waitForFunction(() => document.querySelector('#moves .variation .var-move.current')?.textContent === 'g6');
      assert.deepStrictEqual(await page.$$eval('#moves .san', (els) => els.map((e) => e.textContent)),
        ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#'], 'the game stays');
      assert.match(await text(page, '#moves .variation'), /^3…\s*g6$/);
      await key(page, 'ArrowLeft', 'Bc4');
      await key(page, 'ArrowRight', 'g6');
      await key(page, 'ArrowRight', 'g6');
    });
  });

  test('an imported game shows its comments and NAGs, and stays in the saved games', { timeout: 60000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await importText(page, ANNOTATED);
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 9);
      assert.deepStrictEqual(await page.$$eval('#moves .comment', (els) => els.map((e) => e.textContent)),
        ['A famous one.', 'The King\'s Gambit.']);
      assert.deepStrictEqual(await page.$$eval('#moves .glyph', (els) => els.map((e) => e.textContent)), ['?!', '!']);
      assert.match(await text(page, '#moves .variation'), /4…\s*d6/);
      await page.$eval('#games-box', (el) => { el.open = true; });
      await page.waitForFunction(() => /Anderssen – Kieseritzky/.test(document.getElementById('games').textContent));
      assert.match(await text(page, '#games'), /Casual game/);
      await press(page, '#export');
      await page.waitForFunction(() => document.getElementById('pgn').value !== '');
      const pgn = await page.$eval('#pgn', (el) => el.value);
      for (const part of ['[Event "Casual game"]', '[Date "1851.06.21"]', '{A famous one.}', '{The King\'s Gambit.}', 'b5?!', '(4... d6)', 'Bxb5!']) {
        assert.ok(pgn.includes(part), `${part} in ${pgn}`);
      }
    });
  });
};
