// Whole matches against the fake engine: each kind of misbehaviour must be
// caught, charged to the right engine, lose the game and fail the run.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const fs = require('fs');
const os = require('os');
const { spawnSync } = require('child_process');
const { Chess } = require('chess.js');

const MATCH = path.join(__dirname, '..', 'match.js');
const FAKE = path.join(__dirname, 'fake-engine');
const fake = (...args) => `"${process.execPath}" "${FAKE}" ${args.join(' ')}`;

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'match-test-'));
test.after(() => fs.rmSync(tmp, { recursive: true, force: true }));

let runs = 0;
// Runs a match; returns exit status, outputs, the JSON summary, PGN and log.
function match(engine1, engine2, extra = []) {
  const base = path.join(tmp, `run${++runs}`);
  const r = spawnSync(process.execPath, [MATCH, '--engine1', engine1, '--engine2', engine2,
    '--pgn', `${base}.pgn`, '--log', `${base}.log`, '--json', `${base}.json`, ...extra],
  { encoding: 'utf8', timeout: 120000 });
  const read = (f) => (fs.existsSync(f) ? fs.readFileSync(f, 'utf8') : '');
  const json = read(`${base}.json`);
  return {
    status: r.status, stdout: r.stdout, stderr: r.stderr,
    sum: json ? JSON.parse(json) : null, pgn: read(`${base}.pgn`), log: read(`${base}.log`),
  };
}

const noFaults = { illegal: 0, crash: 0, timeloss: 0, noanswer: 0 };

test('each fault is caught, charged to the engine that made it, and fails the run', () => {
  const cases = [
    { mode: ['illegal', 2], fault: 'illegal', termination: 'rules infraction',
      reason: /Black played an illegal move: e2e5/ },
    { mode: ['suffix', 2], fault: 'illegal', termination: 'rules infraction',
      reason: /Black played an illegal move: [a-h][1-8][a-h][1-8]q/ },
    { mode: ['exit', 2], fault: 'crash', termination: 'abandoned',
      reason: /Black exited while searching: exit code 3/ },
    { mode: ['hang', 2], fault: 'noanswer', termination: 'abandoned',
      reason: /Black did not answer its search/, extra: ['--tc', '0.5+0', '--timeout-extra', '300'] },
    { mode: ['late', 2, 600], fault: 'timeloss', termination: 'time forfeit',
      reason: /Black lost on time \(\d+ ms over\)/, extra: ['--tc', '0.5+0'] },
  ];
  for (const c of cases) {
    const what = c.mode.join(' ');
    const r = match(fake('good'), fake(...c.mode), ['--games', '1', ...(c.extra || [])]);
    assert.equal(r.status, 1, `${what}: exit status\n${r.stderr}`);
    assert.match(r.stderr, /FAILED: 1 game/, what);
    assert.deepEqual(r.sum.faults[0], noFaults, `${what}: engine 1 is innocent`);
    assert.deepEqual(r.sum.faults[1], { ...noFaults, [c.fault]: 1 }, `${what}: engine 2's faults`);
    assert.equal(r.sum.wins, 1, `${what}: the faulty engine loses`);
    assert.match(r.pgn, /\[Result "1-0"\]/, what);
    assert.match(r.pgn, new RegExp(`\\[Termination "${c.termination}"\\]`), what);
    assert.match(r.pgn.replace(/\s+/g, ' '), c.reason, what);
    if (c.fault === 'noanswer') assert.match(r.log, /g1 Fake #2 killed/, 'a deaf engine is killed');
    assert.match(r.stdout, new RegExp(`${{
      illegal: 'illegal moves', crash: 'crashes or exits', noanswer: 'searches not answered',
      timeloss: 'time losses' }[c.fault]} +0 +1\\n`), `${what}: table row`);
  }
});

test('a fault of the engine with White is charged to it too', () => {
  const r = match(fake('exit', 3), fake('good'), ['--games', '2']);
  assert.equal(r.status, 1);
  assert.equal(r.sum.faults[0].crash, 2);
  assert.equal(r.sum.losses, 2);
  // Game 1: engine 1 is White and loses; game 2: it is Black and loses.
  assert.deepEqual(r.sum.games_detail.map((g) => g.result), ['0-1', '1-0']);
});

test('an overstep within the margin is tolerated and beyond it is a loss', () => {
  const ok = match(fake('good'), fake('late', 2, 40), ['--games', '1', '--tc', '0.4+0', '--margin', '400']);
  assert.equal(ok.sum.faults[1].timeloss, 0, ok.stderr);
  assert.equal(ok.status, 0, ok.stderr);
  assert.ok(ok.sum.leastTimeLeftMs[1] < 0, 'the late answer shows as time below zero');
  const late = match(fake('good'), fake('late', 2, 500), ['--games', '1', '--tc', '0.4+0', '--margin', '100']);
  assert.equal(late.sum.faults[1].timeloss, 1);
  assert.equal(late.status, 1);
});

test('--allow-faults reports faults but exits 0', () => {
  const r = match(fake('good'), fake('illegal', 1), ['--games', '1', '--allow-faults']);
  assert.equal(r.status, 0);
  assert.equal(r.sum.faults[1].illegal, 1);
  assert.match(r.stderr, /note: 1 game/);
});

test('an engine that cannot start stops the match before any game', () => {
  for (const cmd of [fake('mute'), path.join(tmp, 'no-such-engine')]) {
    const r = match(fake('good'), cmd, ['--games', '2', '--startup-timeout', '1000']);
    assert.equal(r.status, 1, cmd);
    assert.match(r.stderr, /engine 2 .* did not start/, cmd);
    assert.equal(r.sum, null);
  }
});

test('error lines printed by an engine are counted without failing the run', () => {
  const r = match(fake('good'), fake('complain', 2), ['--games', '1']);
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(r.sum.engineErrors, [0, 1]);
  assert.match(r.log, /reported: info string Illegal move: a1a1/);
});

test('games end by the rules, colours alternate per opening and PGN reads back', () => {
  // From this opening the side to move has a mate in one, which the fake
  // engine always plays, so Black wins every game whoever has Black.
  const openings = path.join(tmp, 'fools.txt');
  fs.writeFileSync(openings, 'f2f3 e7e5 g2g4 # fool\n');
  const r = match(fake('good'), fake('good'),
    ['--games', '4', '--concurrency', '2', '--openings', openings]);
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(r.sum.games_detail.map((g) => [g.round, g.white, g.result]),
    [[1, 0, '0-1'], [2, 1, '0-1'], [3, 0, '0-1'], [4, 1, '0-1']]);
  assert.deepEqual([r.sum.wins, r.sum.draws, r.sum.losses], [2, 0, 2]);
  assert.deepEqual(r.sum.terminations, { checkmate: 4 });
  assert.equal((r.stderr.match(/^\[\d\/4\] game \d/gm) || []).length, 4, 'one progress line per game');
  const games = r.pgn.trim().split(/\n\n(?=\[Event )/);
  assert.equal(games.length, 4);
  for (const text of games) {
    const chess = new Chess();
    chess.loadPgn(text);
    assert.ok(chess.isCheckmate());
    assert.equal(chess.history().join(' '), 'f3 e5 g4 Qh4#');
  }
});

test('the engines see the moves from the start position and the go line with both clocks', () => {
  const r = match(fake('good'), fake('exit', 6), ['--games', '1', '--tc', '3+0.25']);
  const sent = r.log.split('\n').map((l) => / > (.*)$/.exec(l)).filter(Boolean).map((x) => x[1]);
  const gos = sent.filter((l) => l.startsWith('go'));
  assert.ok(gos.length >= 10, `only ${gos.length} go lines`);
  let previous = null;
  for (const g of gos) {
    const t = /^go wtime (\d+) btime (\d+) winc 250 binc 250$/.exec(g);
    assert.ok(t, `go line shape: ${g}`);
    // Both clocks stay near base plus increments; an instant mover gains.
    for (const v of [Number(t[1]), Number(t[2])]) assert.ok(v > 2500 && v < 6000, g);
    if (previous) assert.ok(Number(t[1]) + Number(t[2]) >= previous - 100, 'clocks grow by increments');
    previous = Number(t[1]) + Number(t[2]);
  }
  const positions = sent.filter((l) => l.startsWith('position'));
  assert.ok(positions.every((l) => /^position startpos moves( [a-h][1-8][a-h][1-8][qrbn]?)+$/.test(l)));
  assert.ok(positions[0].startsWith('position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6'));
  // Every position line extends the one before by the moves played since.
  for (let i = 1; i < positions.length; i++) {
    assert.ok(positions[i].startsWith(positions[i - 1]), positions[i]);
  }
  const game1 = r.log.split('\n').map((l) => /^\S+ g1 Fake #2 > (.*)$/.exec(l))
    .filter(Boolean).map((x) => x[1]);
  assert.deepEqual(game1.slice(0, 4), ['uci', 'isready', 'ucinewgame', 'isready']);
  assert.ok(game1[4].startsWith(positions[0]), 'then the first position');
});

// A fixed time per move (--movetime) in place of the clock.

test('--movetime is read as milliseconds and cannot be mixed with a clock', () => {
  const { parseArgs, UsageError } = require('../match.js');
  const args = (...rest) => parseArgs(['--engine1', 'a', '--engine2', 'b', ...rest]);
  assert.equal(args().movetimeMs, null, 'a clock by default');
  assert.equal(args('--movetime', '250').movetimeMs, 250);
  for (const bad of [['--movetime', '0'], ['--movetime', 'fast'], ['--movetime'],
    ['--movetime', '100', '--tc', '10+0.1'], ['--tc', '10+0.1', '--movetime', '100']]) {
    assert.throws(() => args(...bad), UsageError, bad.join(' '));
  }
});

test('under --movetime every search is "go movetime MS" and the table and PGN say so', () => {
  const r = match(fake('good'), fake('exit', 6), ['--games', '1', '--movetime', '1500']);
  const gos = r.log.split('\n').map((l) => / > (go.*)$/.exec(l)).filter(Boolean).map((x) => x[1]);
  assert.ok(gos.length >= 10, `only ${gos.length} go lines`);
  for (const g of gos) assert.equal(g, 'go movetime 1500');
  assert.match(r.stdout, /: 1 games at movetime 1500 ms\n/);
  assert.match(r.pgn, /\[TimeControl "1.5\/move"\]/);
  // The fake answers at once: most of every move's time is left, even on
  // a loaded machine.
  assert.ok(r.sum.leastTimeLeftMs[0] > 750, `least time left ${r.sum.leastTimeLeftMs[0]}`);
});

test('under --movetime a late answer loses on time, and one never given is not answered', () => {
  const cases = [
    { mode: ['late', 2, 40], extra: ['--margin', '400'], fault: null },
    { mode: ['late', 2, 500], extra: ['--margin', '100'], fault: 'timeloss',
      reason: /Black lost on time \(\d+ ms over\)/ },
    { mode: ['hang', 2], extra: ['--timeout-extra', '300'], fault: 'noanswer',
      reason: /Black did not answer its search/ },
  ];
  for (const c of cases) {
    const what = c.mode.join(' ');
    const r = match(fake('good'), fake(...c.mode), ['--games', '1', '--movetime', '200', ...c.extra]);
    const expected = c.fault ? { ...noFaults, [c.fault]: 1 } : noFaults;
    assert.deepEqual(r.sum.faults[1], expected, `${what}\n${r.stderr}`);
    assert.equal(r.status, c.fault ? 1 : 0, what);
    if (c.reason) assert.match(r.pgn.replace(/\s+/g, ' '), c.reason, what);
  }
});
