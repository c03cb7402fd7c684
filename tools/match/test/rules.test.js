// The pure parts of the runner: Elo arithmetic, move checking, game ending
// and the committed opening list.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const fs = require('fs');
const os = require('os');
const { Chess } = require('chess.js');
const m = require('../match.js');

const near = (actual, expected, what) => {
  assert.ok(Math.abs(actual - expected) < 0.05, `${what}: ${actual} is not ${expected}`);
};

test('Elo difference and 95% interval from wins, draws and losses', () => {
  // Expected values worked out by hand from the trinomial spread of scores.
  const cases = [
    { wdl: [60, 20, 20], elo: 147.19, low: 86.23, high: 218.25 },
    { wdl: [30, 40, 30], elo: 0, low: -53.16, high: 53.16 },
    { wdl: [120, 260, 120], elo: 0, low: -21.12, high: 21.12 },
    { wdl: [40, 30, 30], elo: 34.86, low: -21.85, high: 93.5 },
    { wdl: [3, 0, 1], elo: 190.85, low: -126.45, high: Infinity },
  ];
  for (const c of cases) {
    const s = m.eloStats(...c.wdl);
    near(s.elo, c.elo, `elo of ${c.wdl}`);
    near(s.low, c.low, `low of ${c.wdl}`);
    if (c.high === Infinity) assert.equal(s.high, Infinity);
    else near(s.high, c.high, `high of ${c.wdl}`);
    // Swapping wins and losses mirrors everything.
    const r = m.eloStats(c.wdl[2], c.wdl[1], c.wdl[0]);
    near(r.elo, -s.elo, 'mirrored elo');
    if (c.high === Infinity) assert.equal(r.low, -Infinity);
    else near(r.low, -s.high, 'mirrored interval');
  }
});

test('Elo edge cases: no games, all draws, all wins, likelihood of superiority', () => {
  assert.equal(m.eloStats(0, 0, 0), null);
  const draws = m.eloStats(0, 10, 0);
  assert.equal(draws.elo, 0);
  assert.equal(draws.los, 0.5);
  assert.equal(m.eloStats(10, 0, 0).elo, Infinity);
  assert.equal(m.eloStats(0, 0, 10).elo, -Infinity);
  near(m.eloFromScore(0.75), 190.85, '75%');
  near(m.eloFromScore(0.25), -190.85, '25%');
  near(m.eloStats(5, 3, 5).los, 0.5, 'even score');
  assert.ok(m.eloStats(20, 0, 10).los > 0.95);
  assert.ok(m.eloStats(10, 0, 20).los < 0.05);
});

test('engine moves are accepted only when legal exactly as written', () => {
  const promo = '8/4P3/8/8/8/8/k7/4K3 w - - 0 1';
  const castle = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
  const ep = 'rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3';
  const cases = [
    [undefined, 'e2e4', true],
    [undefined, 'g1f3', true],
    [undefined, 'g1f3q', false], // chess.js alone would take this as g1f3
    [undefined, 'e2e5', false],
    [undefined, 'e7e5', false], // the other side's move
    [undefined, '0000', false],
    [undefined, '(none)', false],
    [undefined, '', false],
    [undefined, 'E2E4', false],
    [undefined, 'e2e4 ', false],
    [promo, 'e7e8q', true],
    [promo, 'e7e8n', true],
    [promo, 'e7e8', false], // a promotion needs its piece letter
    [promo, 'e7e8k', false],
    [castle, 'e1g1', true],
    [castle, 'e1c1', true],
    [castle, 'h1e1', false], // rook-takes-king form is not the protocol's
    [ep, 'e5d6', true],
  ];
  for (const [fen, text, ok] of cases) {
    const chess = new Chess(fen);
    const before = chess.fen();
    const played = m.playCoordinate(chess, text);
    assert.equal(Boolean(played), ok, `${text} in ${fen || 'start position'}`);
    if (!ok) assert.equal(chess.fen(), before, `${text} must leave the position alone`);
  }
});

test('the rules end games with the right result', () => {
  const repeated = new Chess();
  for (const mv of ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']) repeated.move(mv);
  const cases = [
    ['start position', new Chess(), null],
    ['white mated', new Chess('rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3'),
      { result: '0-1', termination: 'checkmate' }],
    ['black mated', new Chess('7k/6Q1/6K1/8/8/8/8/8 b - - 0 1'),
      { result: '1-0', termination: 'checkmate' }],
    ['stalemate', new Chess('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'),
      { result: '1/2-1/2', termination: 'stalemate' }],
    ['bare kings', new Chess('8/8/4k3/8/8/3K4/8/8 w - - 0 1'),
      { result: '1/2-1/2', termination: 'insufficient material' }],
    ['king and bishop', new Chess('8/8/4k3/8/8/3KB3/8/8 b - - 0 1'),
      { result: '1/2-1/2', termination: 'insufficient material' }],
    ['king and rook', new Chess('8/8/4k3/8/8/3KR3/8/8 b - - 0 1'), null],
    ['fifty moves', new Chess('8/8/4k3/8/8/3KR3/8/8 b - - 100 80'),
      { result: '1/2-1/2', termination: 'fifty-move rule' }],
    ['ninety-nine plies', new Chess('8/8/4k3/8/8/3KR3/8/8 b - - 99 80'), null],
    ['threefold', repeated, { result: '1/2-1/2', termination: 'threefold repetition' }],
  ];
  for (const [what, chess, expected] of cases) {
    assert.deepEqual(m.judge(chess), expected, what);
  }
});

test('the committed opening list is long, legal, varied and leaves White to move', () => {
  const openings = m.loadOpenings(path.join(__dirname, '..', 'openings.txt'));
  assert.ok(openings.length >= 50, `only ${openings.length} openings`);
  const positions = new Set();
  for (const o of openings) {
    const chess = new Chess();
    for (const mv of o.moves) assert.ok(m.playCoordinate(chess, mv), `${o.name}: ${mv}`);
    assert.equal(chess.turn(), 'w', `${o.name} leaves Black to move`);
    assert.ok(o.moves.length >= 8, `${o.name} is too short`);
    const placement = chess.fen().split(' ').slice(0, 4).join(' ');
    assert.ok(!positions.has(placement), `${o.name} repeats another opening`);
    positions.add(placement);
  }
  const firstMoves = new Set(openings.map((o) => o.moves[0]));
  assert.ok(firstMoves.size >= 5, 'openings should start with several different moves');
});

test('a broken opening list is refused with its line number', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'openings-'));
  const file = path.join(dir, 'bad.txt');
  fs.writeFileSync(file, '# comment\ne2e4 e7e5\ne2e4 e7e5 e1e3\n');
  assert.throws(() => m.loadOpenings(file), /bad\.txt:3: illegal opening move e1e3/);
  fs.writeFileSync(file, '# nothing here\n\n');
  assert.throws(() => m.loadOpenings(file), /no openings/);
  fs.rmSync(dir, { recursive: true });
});

test('command line: options for one or both engines, clock, required engines', () => {
  const o = m.parseArgs(['--engine1', 'a --x', '--engine2', 'b', '--option', 'Threads=1',
    '--option1', 'Skill Level = 3', '--option2', 'Clear Hash', '--tc', '2+0.05', '--games', '4']);
  assert.equal(o.engines[0].cmd, 'a --x');
  assert.deepEqual(o.engines[0].options, [
    { name: 'Threads', value: '1' }, { name: 'Skill Level', value: '3' }]);
  assert.deepEqual(o.engines[1].options, [
    { name: 'Threads', value: '1' }, { name: 'Clear Hash', value: null }]);
  assert.equal(o.baseMs, 2000);
  assert.equal(o.incMs, 50);
  assert.equal(o.games, 4);
  assert.equal(m.parseArgs(['--engine1', 'a', '--engine2', 'b', '--tc', '60']).incMs, 0);
  for (const bad of [
    ['--engine1', 'a'],
    ['--engine1', 'a', '--engine2', 'b', '--tc', '10/0.1'],
    ['--engine1', 'a', '--engine2', 'b', '--games', '0'],
    ['--engine1', 'a', '--engine2', 'b', '--frobnicate'],
    ['--engine1', 'a', '--engine2'],
  ]) {
    assert.throws(() => m.parseArgs(bad), m.UsageError, bad.join(' '));
  }
});
