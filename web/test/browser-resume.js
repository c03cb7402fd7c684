// A game the page can be left with: a reload and a server restart in the
// middle of it bring it back with its moves, clocks and side; a game that
// has no engine to answer says so, and goes on once one is free.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { Chess } = require('chess.js');
const { startServer } = require('./helpers');
const { openPage, play, newGame, statusIs, text, movesOnPage, checkBoard, shotsFolder } = require('./browser-helpers');

async function shoot(page, file) {
  await page.waitForFunction(() => !document.querySelector('cg-board piece.anim, cg-board piece.fading'));
  await page.screenshot({ path: file });
}

const clockMs = (t) => {
  const [m, s] = t.split(':');
  return (Number(m) * 60 + Number(s)) * 1000;
};

const INTERRUPTIONS = [
  { what: 'a reload', shot: 'reload', interrupt: async (page) => { await page.reload(); } },
  {
    what: 'a server restart', shot: 'restart',
    interrupt: async (page, ctx) => {
      const port = new URL(ctx.server.url).port;
      await ctx.server.stop();
      await page.waitForFunction(() => /reconnecting/.test(document.getElementById('status').textContent));
      ctx.server = await startServer(['--port', port, '--data', ctx.server.data]);
    },
  },
];

module.exports = (env) => {
  for (const c of INTERRUPTIONS) {
    test(`the game in play comes back after ${c.what}: moves, clocks and side`, { timeout: 90000 }, async () => {
      const ctx = { server: await startServer() };
      try {
        const page = await openPage(env.browser, ctx.server.url);
        await newGame(page, { color: 'b', minutes: 5, inc: 2 });
        await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1, { timeout: 60000 });
        await statusIs(page, 'Your move.');
        let chess = await checkBoard(page);
        const [reply] = chess.moves({ verbose: true }).filter((m) => m.from === 'e7' && m.to === 'e5');
        await play(page, chess, reply);
        await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 3, { timeout: 60000 });
        await statusIs(page, 'Your move.');
        const before = { moves: await movesOnPage(page), you: clockMs(await text(page, '#clock-bottom .time')),
          obrix: clockMs(await text(page, '#clock-top .time')) };
        await shoot(page, path.join(shotsFolder(), `${c.shot}-before.png`));

        await c.interrupt(page, ctx);
        await page.waitForFunction((n) => document.querySelectorAll('#moves .san').length === n
          && document.body.dataset.mode === 'play', { timeout: 20000 }, before.moves.length);
        await statusIs(page, 'Your move.');
        assert.deepStrictEqual(await movesOnPage(page), before.moves);
        chess = await checkBoard(page);
        assert.ok(await page.$('.cg-wrap.orientation-black'), 'seen from Black\'s side again');
        assert.deepStrictEqual(await page.$$eval('#color, #base, #inc', (els) => els.map((e) => e.value)), ['b', '5', '2'],
          'the form shows the game\'s settings');
        const you = clockMs(await text(page, '#clock-bottom .time'));
        const obrix = clockMs(await text(page, '#clock-top .time'));
        assert.strictEqual(obrix, before.obrix, 'the engine\'s clock is as it was');
        assert.ok(you <= before.you && you > before.you - 15000, `the user's clock goes on from ${before.you}: ${you}`);
        await shoot(page, path.join(shotsFolder(), `${c.shot}-after.png`));

        // And the game goes on.
        const next = chess.moves({ verbose: true }).find((m) => m.from === 'g8');
        await play(page, chess, next);
        await page.waitForFunction((n) => document.querySelectorAll('#moves .san').length >= n, { timeout: 60000 },
          before.moves.length + 2);
        assert.deepStrictEqual(page.errors, []);
      } finally {
        await ctx.server.stop();
      }
    });
  }

  test('a game with no free engine says so, never that the engine thinks, and goes on once one is free', { timeout: 90000 }, async () => {
    const server = await startServer(['--max-engines', '1']);
    try {
      const first = await openPage(env.browser, server.url);
      await newGame(first, { color: 'w', minutes: 5 });
      await statusIs(first, 'Your move.');
      await first.waitForFunction(() => document.body.dataset.engine === 'ready');

      const page = await openPage(env.browser, server.url);
      await newGame(page, { color: 'b', minutes: 5 });
      await page.waitForFunction(() => document.body.dataset.mode === 'play' || document.getElementById('error').textContent,
        { timeout: 10000 });
      await new Promise((r) => setTimeout(r, 1000));
      assert.notStrictEqual(await text(page, '#status'), 'Obrix is thinking…');
      assert.match(`${await text(page, '#status')} ${await text(page, '#engine-status')} ${await text(page, '#error')}`,
        /wait|limit|free/i, 'the page says why nothing happens');
      assert.match(await text(page, '#status'), /number 1 in the queue/);
      assert.strictEqual(await page.$$eval('.clock.running', (els) => els.length), 0, 'the clocks stand still');

      // The other page goes and frees its engine: the queued game starts by itself.
      await first.browserContext().close();
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1, { timeout: 60000 });
      await statusIs(page, 'Your move.');
      assert.deepStrictEqual(page.errors, []);
    } finally {
      await server.stop();
    }
  });
};
