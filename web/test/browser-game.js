// A game played through the page: clicks on squares, the engine's answers,
// the board read back from the page and compared with chess.js, a game to
// its end, the PGN export.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { Chess } = require('chess.js');
const { hopelessMove } = require('./helpers');
const { boardOnPage, boardOf, play, waitPlies, checkBoard, newGame, statusIs, shotsFolder, withPage } = require('./browser-helpers');

module.exports = (env) => {
  test('a game in the browser: clicks, the engine\'s answers, the end and the PGN', { timeout: 240000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      // The first moves, a takeback and the flip.
      await newGame(page, { minutes: 0.5, inc: 0 });
      await statusIs(page, 'Your move.');
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await waitPlies(page, 2);
      await checkBoard(page);
      await page.click('#takeback');
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 0);
      assert.deepStrictEqual(await boardOnPage(page), boardOf(new Chess()));
      await page.click('#flip');
      assert.ok(await page.$('.cg-wrap.orientation-black'), 'the board is flipped');
      await page.click('#flip');

      // Then the worst moves the user can find, until the game ends.
      let chess = new Chess();
      while (!(await page.evaluate(() => document.body.dataset.result))) {
        await page.waitForFunction(() => document.getElementById('status').textContent === 'Your move.'
          || document.body.dataset.result !== '', { timeout: 60000 });
        if (await page.evaluate(() => document.body.dataset.result)) break;
        chess = await checkBoard(page);
        await play(page, chess, hopelessMove(chess));
        await waitPlies(page, chess.history().length + 2);
      }
      chess = await checkBoard(page);
      const result = await page.evaluate(() => document.body.dataset.result);
      const status = await page.$eval('#status', (el) => el.textContent);
      if (chess.isCheckmate()) assert.strictEqual(status, `${chess.turn() === 'w' ? 'Black' : 'White'} wins by checkmate. ${result}`);
      else assert.match(status, /Draw|lost on time/);
      assert.ok(await page.$$eval('#graph circle', (els) => els.length) > 0, 'the evaluation graph has points');

      await page.click('#export');
      await page.waitForFunction(() => document.getElementById('pgn').value !== '');
      const pgn = await page.$eval('#pgn', (el) => el.value);
      const back = new Chess();
      back.loadPgn(pgn);
      assert.deepStrictEqual(back.history(), chess.history());
      assert.strictEqual(back.getHeaders().Result, result);
      assert.strictEqual(back.getHeaders().TimeControl, '30+0');
      assert.match(pgn, /\[%clk 0:00:\d\d\] \[%eval /);
      await page.$eval('#pgn-box', (el) => { el.open = false; });

      const file = path.join(shotsFolder(), 'final-position.png');
      await page.screenshot({ path: file });
      console.log(`${status} after ${chess.history().length} plies: ${chess.history().join(' ')}`);
      console.log(`screenshot: ${file}`);
    });
  });
};
