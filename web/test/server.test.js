// The server with the real engine (and a failing stand-in), driven over the
// socket as the page drives it.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { Chess } = require('chess.js');
const { parseOption, profileOf } = require('../lib/engine-profile');
const { engineUnderTest, startServer, connect, childPids, until, hopelessMove, withPage, fakeEngine, isState, tmpLog, sentLines, toMove } = require('./helpers');

test('a game at a fast clock runs to its end by the rules, and its PGN carries clocks and evaluations', async () => {
  await withPage([], async (page, server) => {
    page.send({ type: 'new', color: 'w', base: 20, inc: 0 });
    let st = await page.next(toMove('w'));
    while (!st.result) {
      page.send({ type: 'move', uci: hopelessMove(new Chess(st.fen)).lan });
      const plies = st.moves.length;
      st = await page.next(isState((m) => m.result || (m.moves.length >= plies + 2 && m.play.running === 'w')), 60000, 'the engine\'s move');
    }
    const chess = new Chess();
    for (const m of st.moves) chess.move(m.uci);
    assert.strictEqual(chess.fen(), st.fen);
    if (st.reason === 'checkmate') assert.ok(chess.isCheckmate());
    else assert.ok(chess.isDraw() || /time/.test(st.reason), `unexpected end: ${st.reason}`);

    // The engine's clock only goes down (no increment); its moves carry its
    // last report. A search the clock stops before its first report (low
    // time on a loaded machine) or a forced move may come without one.
    const replay = new Chess();
    let chosen = 0, evaluated = 0;
    st.moves.forEach((m, i) => {
      const choices = replay.moves().length;
      replay.move(m.uci);
      if (i % 2 === 0) return;
      if (choices > 1) chosen++;
      if (choices > 1 && m.eval) evaluated++;
      if (i > 1) assert.ok(m.clock <= st.moves[i - 2].clock, `the engine's clock went up at ${m.san}`);
    });
    assert.ok(evaluated * 2 >= chosen, `only ${evaluated} of ${chosen} engine moves carry an evaluation`);
    assert.ok(st.moves.some((m, i) => i % 2 === 1 && m.clock < 20000), 'the engine\'s clock was never charged');
    page.send({ type: 'export' });
    const { pgn } = await page.next((m) => m.type === 'pgn');
    const back = new Chess();
    back.loadPgn(pgn);
    assert.deepStrictEqual(back.history(), st.moves.map((m) => m.san));
    assert.strictEqual(back.getHeaders().Result, st.result);
    assert.match(pgn, /\{\[%clk 0:00:\d\d\] \[%eval -?(\d+\.\d\d|#-?\d+)\]\}/);
  });
});

// The classic engine never castles from a FEN and ignores its en passant
// square, so the board clears both; obrix-plus keeps them.
test('analysis follows the user\'s moves with go infinite and stop; a FEN keeps its rights with obrix-plus only', async () => {
  const given = 'r3k2r/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/R3K2R w KQkq e6 0 1';
  const cases = [
    ['obrix', engineUnderTest(true), 'r3k2r/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/R3K2R w - - 0 1', ['e1c1', 'd5e6'], 'a1b1'],
    ['obrix-plus', engineUnderTest(), given, [], 'd5e6'],
    ['obrix-plus', engineUnderTest(), given, [], 'e1c1'],
  ];
  for (const [name, engine, fen, refused, played] of cases) {
    const log = tmpLog();
    await withPage(['--log', log], engine, async (page) => {
      page.send({ type: 'import', text: given });
      let st = await page.next(isState((m) => m.engine.status === 'analysing'));
      assert.deepStrictEqual([st.startFen, st.cleared, st.engine.profile.fenRights], [fen, refused.length > 0, !refused.length], name);
      await page.next((m) => m.type === 'info' && m.ply === 0);
      for (const uci of refused) {
        page.send({ type: 'move', uci });
        assert.match((await page.next((m) => m.type === 'error')).message, /not a legal move/);
      }
      page.send({ type: 'move', uci: played });
      st = await page.next(isState((m) => m.view === 1 && m.engine.status === 'analysing'));
      const info = await page.next((m) => m.type === 'info' && m.ply === 1);
      assert.ok(info.pv.length > 0 && info.score.cp !== undefined);
      // The line says which position it is about, and its first move for the arrow.
      assert.strictEqual(info.fen, st.fen);
      const first = new Chess(info.fen).move(info.bestUci);
      assert.strictEqual(first.san, info.pv[0]);
      page.send({ type: 'goto', ply: 0 });
      await page.next(isState((m) => m.view === 0 && m.engine.status === 'analysing'));
      page.send({ type: 'engine', on: false });
      await page.next(isState((m) => !m.analysisOn && m.engine.status === 'ready'));
      assert.deepStrictEqual(sentLines(log).filter((l) => /^(position|go|stop)/.test(l)), [
        `position fen ${fen}`, 'go infinite', 'stop',
        `position fen ${fen} moves ${played}`, 'go infinite', 'stop',
        `position fen ${fen}`, 'go infinite', 'stop',
      ], `${name} ${played}`);
      // A game against the engine from the same FEN starts from the same position.
      page.send({ type: 'new', color: 'w', base: 60, inc: 0, fen: given });
      const game = await page.next(isState((m) => m.mode === 'play'));
      assert.deepStrictEqual([game.startFen, game.cleared], [fen, refused.length > 0], `${name}: a game from the FEN`);
    });
  }
});

// The classic engine ends an infinite search by itself on a mate it found;
// obrix-plus waits for the stop, as the protocol has it.
test('a mate found in analysis ends the search by itself and no stop follows', async () => {
  const log = tmpLog();
  await withPage(['--log', log], engineUnderTest(true), async (page) => {
    page.send({ type: 'import', text: '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1' });
    const st = await page.next(isState((m) => m.analysisEnd), 60000, 'the end of the analysis');
    assert.strictEqual(st.analysisEnd.best, 'Rd8#');
    assert.deepStrictEqual(st.analysisEnd.score, { mate: 1 });
    assert.match(st.engine.message, /mate in 1 for White/);
    page.send({ type: 'import', text: '6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1' });
    await page.next(isState((m) => m.engine.status === 'analysing' && m.fen.includes(' b ')));
    const sent = sentLines(log);
    const second = sent.lastIndexOf('position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1');
    assert.ok(second > 0 && !sent.slice(0, second).includes('stop'), `a stray stop was sent: ${sent.join(' | ')}`);
  });
});

test('an engine that dies mid-game is reported, and a restart goes on without losing a move', async () => {
  await withPage([], fakeEngine('die', 2), async (page, server) => {
    page.send({ type: 'new', color: 'w', base: 60, inc: 1 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'e2e4' });
    const reply = (await page.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'))).moves[1].uci;
    page.send({ type: 'move', uci: 'd2d4' });
    const failed = await page.next(isState((m) => m.engine.status === 'failed'));
    assert.match(failed.engine.message, /engine stopped \(exit code 1\); its last line was "UCI error! fake failure"/);
    assert.deepStrictEqual(failed.moves.map((m) => m.uci), ['e2e4', reply, 'd2d4']);
    assert.strictEqual(failed.play.running, null, 'the clocks stop while the engine is down');
    page.send({ type: 'move', uci: 'g1f3' });
    assert.match((await page.next((m) => m.type === 'error')).message, /Restart the engine/);
    page.send({ type: 'restart' });
    const resumed = await page.next(isState((m) => m.moves.length === 4));
    assert.deepStrictEqual(resumed.moves.map((m) => m.uci).slice(0, 3), ['e2e4', reply, 'd2d4']);
    assert.strictEqual(resumed.engine.status, 'ready');
  });
});

test('an engine that does not answer stop is ended and reported', async () => {
  await withPage(['--stop-timeout', '1'], fakeEngine('hang', 1), async (page, server) => {
    page.send({ type: 'import', text: '4k3/8/8/8/8/8/8/4K2R w - - 0 1' });
    await page.next(isState((m) => m.engine.status === 'analysing'));
    page.send({ type: 'move', uci: 'h1h8' });
    const failed = await page.next(isState((m) => m.engine.status === 'failed'), 10000);
    assert.match(failed.engine.message, /did not answer "stop" within 1 s/);
    assert.strictEqual(failed.moves.length, 1);
    await until(() => childPids(server.proc.pid).length === 0);
    assert.deepStrictEqual(childPids(server.proc.pid), []);
  });
});

test('text and numbers from the page never reach the engine unchecked', async () => {
  const log = tmpLog();
  await withPage(['--log', log], async (page, server) => {
    page.send({ type: 'new', color: 'w', base: 60, inc: 0 });
    await page.next(toMove('w'));
    const cases = [
      [{ type: 'move', uci: 'e2e4\nquit' }, /from and to squares/],
      [{ type: 'move', uci: 'e2e4 quit' }, /from and to squares/],
      [{ type: 'move', uci: ['e2e4'] }, /from and to squares/],
      [{ type: 'move', uci: 'e2e5' }, /not a legal move/],
      [{ type: 'new', color: 'w', base: 1e99, inc: 0 }, /base time must be a number of seconds from 1 to 10800/],
      [{ type: 'new', color: 'w', base: '300', inc: 0 }, /base time/],
      [{ type: 'new', color: 'w', base: 300, inc: -1 }, /increment/],
      [{ type: 'new', color: 'x', base: 300, inc: 0 }, /White or Black/],
      [{ type: 'new', color: 'w', base: 300, inc: 0, fen: '4k3/8/8/8/8/8/8/4K3 w - - 0 1\nquit' }, /six fields/],
      [{ type: 'new', color: 'w', base: 300, inc: 0, fen: '4k3/8/8/8/8/8/8/4K3 w - - 0 99999' }, /at most 9999/],
      [{ type: 'import', text: 'startpos\ngo depth 5' }, /PGN cannot be read|Invalid/],
      [{ type: 'goto', ply: 1 }, /analysis first/],
      [{ type: 'quit' }, /Unknown request/],
      ['uci\nquit', /not a JSON object/],
      [JSON.stringify({ type: 'import', text: 'x'.repeat(70000) }), /dropped: the limit is 65536/],
    ];
    for (const [msg, expected] of cases) {
      page.send(msg);
      const reply = await page.next((m) => m.type === 'error');
      assert.match(reply.message, expected, JSON.stringify(msg).slice(0, 80));
    }
    page.send({ type: 'move', uci: 'e2e4' });
    const st = await page.next(isState((m) => m.moves.length === 2), 30000, 'the engine\'s answer');
    assert.strictEqual(st.moves[0].uci, 'e2e4');
    const sent = sentLines(log);
    // The shapes the engine's own profile allows, from what it announced.
    const heard = fs.readFileSync(log, 'utf8').split('\n').filter((l) => / < /.test(l)).map((l) => l.split(' < ')[1]);
    const options = new Map(heard.map(parseOption).filter(Boolean).map((o) => [o.name, o]));
    const { shapes } = profileOf('engine', options);
    assert.ok(sent.every((l) => shapes.test(l)), sent.join(' | '));
    assert.ok(!sent.includes('quit') && !sent.some((l) => /depth|e2e5|99999/.test(l)));
  });
});

test('engine processes: capped, ended on close, after idling and with the server', async () => {
  const server = await startServer(['--idle-timeout', '2']);
  const pages = [];
  try {
    for (let i = 0; i < 3; i++) pages.push(await connect(server.url));
    for (const page of pages.slice(0, 2)) {
      page.send({ type: 'new', color: 'w', base: 300, inc: 0 });
      await page.next(toMove('w'));
    }
    pages[2].send({ type: 'new', color: 'w', base: 300, inc: 0 });
    assert.strictEqual((await pages[2].next(isState((m) => m.engine.status === 'waiting'))).engine.queue, 1);
    assert.strictEqual(childPids(server.proc.pid).length, 2);

    // The closed page's engine goes to the page that waited.
    await pages[0].close();
    await pages[2].next(toMove('w'), 10000, 'the queued game');
    pages[2].send({ type: 'resign' });
    assert.ok(await until(() => childPids(server.proc.pid).length === 1), 'the closed page\'s engine is gone');
    const idle = await pages[1].next(isState((m) => m.engine.status === 'off'), 10000, 'the idle end');
    assert.match(idle.engine.message, /without activity/);
    assert.ok(await until(() => childPids(server.proc.pid).length === 0), 'the idle engine is gone');

    pages[2].send({ type: 'new', color: 'b', base: 300, inc: 0 });
    await pages[2].next(isState((m) => m.engine.status === 'thinking'));
    const [pid] = childPids(server.proc.pid);
    assert.strictEqual(await server.stop(), 0);
    assert.throws(() => process.kill(pid, 0), /ESRCH/, 'the engine outlived the server');
  } finally {
    for (const page of pages) page.ws.terminate();
    await server.stop();
  }
});

test('static files come only from the page\'s folder and the listed packages; other sites get no socket', async () => {
  const server = await startServer();
  try {
    const status = async (p) => (await fetch(server.url + p.replace(/^\//, ''))).status;
    for (const p of ['/', '/app.js', '/vendor/chessground.js', '/vendor/chess.js']) assert.strictEqual(await status(p), 200, p);
    for (const p of ['/..%2fserver.js', '/%2e%2e/package.json', '/vendor/../server.js', '/node_modules/ws/package.json', '/lib/engine.js']) {
      assert.strictEqual(await status(p), 404, p);
    }
    const WebSocket = require('ws');
    const foreign = new WebSocket(`${server.url.replace('http', 'ws')}socket`, { origin: 'http://example.com' });
    await assert.rejects(new Promise((resolve, reject) => { foreign.once('open', resolve); foreign.once('error', reject); }), /401/);
  } finally {
    await server.stop();
  }
});
