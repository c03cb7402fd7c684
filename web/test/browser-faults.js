// What the page says must be true: engine lines only about the position
// shown, a status that follows the engine, clocks that hide and stop, a
// board that fits a phone, a promotion that can be taken back, and a page
// that rides out a lost connection.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { startServer } = require('./helpers');
const { openPage, play, newGame, importText, statusIs, boardOnPage, clickSquare, fakeEngine, visible, text, withPage, press } = require('./browser-helpers');

// Records, at every state from the server (the page writes the mode on
// the body for each), the engine line then shown with the engine's status
// and the position shown; and every line shown at all.
const recordLines = (page) => page.evaluate(() => {
  window.linesAtState = [];
  window.linesSeen = [];
  const pv = document.getElementById('pv');
  const fen = document.getElementById('fen-now');
  new MutationObserver(() => window.linesAtState.push({ pv: pv.textContent,
    engine: document.getElementById('engine-status').textContent, fen: fen ? fen.value : null }))
    .observe(document.body, { attributes: true, attributeFilter: ['data-mode'] });
  new MutationObserver(() => pv.textContent && window.linesSeen.push(pv.textContent))
    .observe(pv, { childList: true, characterData: true, subtree: true });
});

// What is wrong with a line shown with a state, or null: a line may stand
// only while the engine works, and only for the position shown (its first
// move number and side, and its moves playable from there).
function wrongLine({ pv, engine, fen }) {
  if (!pv) return null;
  if (!/thinking|analysing/.test(engine)) return `a line while the engine is "${engine}"`;
  if (!fen) return 'a line with no position shown to check it against';
  const chess = new Chess(fen);
  const [first, ...rest] = pv.split(' ');
  if (first !== `${chess.moveNumber()}${chess.turn() === 'w' ? '.' : '…'}`) return `"${pv}" does not start at ${fen}`;
  for (const san of rest.filter((w) => !/^\d+[.…]$/.test(w))) {
    try { chess.move(san); } catch { return `"${pv}" cannot be played from ${fen}`; }
  }
  return null;
}

// Waits for an engine line, does `act`, and checks the lines shown with the
// states that follow, until one says the line of before is over: the
// position changed or the engine stopped.
async function linesAfter(page, act) {
  await page.waitForFunction(() => window.linesSeen.length > 0, { timeout: 60000 });
  const start = await page.evaluate(() => window.linesAtState.length);
  const before = await page.$eval('#fen-now', (el) => el.value).catch(() => null);
  await act();
  await page.waitForFunction((n, fen) => window.linesAtState.slice(n)
    .some((r) => r.fen !== fen || !/thinking|analysing/.test(r.engine)), { timeout: 30000 }, start, before);
  const states = await page.evaluate((n) => window.linesAtState.slice(n), start);
  const over = states.findIndex((r) => r.fen !== before || !/thinking|analysing/.test(r.engine));
  return states.slice(0, over + 1).map(wrongLine).filter(Boolean);
}

// Positions the engine does not see to the end: its analysis runs on.
const FEN_A = 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4';
const FEN_B = 'rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w - - 1 5';

const PLAY_CASES = [
  { what: 'the engine\'s move', start: { color: 'b', minutes: 1 },
    act: (page) => page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1, { timeout: 60000 }) },
  { what: 'a resignation', start: { color: 'b', minutes: 3 }, act: (page) => page.click('#resign') },
  { what: 'a takeback', start: { color: 'w', minutes: 3 }, first: { from: 'e2', to: 'e4' }, act: (page) => page.click('#takeback') },
];
const ANALYSIS_CASES = [
  { what: 'an import', act: (page) => importText(page, FEN_B) },
  { what: 'a step back', pgn: '1. e4 e5 2. Nf3 Nc6', act: (page) => press(page, '#prev') },
  { what: 'a new game', act: (page) => newGame(page, { color: 'w', minutes: 5 }) },
  { what: 'the engine turned off', act: (page) => press(page, '#engine-on') },
];

module.exports = (env) => {
  test('engine lines: none in a game, and in analysis cleared the moment they stop being about the position', { timeout: 200000 }, async (t) => {
    await withPage(env.browser, {}, async (page) => {
      await recordLines(page);
      // Against the engine nothing of its thinking shows until the game is
      // over: no line, arrow, bar or graph.
      for (const c of PLAY_CASES) {
        await t.test(`in a game: ${c.what}`, async () => {
          await page.evaluate(() => { window.linesSeen.length = 0; });
          await newGame(page, c.start);
          if (c.first) {
            await statusIs(page, 'Your move.');
            await play(page, new Chess(), c.first);
          }
          await page.waitForFunction(() => document.body.dataset.engine === 'thinking' || document.querySelectorAll('#moves .san').length,
            { timeout: 60000 });
          await c.act(page);
          await new Promise((r) => setTimeout(r, 500));
          const shown = await page.evaluate(() => ({ lines: window.linesSeen, arrows: document.querySelectorAll('svg.cg-shapes line').length,
            bar: document.getElementById('eval-text').textContent, graph: !document.getElementById('graph').hasAttribute('hidden')
              && document.querySelectorAll('#graph circle').length > 0 }));
          const over = await page.evaluate(() => document.body.dataset.result !== '');
          assert.deepStrictEqual(shown, { lines: [], arrows: 0, bar: '', graph: over && shown.graph }, `shown after ${c.what}`);
        });
      }
      for (const c of ANALYSIS_CASES) {
        await t.test(`in analysis: ${c.what}`, async () => {
          await page.evaluate(() => { window.linesSeen.length = 0; });
          await importText(page, c.pgn || FEN_A);
          assert.deepStrictEqual(await linesAfter(page, () => c.act(page)), [], `the lines shown after ${c.what}`);
        });
      }
    });
  });

  // A dead engine and one that answers nothing, not even a ping.
  const ENGINE_FAULTS = [{ mode: 'die', status: 'failed' }, { mode: 'freeze', status: 'hung' }];
  for (const fault of ENGINE_FAULTS) {
    test(`the status follows the engine (${fault.status}): not thinking, and a finished game offers no restart or takeback`,
      { timeout: 60000 }, async () => {
        await withPage(env.browser, { engine: fakeEngine(fault.mode, 2) }, async (page) => {
          await newGame(page, { color: 'w', minutes: 1 });
          await statusIs(page, 'Your move.');
          const chess = new Chess();
          await play(page, chess, { from: 'e2', to: 'e4' });
          chess.move('e4');
          await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2);
          chess.move((await page.$$eval('#moves .san', (els) => els.map((e) => e.textContent)))[1]);
          await statusIs(page, 'Your move.');
          await play(page, chess, { from: 'd2', to: 'd4' });
          await page.waitForSelector('#restart', { visible: true, timeout: 20000 });
          assert.notStrictEqual(await text(page, '#status'), 'Obrix is thinking…');
          assert.strictEqual(await page.evaluate(() => document.body.dataset.engine), fault.status);
          assert.strictEqual(await page.$$eval('.clock.running', (els) => els.length), 0, 'the clocks stand still');

          await page.click('#resign');
          await page.waitForFunction(() => document.body.dataset.result === '0-1');
          assert.doesNotMatch(await text(page, '#engine-status'), /go on from this position/);
          assert.ok(!(await visible(page, '#restart')), 'no restart after the end of the game');
          assert.ok(await page.$eval('#takeback', (el) => el.disabled), 'no takeback in a finished game');
        });
      });
  }

  test('the clocks show only in a game, and in analysis none is running', { timeout: 60000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      const clocks = () => Promise.all(['#clock-top', '#clock-bottom'].map((s) => visible(page, s)));
      await page.waitForFunction(() => document.body.dataset.mode === 'idle');
      assert.deepStrictEqual(await clocks(), [false, false], 'no clocks before a game');
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      assert.deepStrictEqual(await clocks(), [true, true], 'both clocks in a game');
      // The user's clock runs from the second move on.
      assert.deepStrictEqual(await page.$$eval('.clock.running', (els) => els.map((e) => e.id)), []);
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 30000 });
      await statusIs(page, 'Your move.');
      assert.deepStrictEqual(await page.$$eval('.clock.running', (els) => els.map((e) => e.id)), ['clock-bottom']);
      await page.click('#analysis');
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
      assert.deepStrictEqual(await clocks(), [false, false], 'no clocks in analysis');
      assert.strictEqual(await page.$$eval('.clock.running', (els) => els.length), 0);
    });
  });

  test('at 420 px the board and the clocks fit the width, and the board follows a new width', { timeout: 60000 }, async () => {
    await withPage(env.browser, { viewport: { width: 420, height: 860 } }, async (page) => {
      assert.strictEqual(await page.$eval('meta[name=viewport]', (el) => el.content), 'width=device-width, initial-scale=1');
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      const right = (s) => page.$eval(s, (el) => el.getBoundingClientRect().right);
      for (const s of ['cg-board', '#clock-top', '#clock-bottom']) assert.ok(await right(s) <= 420, `${s} ends within 420 px`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 420, 'nothing runs off the side');
      // The h-file is on the screen: a move from it can be played.
      await play(page, new Chess(), { from: 'h2', to: 'h3' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 30000 });

      await page.setViewport({ width: 1280, height: 900 });
      await page.waitForFunction(() => document.querySelector('cg-board').getBoundingClientRect().width > 450);
      const chess = new Chess();
      for (const san of await page.$$eval('#moves .san', (els) => els.map((e) => e.textContent))) chess.move(san);
      await statusIs(page, 'Your move.');
      await play(page, chess, { from: 'g2', to: 'g3' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length >= 3, { timeout: 30000 });
    });
  });

  test('the promotion choice has a way out that puts the pawn back', { timeout: 60000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await newGame(page, { color: 'w', minutes: 5, fen: '8/4P3/8/8/8/8/k7/4K3 w - - 0 1' });
      await statusIs(page, 'Your move.');
      const chess = new Chess('8/4P3/8/8/8/8/k7/4K3 w - - 0 1');
      for (const wayOut of [() => page.keyboard.press('Escape'), () => page.click('#promotion-cancel')]) {
        await play(page, chess, { from: 'e7', to: 'e8' });
        await page.waitForSelector('#promotion', { visible: true });
        await wayOut();
        await page.waitForSelector('#promotion', { hidden: true });
        await page.waitForFunction(() => !document.querySelector('cg-board piece.anim'));
        assert.ok((await boardOnPage(page)).includes('e7:white pawn'), 'the pawn is back on e7');
      }
      await play(page, chess, { from: 'e7', to: 'e8' });
      await page.click('#promotion [data-piece="n"]');
      await page.waitForFunction(() => document.querySelector('#moves .san')?.textContent === 'e8=N');
    });
  });

  test('offline the clocks stop, the board takes no move, and the page reconnects by itself', { timeout: 90000 }, async () => {
    let server = await startServer();
    const port = new URL(server.url).port;
    try {
      const page = await openPage(env.browser, server.url);
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      await server.stop();
      await page.waitForFunction(() => /reconnecting/.test(document.getElementById('status').textContent), { timeout: 10000 });
      const shown = await text(page, '#clock-bottom .time');
      await new Promise((r) => setTimeout(r, 1500));
      assert.strictEqual(await text(page, '#clock-bottom .time'), shown, 'the clock stands still');
      assert.strictEqual(await page.$$eval('.clock.running', (els) => els.length), 0);
      await clickSquare(page, 'e2');
      await new Promise((r) => setTimeout(r, 300));
      assert.strictEqual(await page.$$eval('cg-board square.move-dest', (els) => els.length), 0, 'no targets offered');

      server = await startServer(['--port', port, '--data', server.data]);
      await page.waitForFunction(() => !/reconnecting/.test(document.getElementById('status').textContent), { timeout: 20000 });
      assert.deepStrictEqual(page.errors, []);
    } finally {
      await server.stop();
    }
  });
};
