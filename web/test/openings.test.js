// Opening names: the ECO file read, its lines played out into positions,
// the name of a game's position (also by another order of moves), and the
// index kept beside the data folder and made again when the file changes.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { Openings, parseEco, buildIndex, cacheFileFor, DEFAULT_ECO } = require('../lib/openings');
const { scratch } = require('./helpers');

const FIXTURE = path.join(__dirname, 'data', 'openings.eco');
const fixture = () => new Openings(buildIndex(parseEco(fs.readFileSync(FIXTURE, 'utf8'))).positions);
const named = (o, line, fen = null) => {
  const hit = o.at(fen, line ? line.split(' ') : []);
  return hit && `${hit.eco} ${hit.name}`;
};

test('the ECO file\'s lines, those over several lines of the file too', () => {
  const entries = parseEco(fs.readFileSync(FIXTURE, 'utf8'));
  assert.deepStrictEqual(entries.map((e) => e.eco), ['A00a', 'A40', 'C20', 'C44', 'C50', 'C50a', 'C50b', 'C99z']);
  assert.deepStrictEqual(entries[5], { eco: 'C50a', name: 'Giuoco Piano', sans: ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5'] });
  assert.strictEqual(buildIndex(entries).skipped, 1, 'the line with an illegal move');
});

test('a position is named after the last known position on the way to it', () => {
  const o = fixture();
  const cases = [
    ['no move yet: the start position names nothing', '', null],
    ['a known line', 'e2e4 e7e5 g1f3 b8c6 f1c4', 'C50 Italian Game'],
    ['the same position by another order of moves', 'g1f3 b8c6 e2e4 e7e5 f1c4', 'C50 Italian Game'],
    ['out of the book the last name stays', 'e2e4 e7e5 g1f3 b8c6 f1c4 h7h6 a2a3', 'C50 Italian Game'],
    ['the first line of the file that reaches a position names it', 'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5', 'C50 Giuoco Piano'],
    ['an unknown line', 'a2a3 a7a6', null],
    ['an illegal line is cut where it stops being legal', 'e2e4 e7e5 e1e3', 'C20 Open Game'],
  ];
  for (const [what, line, want] of cases) assert.strictEqual(named(o, line), want, what);
  assert.strictEqual(named(o, 'd2d4', '4k3/8/8/8/8/8/3P4/4K3 w - - 0 1'), null, 'a game from a FEN has no opening');
  assert.strictEqual(named(new Openings(null), 'd2d4'), null, 'no names without the file');
});

test('the index is made once, kept beside the data folder, and made again when the file changes', () => {
  const dir = scratch('eco');
  const eco = path.join(dir, 'mine.eco');
  fs.copyFileSync(FIXTURE, eco);
  const cache = cacheFileFor(path.join(dir, 'games'), eco);
  assert.strictEqual(path.dirname(cache), dir);
  const first = Openings.load(eco, cache);
  const again = Openings.load(eco, cache);
  assert.deepStrictEqual([first.built, again.built, named(again.openings, 'd2d4')], [true, false, 'A40 Queen\'s Pawn']);
  fs.appendFileSync(eco, 'A45 "Indian Game"  1.d4 Nf6 *\n');
  const changed = Openings.load(eco, cache);
  assert.deepStrictEqual([changed.built, named(changed.openings, 'd2d4 g8f6')], [true, 'A45 Indian Game']);
  const missing = Openings.load(path.join(dir, 'none.eco'), cache);
  assert.deepStrictEqual([missing.openings.known, /none\.eco cannot be read/.test(missing.error)], [false, true]);
});

test('the ECO file of scid-data gives the names players know', { skip: !fs.existsSync(DEFAULT_ECO) && 'scid-data is not installed' }, () => {
  const { openings } = Openings.load(DEFAULT_ECO, path.join(scratch('eco'), 'index.json'));
  const cases = [
    ['e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6', /^B90 Sicilian: Najdorf/],
    ['d2d4 g8f6 c2c4 e7e6 b1c3 f8b4', /^E20 Nimzo-Indian/],
    ['c2c4 e7e5 b1c3 g8f6 g1f3 b8c6', /^A17|^A2\d English/],
  ];
  for (const [line, want] of cases) assert.match(named(openings, line), want, line);
});
