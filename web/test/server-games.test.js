// Games kept across reloads and server restarts, games over from the start,
// imported results and the round trip of the board's own PGN.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { flatPgn, startServer, connect, childPids, until, withPage, fakeEngine, isState, toMove } = require('./helpers');

const savedGame = (data, id) => JSON.parse(fs.readFileSync(path.join(data, `${id}.json`), 'utf8'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('a reload resumes the game with its clocks, which stood still while no page was there', async () => {
  await withPage([], fakeEngine(), async (first, server) => {
    first.send({ type: 'new', color: 'w', base: 300, inc: 2 });
    const started = await first.next(toMove('w'));
    assert.match(started.id, /^[0-9a-f]{16}$/);
    first.send({ type: 'move', uci: 'e2e4' });
    const before = await first.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'));
    await first.close();
    await sleep(2000);
    const saved = savedGame(server.data, started.id);
    assert.deepStrictEqual(saved.game.moves.map((m) => m.uci), before.moves.map((m) => m.uci));

    const again = await connect(server.url);
    again.send({ type: 'resume', id: started.id });
    const resumed = await again.next(isState((m) => m.id === started.id && toMove('w')(m)));
    assert.deepStrictEqual(resumed.moves, before.moves);
    assert.strictEqual(resumed.mode, 'play');
    // Two seconds without a page cost the user nothing.
    assert.ok(saved.play.clocks.left.w - resumed.play.clocks.w < 1000, `${saved.play.clocks.left.w} -> ${resumed.play.clocks.w}`);
    again.send({ type: 'move', uci: 'd2d4' });
    await again.next(isState((m) => m.moves.length === 4));

    // A second page that opens the game takes it over; the first is told.
    const third = await connect(server.url);
    third.send({ type: 'resume', id: started.id });
    await third.next(isState((m) => m.id === started.id && m.moves.length === 4));
    const left = await again.next(isState((m) => m.mode === 'idle'));
    assert.match(left.engine.message, /opened in another page/);
    third.ws.terminate();

    // Ids that name no saved game, or no file of the data folder at all.
    for (const id of ['0123456789abcdef', '../../../../etc/passwd', `${started.id}.json`, 42]) {
      const other = await connect(server.url);
      other.send({ type: 'resume', id });
      const unknown = await other.next(isState((m) => m.id === null && other.inbox.length > 1));
      assert.strictEqual(unknown.mode, 'idle', String(id));
      other.ws.terminate();
    }
    again.ws.terminate();
  });
});

test('the games are kept under the user\'s data directory unless the server is told otherwise', () => {
  const { defaultDir } = require('../lib/store');
  const home = require('os').homedir();
  const cases = [
    [{ XDG_DATA_HOME: '/srv/data' }, '/srv/data/obrix-web'],
    [{}, path.join(home, '.local', 'share', 'obrix-web')],
    [{ XDG_DATA_HOME: 'relative/data' }, path.join(home, '.local', 'share', 'obrix-web')],
  ];
  for (const [env, dir] of cases) assert.strictEqual(defaultDir(env), dir, JSON.stringify(env));
});

test('a server restart while the engine thinks: the engine is asked again, and the game ends in the list', async () => {
  const server = await startServer();
  let page = await connect(server.url);
  page.send({ type: 'new', color: 'w', base: 600, inc: 0 });
  const { id } = await page.next(toMove('w'));
  page.send({ type: 'move', uci: 'e2e4' });
  await page.next(isState((m) => m.engine.status === 'thinking'));
  assert.strictEqual(await server.stop(), 0);
  const saved = savedGame(server.data, id);
  assert.deepStrictEqual(saved.game.moves.map((m) => m.uci), ['e2e4']);
  assert.strictEqual(saved.play.clocks.left.b, 600000, 'the aborted search cost the engine nothing');

  const again = await startServer(['--data', server.data]);
  try {
    page = await connect(again.url);
    page.send({ type: 'resume', id });
    await page.next(isState((m) => m.id === id && m.engine.status === 'thinking'), 30000, 'the engine thinking again');
    const answered = await page.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'), 60000, 'the engine\'s move');
    assert.strictEqual(answered.moves[0].uci, 'e2e4');
    page.send({ type: 'resign' });
    await page.next(isState((m) => m.result === '0-1'));

    page.send({ type: 'games' });
    const { games } = await page.next((m) => m.type === 'games');
    // The engine is named as it names itself ("id name").
    assert.deepStrictEqual(games.map((g) => [g.id, g.white, g.black.split(' ')[0], g.result, g.reason, g.plies]),
      [[id, 'Player', 'Obrix', '0-1', 'White resigned', 2]]);
    page.send({ type: 'import', text: '4k3/8/8/8/8/8/8/4KQ2 w - - 0 1' });
    await page.next(isState((m) => m.startFen && m.id === null));
    page.send({ type: 'export', id });
    assert.match((await page.next((m) => m.type === 'pgn')).pgn, /\[Termination "White resigned"\][\s\S]*1\. e4/);
    page.send({ type: 'open', id });
    const opened = await page.next(isState((m) => m.id === id && m.mode === 'analysis'));
    assert.strictEqual(opened.view, 2);
    assert.strictEqual(opened.play, null);
    // Another line on the analysis board is a variation of the saved game.
    page.send({ type: 'goto', ply: 1 });
    await page.next(isState((m) => m.view === 1));
    page.send({ type: 'move', uci: 'h7h5' });
    const line = await page.next(isState((m) => m.view === 2 && m.path.length === 3));
    assert.deepStrictEqual([line.id, line.moves.length, line.moves[1].variations[0][0].san], [id, 2, 'h5']);
    page.send({ type: 'export', id });
    assert.match(flatPgn((await page.next((m) => m.type === 'pgn')).pgn), /1\. e4 1\.\.\. \S+ \(1\.\.\. h5\)/);
    page.ws.terminate();
  } finally {
    await again.stop();
  }
});

test('a game over at its first position ends at once with its result, played or imported', async () => {
  const cases = [
    ['checkmate', '7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1', '0-1'],
    ['stalemate', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', '1/2-1/2'],
    ['insufficient material', '4k3/8/8/8/8/8/8/4K3 w - - 0 1', '1/2-1/2'],
  ];
  await withPage([], async (page, server) => {
    for (const [reason, fen, result] of cases) {
      for (const color of ['w', 'b']) {
        page.send({ type: 'new', color, base: 60, inc: 0, fen });
        const st = await page.next(isState((m) => m.mode === 'play' && m.startFen === fen));
        assert.deepStrictEqual([st.result, st.reason, st.play.running], [result, reason, null], `${reason}, user ${color}`);
      }
      page.send({ type: 'import', text: fen });
      const imported = await page.next(isState((m) => m.mode === 'analysis' && m.startFen === fen));
      assert.deepStrictEqual([imported.result, imported.reason], [result, reason]);
    }
    assert.deepStrictEqual(childPids(server.proc.pid), [], 'no engine was needed');
  });
});

test('an imported game keeps its result: from its last position, else from its header', async () => {
  const cases = [
    ['1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#', '1-0', 'checkmate'],
    ['[Result "1-0"]\n\n1. f3 e5 2. g4 Qh4# 1-0', '0-1', 'checkmate'],
    ['[Result "0-1"]\n[Termination "White resigned"]\n\n1. e4 e5 0-1', '0-1', 'White resigned'],
    ['[Result "1/2-1/2"]\n\n1. d4 d5 1/2-1/2', '1/2-1/2', 'result given in the PGN'],
    ['1. c4 *', null, null],
  ];
  await withPage([], fakeEngine(), async (page) => {
    for (const [text, result, reason] of cases) {
      page.send({ type: 'import', text });
      const line = new Chess();
      line.loadPgn(text);
      const sans = line.history().join(' ');
      const st = await page.next(isState((m) => m.mode === 'analysis' && m.moves.map((x) => x.san).join(' ') === sans));
      assert.deepStrictEqual([st.result, st.reason], [result, reason], text);
      page.send({ type: 'export' });
      const back = new Chess();
      back.loadPgn((await page.next((m) => m.type === 'pgn')).pgn);
      assert.strictEqual(back.getHeaders().Result, result || '*', text);
    }
  });
});

test('export then import gives back what the board wrote: players, time control, end, clocks and evaluations', async () => {
  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'new', color: 'b', base: 90, inc: 3 });
    await page.next(isState((m) => m.moves.length === 1 && m.play.turn === 'b'));
    page.send({ type: 'move', uci: 'e7e5' });
    await page.next(isState((m) => m.moves.length === 3 && m.play.running === 'b'));
    page.send({ type: 'resign' });
    await page.next(isState((m) => m.result));
    page.send({ type: 'export' });
    const pgn = (await page.next((m) => m.type === 'pgn')).pgn;
    const headers = new Chess();
    headers.loadPgn(pgn);
    assert.deepStrictEqual(
      ['White', 'Black', 'TimeControl', 'Termination', 'Result'].map((h) => headers.getHeaders()[h]),
      ['Fake', 'Player', '90+3', 'Black resigned', '1-0'],
    );
    assert.match(pgn, /\{\[%clk 0:01:3\d\] \[%eval 0\.00\]\}/);
    page.send({ type: 'import', text: pgn });
    const st = await page.next(isState((m) => m.mode === 'analysis'));
    assert.deepStrictEqual([st.result, st.reason], ['1-0', 'Black resigned']);
    assert.ok(st.moves.every((m) => m.clock > 0) && st.moves.filter((m) => m.eval).length === 2);
    page.send({ type: 'export' });
    assert.strictEqual((await page.next((m) => m.type === 'pgn')).pgn, pgn);
  });
});

test('take back in play restores the clocks; a finished game is not taken back, after a resignation or a flag fall', async () => {
  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'new', color: 'w', base: 60, inc: 5 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'e2e4' });
    await page.next(isState((m) => m.moves.length === 2 && m.play.running === 'w'));
    page.send({ type: 'takeback' });
    const back = await page.next(isState((m) => m.moves.length === 0));
    assert.deepStrictEqual([back.result, back.play.turn, back.play.running, back.play.clocks.b], [null, 'w', null, 60000]);
  });

  const ends = [
    ['resignation', 60, (page) => page.send({ type: 'resign' }), 'White resigned'],
    ['flag fall', 1, () => {}, 'White lost on time'],
  ];
  await withPage([], fakeEngine(), async (page) => {
    for (const [what, base, end, reason] of ends) {
      page.send({ type: 'new', color: 'w', base, inc: 0 });
      await page.next(isState((m) => m.play && m.play.base === base * 1000 && toMove('w')(m) && m.moves.length === 0));
      page.send({ type: 'move', uci: 'e2e4' });
      await page.next(isState((m) => m.moves.length === 2));
      end(page);
      const over = await page.next(isState((m) => m.result), 10000, what);
      assert.strictEqual(over.reason, reason);
      page.send({ type: 'takeback' });
      assert.match((await page.next((m) => m.type === 'error')).message, /over: it can be analysed, not taken back/, what);
      page.send({ type: 'state' });
      const after = await page.next(isState());
      assert.deepStrictEqual([after.result, after.moves.length, after.play.clocks.w], [over.result, 2, over.play.clocks.w], what);
    }
  });
});
