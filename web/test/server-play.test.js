// A fair game against the engine: nothing of the engine's thinking reaches
// the page while it plays, and the flow of a game (first moves off the
// clock, a draw offer, a rematch).
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { withPage, fakeEngine, isState } = require('./helpers');

test('while the game goes on the page gets no engine line and no evaluation; after it, the evaluations', async () => {
  await withPage([], async (page) => {
    page.send({ type: 'new', color: 'b', base: 60, inc: 0 });
    await page.next(isState((m) => m.moves.length === 1 && m.play.running === 'b'), 30000, 'the engine\'s first move');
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
