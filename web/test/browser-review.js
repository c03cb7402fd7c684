// The game review on the page: its progress and stop, the graph it fills,
// the marks in the move list with the engine's better move; and the list of
// saved games, from which a game opens for analysis or as PGN.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { play, newGame, importText, statusIs, visible, text, movesOnPage, withPage, press } = require('./browser-helpers');

// White walks into a known trap: 6. Rf1?? allows a mate in two.
const TRAP = '1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3#';
const PLIES = 14;

const setSeconds = (page, s) => page.$eval('#review-seconds', (el, v) => { el.value = v; }, String(s));

module.exports = (env) => {
  test('the review of a short game fills the graph and marks the moves that lose, with the better move', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await importText(page, TRAP);
      await page.waitForFunction(() => document.body.dataset.result === '0-1');

      // A long review is stopped: the page shows it ran and where it stood.
      await setSeconds(page, 5);
      await press(page, '#review');
      await page.waitForSelector('#review-stop', { visible: true });
      assert.ok(await visible(page, '#review-progress'), 'a progress bar while it runs');
      assert.ok(await page.$eval('#review', (el) => el.disabled), 'no second review while one runs');
      await press(page, '#review-stop');
      await page.waitForFunction(() => document.body.dataset.review === 'stopped', { timeout: 20000 });
      assert.ok(!(await visible(page, '#review-stop')));

      const started = Date.now();
      await setSeconds(page, 0.2);
      await press(page, '#review');
      await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 60000 });
      console.log(`review of ${PLIES} plies at 0.2 s a position: ${Date.now() - started} ms`);
      assert.strictEqual(await page.$eval('#review-progress', (el) => el.value / el.max), 1);
      assert.match(await text(page, '#review-text'), /Reviewed 15 of 15 positions/);
      assert.strictEqual(await page.$$eval('#graph circle', (els) => els.length), PLIES, 'a point for every move');

      // The trap's losing moves are marked; each mark says the better move.
      const marks = await page.$$eval('#moves .ply', (cells) => cells.filter((c) => c.querySelector('.nag'))
        .map((c) => ({ san: c.querySelector('.san').textContent, ply: Number(c.querySelector('.san').dataset.ply),
          kind: c.className.replace('ply', '').trim(), nag: c.querySelector('.nag').textContent, title: c.title })));
      const nags = { inaccuracy: '?!', mistake: '?', blunder: '??' };
      const blunders = marks.filter((m) => m.kind === 'blunder' && m.ply % 2 === 1);
      assert.ok(blunders.length > 0, `a blunder of White's is marked: ${JSON.stringify(marks)}`);
      const sans = await movesOnPage(page);
      for (const m of marks) {
        assert.strictEqual(m.nag, nags[m.kind], m.san);
        const better = /better was (\S+)$/.exec(m.title)?.[1];
        assert.ok(better, `the mark of ${m.san} names a better move: ${m.title}`);
        const position = new Chess();
        for (const san of sans.slice(0, m.ply - 1)) position.move(san);
        assert.doesNotThrow(() => position.move(better), `${better} is legal before ${m.san}`);
        assert.notStrictEqual(better, m.san);
      }

      // The move shown gets a line that explains its mark.
      const shown = blunders[0];
      await page.click(`#moves .san[data-ply="${shown.ply}"]`);
      await page.waitForSelector('#mark-line', { visible: true });
      const label = `${(shown.ply + 1) / 2}. ${shown.san}??`;
      assert.strictEqual(await text(page, '#mark-line'), `${label} is ${shown.title}.`);
      assert.match(shown.title, /^a blunder \(loses \d+\.\d\d pawns\); better was \S+$/);
    });
  });

  test('a finished game is in the saved games, and opens from there for analysis or as PGN', { timeout: 90000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 60000 });
      const played = await movesOnPage(page);
      await page.click('#resign');
      await page.waitForFunction(() => document.body.dataset.result === '0-1');
      assert.ok(!(await page.$eval('#review', (el) => el.disabled)), 'a finished game can be reviewed');

      // A new game, so that the saved one is opened, not the one on the board.
      await newGame(page, { color: 'b', minutes: 5 });
      await page.waitForFunction(() => document.body.dataset.mode === 'play' && document.body.dataset.result === '');
      await press(page, '#games-box summary');
      await page.waitForSelector('#games li[data-id]');
      const entry = await page.$eval('#games li[data-id]', (el) => el.textContent);
      assert.match(entry, /^\d{4}-\d\d-\d\d \d\d:\d\d · Player – Obrix[^,]*, 0-1 \(White resigned\), 1 move/);

      await press(page, '#games li[data-id] button.pgn');
      await page.waitForFunction(() => document.getElementById('pgn').value !== '');
      const pgn = new Chess();
      pgn.loadPgn(await page.$eval('#pgn', (el) => el.value));
      assert.deepStrictEqual(pgn.history(), played);
      assert.strictEqual(pgn.getHeaders().Result, '0-1');

      await press(page, '#games li[data-id] button.open');
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
      assert.deepStrictEqual(await movesOnPage(page), played);
      assert.strictEqual(await page.evaluate(() => document.body.dataset.result), '0-1');
    });
  });
};
