// The engines as a shared pool: a finished game, a page that leaves and an
// analysis with the engine off give theirs back, and a new game with no
// free engine waits in a queue, its place shown and its clocks stopped.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { startServer, connect, childPids, until, fakeEngine, isState, toMove } = require('./helpers');

const engines = (server) => childPids(server.proc.pid).length;

test('engines go back to the pool when a game ends and queued games start in turn', async () => {
  const server = await startServer(['--max-engines', '1'], fakeEngine());
  const [a, b, c, d] = await Promise.all([1, 2, 3, 4].map(() => connect(server.url)));
  const playing = toMove('w');
  try {
    a.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await a.next(playing);
    a.send({ type: 'resign' });
    await a.next(isState((m) => m.result === '0-1'));
    assert.ok(await until(() => engines(server) === 0), 'the finished game gave its engine back');
    const handed = await a.next(isState((m) => m.engine.status === 'off'));
    assert.match(handed.engine.message, /went back to the pool/);

    b.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await b.next(playing);
    for (const [page, place] of [[c, 1], [d, 2]]) {
      page.send({ type: 'new', color: 'w', base: 300, inc: 0 });
      const queued = await page.next(isState((m) => m.engine.status === 'waiting'));
      assert.deepStrictEqual([queued.mode, queued.engine.queue, queued.play.running], ['play', place, null]);
      assert.match(queued.engine.message, new RegExp(`number ${place} in the queue`));
    }
    c.send({ type: 'move', uci: 'e2e4' });
    assert.match((await c.next((m) => m.type === 'error')).message, /waits in the queue/);

    // b's game ends: c starts at once and d moves up; c's page goes: d starts.
    b.send({ type: 'resign' });
    await c.next(playing, 10000, 'c\'s game once b resigned');
    const moved = await d.next(isState((m) => m.engine.queue === 1));
    assert.strictEqual(moved.engine.status, 'waiting');
    await c.close();
    await d.next(playing, 10000, 'd\'s game once c left');
    assert.strictEqual(engines(server), 1);

    // Analysis holds an engine only while it is on.
    d.send({ type: 'analysis' });
    await d.next(isState((m) => m.mode === 'analysis' && m.engine.status === 'analysing'));
    d.send({ type: 'engine', on: false });
    await d.next(isState((m) => m.analysisOn === false && m.engine.status === 'off'));
    assert.ok(await until(() => engines(server) === 0), 'analysis with the engine off holds no engine');
  } finally {
    for (const p of [a, b, c, d]) p.ws.terminate();
    await server.stop();
  }
});

test('a review with no free engine waits in the queue and runs once one is free', async () => {
  const server = await startServer(['--max-engines', '1'], fakeEngine());
  const [a, b] = await Promise.all([1, 2].map(() => connect(server.url)));
  try {
    a.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await a.next(toMove('w'));
    b.send({ type: 'import', text: '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0' });
    await b.next(isState((m) => m.result === '1-0'));
    b.send({ type: 'review', seconds: 0.1 });
    const queued = await b.next(isState((m) => m.review && m.review.running && m.engine.status === 'waiting'));
    assert.deepStrictEqual([queued.review.done, queued.engine.queue], [0, 1]);
    a.send({ type: 'resign' });
    const done = await b.next(isState((m) => m.review && !m.review.running), 30000, 'the review once a resigned');
    assert.strictEqual(done.review.done, 8);
  } finally {
    for (const p of [a, b]) p.ws.terminate();
    await server.stop();
  }
});
