// What a page cannot break: oversized frames, floods of refused requests,
// engines that hang or are all taken, and the plain HTTP around the page.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { startServer, connect, until, withPage, fakeEngine, isState, toMove } = require('./helpers');

test('a frame over the size limit closes that page\'s socket only; the server and the other pages go on', async () => {
  await withPage([], fakeEngine(), async (other, server) => {
    other.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await other.next(toMove('w'));
    const hostile = await connect(server.url);
    const closed = new Promise((r) => hostile.ws.once('close', (code) => r(code)));
    hostile.ws.on('error', () => {});
    hostile.send('x'.repeat(1024 * 1024 + 1));
    assert.strictEqual(await closed, 1009);
    other.send({ type: 'move', uci: 'e2e4' });
    await other.next(isState((m) => m.moves.length === 2), 10000, 'the other page\'s game going on');
    assert.strictEqual(server.proc.exitCode, null);
    assert.doesNotMatch(server.errors(), /RangeError|at /);
  });
});

test('a flood of refused moves writes no stack traces and holds up neither the other page nor itself for long', async () => {
  await withPage([], fakeEngine(), async (flood, server) => {
    const calm = await connect(server.url);
    flood.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await flood.next(toMove('w'));
    for (let i = 0; i < 5000; i++) flood.send({ type: 'move', uci: i % 2 ? 'e2e5' : 'a1a8' });
    calm.send({ type: 'state' });
    await calm.next(isState(), 10000, 'the calm page\'s answer');
    // Every request gets its one answer: a refusal, or a drop once too many wait.
    const errors = () => flood.inbox.filter((m) => m.type === 'error').map((m) => m.message);
    assert.ok(await until(() => errors().length === 5000, 20000), `${errors().length} answers`);
    assert.ok(errors().every((e) => /not a legal move|Too many requests/.test(e)));
    flood.send({ type: 'move', uci: 'e2e4' });
    await flood.next(isState((m) => m.moves.length === 2), 10000, 'the flooding page\'s game going on');
    assert.ok(server.errors().split('\n').filter(Boolean).length <= 2, `log: ${server.errors().slice(0, 500)}`);
    calm.ws.terminate();
  });
});

test('a searching engine that stops answering is reported as hung in seconds, and a restart goes on', async () => {
  await withPage(['--hang-timeout', '1'], fakeEngine('freeze', 2), async (page) => {
    page.send({ type: 'new', color: 'w', base: 600, inc: 0 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'e2e4' });
    await page.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'));
    page.send({ type: 'move', uci: 'd2d4' });
    const hung = await page.next(isState((m) => m.engine.status === 'hung'), 10000, 'the hang reported');
    assert.match(hung.engine.message, /did not answer "isready" within 1 s/);
    assert.strictEqual(hung.play.running, null, 'the clocks stop while the engine is down');
    assert.ok(hung.play.clocks.b > 590000);
    page.send({ type: 'restart' });
    await page.next(isState((m) => m.moves.length === 4 && m.play.running === 'w'), 10000, 'the game going on');
  });
});

test('after an engine fault the status stays true: no thinking, and no restart offered once the game is resigned', async () => {
  for (const [mode, status] of [['die', 'failed'], ['freeze', 'hung']]) {
    await withPage(['--hang-timeout', '1'], fakeEngine(mode, 1), async (page) => {
      page.send({ type: 'new', color: 'w', base: 600, inc: 0 });
      await page.next(toMove('w'));
      page.send({ type: 'move', uci: 'e2e4' });
      const down = await page.next(isState((m) => m.engine.status === status), 10000, status);
      assert.match(down.engine.message, /restart the engine to go on/);
      page.send({ type: 'resign' });
      const over = await page.next(isState((m) => m.result));
      assert.strictEqual(over.engine.status, 'off', mode);
      assert.doesNotMatch(over.engine.message, /go on from this position/, mode);
    });
  }
});

test('with every engine taken a new game waits in the queue, and a game that needs one waits for it', async () => {
  const server = await startServer(['--max-engines', '1', '--idle-timeout', '1'], fakeEngine());
  const [a, b, c] = [await connect(server.url), await connect(server.url), await connect(server.url)];
  try {
    a.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await a.next(toMove('w'));
    await a.next(isState((m) => m.engine.status === 'off'), 10000, 'the idle end');
    b.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await b.next(toMove('w'));

    c.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    const queued = await c.next(isState((m) => m.engine.status === 'waiting'));
    assert.deepStrictEqual([queued.mode, queued.engine.queue, queued.play.running], ['play', 1, null], 'c waits, its clocks stopped');
    c.ws.terminate();

    a.send({ type: 'move', uci: 'e2e4' });
    const waiting = await a.next(isState((m) => m.moves.length === 1 && !['off', 'ready'].includes(m.engine.status)));
    assert.strictEqual(waiting.engine.status, 'waiting');
    assert.match(waiting.engine.message, /in the queue/);
    assert.strictEqual(waiting.play.running, null);
    await b.close();
    const answered = await a.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'), 10000, 'the answer once b left');
    assert.strictEqual(answered.engine.status, 'ready');
  } finally {
    for (const p of [a, b, c]) p.ws.terminate();
    await server.stop();
  }
});

test('the page\'s address answers HEAD, and the icon request gets an empty answer', async () => {
  const server = await startServer();
  try {
    const cases = [['HEAD', '/', 200], ['HEAD', '/app.js', 200], ['GET', '/favicon.ico', 204], ['HEAD', '/favicon.ico', 204],
      ['HEAD', '/missing.js', 404], ['POST', '/', 404]];
    for (const [method, p, status] of cases) {
      const res = await fetch(server.url + p.slice(1), { method });
      assert.strictEqual(res.status, status, `${method} ${p}`);
      if (method === 'HEAD') assert.strictEqual((await res.text()).length, 0);
    }
  } finally {
    await server.stop();
  }
});
