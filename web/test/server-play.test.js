// A fair game against the engine: nothing of the engine's thinking reaches
// the page while it plays, and the flow of a game (first moves off the
// clock, a draw offer, a rematch).
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { withPage, fakeEngine, isState, toMove } = require('./helpers');

test('while the game goes on the page gets no engine line and no evaluation; after it, the evaluations', async () => {
  await withPage([], async (page) => {
    page.send({ type: 'new', color: 'b', base: 60, inc: 0 });
    await page.next(isState((m) => m.moves.length === 1 && m.play.turn === 'b'), 30000, 'the engine\'s first move');
    page.send({ type: 'move', uci: 'e7e5' });
    const played = await page.next(isState((m) => m.moves.length === 3 && m.play.running === 'b'), 30000, 'its second');
    assert.deepStrictEqual(page.inbox.filter((m) => m.type === 'info'), [], 'no engine line during the game');
    assert.ok(page.inbox.filter((m) => m.type === 'state').every((m) => m.moves.every((x) => x.eval === undefined)),
      'no evaluation during the game');
    page.send({ type: 'resign' });
    const over = await page.next(isState((m) => m.result === '1-0'));
    assert.deepStrictEqual(over.moves.map((m) => !!m.eval), [true, false, true], 'the engine\'s evaluations once it is over');
    assert.deepStrictEqual(over.moves.map((m) => m.uci), played.moves.map((m) => m.uci));
  });
});

test('a side\'s clock runs from its second move on: the first moves of both sides cost no time', async () => {
  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'new', color: 'w', base: 60, inc: 0 });
    const start = await page.next(toMove('w'));
    assert.strictEqual(start.play.running, null, 'the user\'s clock waits for the first move');
    await new Promise((r) => setTimeout(r, 1200));
    page.send({ type: 'move', uci: 'e2e4' });
    const after = await page.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'));
    assert.deepStrictEqual([after.moves[0].clock, after.moves[1].clock], [60000, 60000]);
  });
});

test('the engine takes a draw only from move 30 on and with its evaluation within 0.30 of level', async () => {
  const { acceptsDraw } = require('../lib/play-flow');
  const cases = [[29, { cp: 0 }, false], [30, { cp: 30 }, true], [45, { cp: -30 }, true], [30, { cp: -31 }, false],
    [60, { mate: 7 }, false], [60, null, false]];
  for (const [move, score, accepted] of cases) assert.strictEqual(acceptsDraw(move, score), accepted, JSON.stringify([move, score]));

  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'new', color: 'w', base: 60, inc: 1 });
    await page.next(toMove('w'));
    page.send({ type: 'draw' });
    assert.deepStrictEqual(await page.next((m) => m.type === 'draw'), { type: 'draw', accepted: false, message: 'Obrix declines the draw.' });

    // Late in a level game (the stand-in engine says 0.00): taken.
    const fen = 'r3k3/8/8/8/8/8/8/R3K3 w - - 0 40';
    page.send({ type: 'new', color: 'w', base: 60, inc: 1, fen });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'a1a2' });
    await page.next(isState((m) => m.moves.length === 2 && m.play.turn === 'w'));
    page.send({ type: 'draw' });
    assert.strictEqual((await page.next((m) => m.type === 'draw')).accepted, true);
    const over = await page.next(isState((m) => m.result));
    assert.deepStrictEqual([over.result, over.reason], ['1/2-1/2', 'draw agreed']);

    // The rematch: the same clock and start, the colours reversed.
    page.send({ type: 'rematch' });
    const again = await page.next(isState((m) => m.mode === 'play' && !m.result && m.play.user === 'b' && m.moves.length === 1));
    assert.deepStrictEqual([again.play.base, again.play.inc, again.startFen], [60000, 1000, fen]);
    assert.notStrictEqual(again.id, over.id);
  });
});
