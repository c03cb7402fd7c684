// What players look for first on the board: the engine's best move as an
// arrow and an evaluation bar, the keys that step through a game, the FEN
// of the position shown with its copy button, and the result of an
// imported game that is over.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { play, newGame, importText, statusIs, boardOnPage, boardOf, visible, text, withPage, press } = require('./browser-helpers');

// The arrows on the board as [from, to] squares, read back from the
// drawing (white at the bottom: a square's centre is at file - 3.5, 3.5 - rank).
function readArrows() {
  return [...document.querySelectorAll('svg.cg-shapes line')].map((l) => {
    const at = (x, y) => `${'abcdefgh'[Math.round(x + 3.5)]}${Math.round(3.5 - y) + 1}`;
    const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((a) => Number(l.getAttribute(a)));
    // The head stops short of the target square's centre, inside the square.
    return [at(x1, y1), at(x2 + Math.sign(x2 - x1) * 0.3, y2 + Math.sign(y2 - y1) * 0.3)];
  });
}
const arrowsOnPage = (page) => page.evaluate(readArrows);

const fenOnPage = (page) => page.$eval('#fen-now', (el) => el.value);

module.exports = (env) => {
  test('the engine\'s best move is an arrow and its score a bar, only while they are about the position', { timeout: 60000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      // White takes the queen on h4.
      await importText(page, 'rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w - - 2 3');
      await page.waitForFunction(() => /^Depth/.test(document.getElementById('info-line').textContent)
        && document.querySelector('svg.cg-shapes line'), { timeout: 20000 });
      const pvFirst = (await text(page, '#pv')).split(' ')[1];
      const best = new Chess(await fenOnPage(page)).move(pvFirst);
      assert.deepStrictEqual(await arrowsOnPage(page), [[best.from, best.to]], 'the arrow is the line\'s first move');
      assert.deepStrictEqual([best.from, best.to], ['f3', 'h4']);
      // The bar's target height (it slides there).
      const share = await page.$eval('#eval-white', (el) => parseFloat(el.style.height) / 100);
      assert.ok(share > 0.9, `White's share of the bar is ${share}`);
      assert.match(await text(page, '#eval-text'), /^\+\d+\.\d$|^#\d+$/);

      // Played on the analysis board, the old arrow goes at once: the board
      // drawn after each state (on the next frame) never shows it again.
      await page.evaluate((read) => {
        window.arrowsAtState = [];
        const readArrows = eval(`(${read})`);
        new MutationObserver(() => requestAnimationFrame(() => window.arrowsAtState.push(readArrows())))
          .observe(document.body, { attributes: true, attributeFilter: ['data-mode'] });
      }, readArrows.toString());
      await play(page, new Chess(await fenOnPage(page)), { from: 'f3', to: 'h4' });
      await page.waitForFunction(() => window.arrowsAtState.length > 1);
      for (const arrows of await page.evaluate(() => window.arrowsAtState)) {
        assert.ok(!arrows.some(([from, to]) => from === 'f3' && to === 'h4'), `an arrow of the last position: ${arrows}`);
      }
      await press(page, '#engine-on');
      await page.waitForFunction(() => document.getElementById('engine-on').checked === false
        && document.body.dataset.engine !== 'analysing');
      // The board draws its shapes on the next frame.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.deepStrictEqual(await arrowsOnPage(page), [], 'no arrow with the engine off');
    });
  });

  test('keys step through the moves: in analysis they move the board, in a game they only look back', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await importText(page, '1. e4 e5 2. Nf3 Nc6');
      // The status names the move shown, in moves (not plies).
      const WHERE = ['at the start', 'after 1. e4', 'after 1… e5', 'after 2. Nf3', 'after 2… Nc6'];
      const seen = async () => {
        const shown = await text(page, '#status');
        return WHERE.findIndex((w) => shown.includes(`, ${w}; the game has 2 moves.`));
      };
      await page.waitForFunction(() => /after 2… Nc6; the game has 2 moves/.test(document.getElementById('status').textContent));
      for (const [key, ply] of [['ArrowLeft', 3], ['ArrowLeft', 2], ['Home', 0], ['ArrowRight', 1], ['End', 4]]) {
        await page.keyboard.press(key);
        await page.waitForFunction((w) => document.getElementById('status').textContent.includes(`, ${w};`), {}, WHERE[ply]);
        assert.strictEqual(await seen(), ply, key);
      }
      // A key typed into a field stays there.
      await page.focus('#import-text');
      await page.keyboard.press('Home');
      await new Promise((r) => setTimeout(r, 300));
      assert.strictEqual(await seen(), 4);

      // In a game the user looks back while the engine thinks, and the
      // engine's move brings the board back to the game.
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1);
      await page.focus('#board');
      await page.keyboard.press('Home');
      assert.strictEqual(await fenOnPage(page), new Chess().fen());
      assert.deepStrictEqual(await boardOnPage(page), boardOf(new Chess()));
      assert.ok(await visible(page, '#viewing'), 'the page says it shows an earlier position');
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 60000 });
      await statusIs(page, 'Your move.');
      assert.ok(!(await visible(page, '#viewing')), 'back to the game with the engine\'s move');
      const live = new Chess();
      for (const san of await page.$$eval('#moves .san', (els) => els.map((e) => e.textContent))) live.move(san);
      assert.strictEqual(await fenOnPage(page), live.fen());

      // Looking back and End again; the clocks keep running meanwhile.
      await page.keyboard.press('ArrowLeft');
      assert.strictEqual(await page.$eval('#moves .current', (el) => el.dataset.ply), '1');
      assert.deepStrictEqual(await page.$$eval('.clock.running', (els) => els.map((e) => e.id)), ['clock-bottom']);
      assert.strictEqual(await text(page, '#status'), 'Your move.');
      await page.keyboard.press('End');
      assert.strictEqual(await fenOnPage(page), live.fen());
      await play(page, live, { from: 'd2', to: 'd4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length >= 3, { timeout: 30000 });
    });
  });

  test('the FEN of the position shown is copied with one click', { timeout: 60000 }, async () => {
    await withPage(env.browser, {}, async (page, server) => {
      await page.browserContext().overridePermissions(new URL(server.url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await importText(page, '1. d4 d5 2. c4');
      const fen = 'rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2';
      await page.waitForFunction((f) => document.getElementById('fen-now').value === f, {}, fen);
      await page.click('#copy-fen');
      await page.waitForFunction(() => document.getElementById('copy-fen').textContent === 'Copied');
      assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), fen);
    });
  });

  const FINISHED = [
    { what: 'a mate', text: '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#', result: '1-0', status: /White wins by checkmate/ },
    { what: 'a stalemate', text: '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', result: '1/2-1/2', status: /Draw/ },
    { what: 'a result header', text: '[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1', result: '0-1', status: /Black wins/ },
    { what: 'a resignation in the header', text: '[Result "1-0"]\n\n1. e4 e5 1-0', result: '1-0', status: /White wins/ },
  ];
  test('an imported game that is over shows its result', { timeout: 60000 }, async (t) => {
    await withPage(env.browser, {}, async (page) => {
      for (const c of FINISHED) {
        await t.test(c.what, async () => {
          await importText(page, c.text);
          await page.waitForFunction((r) => document.body.dataset.result === r, { timeout: 10000 }, c.result);
          assert.match(await text(page, '#status'), c.status);
        });
      }
    });
  });
};
