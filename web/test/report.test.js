// The game report's figures from fixed evaluations: no engine, so that the
// numbers are exact and a slip in the formulas or in whose view a score is
// taken from shows at once.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { winPercent, moveAccuracy, gameReport } = require('../lib/report');

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-3, `${what}: ${actual}, expected ${expected}`);

test('win chances and a move\'s accuracy follow the published curves, held between 0 and 100', () => {
  const cases = [
    // what, value, expected
    ['Win% of an even position', winPercent(0), 50],
    ['Win% a pawn up', winPercent(100), 59.1026],
    ['Win% facing mate', winPercent(-1000), 2.4553],
    ['a move that keeps the score', moveAccuracy(300, 300), 99.9999],
    ['a move that gives away a pawn from equality', moveAccuracy(0, -100), 66.2424],
    ['a move that gains is held at 100', moveAccuracy(-100, 300), 100],
    ['a move that throws away a won game is held at 0', moveAccuracy(1000, -1000), 0],
  ];
  for (const [what, value, expected] of cases) near(value, expected, what);
});

// 1. e4 e5 2. Qh5?! Nc6 3. Bc4 Nf6?? 4. Qxf7#, with the held scores a review
// could give (White's view, one per position, the last a mate).
const GAME = ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#'];
const VALUES = [20, 30, 25, -40, -30, -35, 1000, 1000];
const MARKS = { 2: { kind: 'inaccuracy', loss: 65, best: 'Nf3' }, 5: { kind: 'blunder', loss: 1035, best: 'g6' } };
const moves = GAME.map((san, i) => ({ san, mark: MARKS[i] || null }));

test('the report of a short game: accuracy as the plain mean of move accuracies, the loss from the mover\'s view', () => {
  const report = gameReport(VALUES, moves, 'w');
  // White: 100, 76.3676, 97.9603, 99.9999 -> 93.58; losses 0, 65, 5, 0.
  // Black: 100, 95.9634, 8.1485 -> 68.04; losses 0, 10, 1035.
  assert.deepStrictEqual(report, {
    w: { moves: 4, accuracy: 93.6, acpl: 18, inaccuracy: 1, mistake: 0, blunder: 0 },
    b: { moves: 3, accuracy: 68, acpl: 348, inaccuracy: 0, mistake: 0, blunder: 1 },
  });
});

test('a game that Black starts, and a review stopped halfway, count only the moves judged', () => {
  // The same scores with Black to move first: the sides swap their figures
  // only when the view is turned, so they must not come out the same.
  const black = gameReport(VALUES, moves, 'b');
  assert.deepStrictEqual([black.b.moves, black.w.moves], [4, 3]);
  assert.notStrictEqual(black.b.accuracy, 93.6);
  assert.strictEqual(black.w.blunder, 1, 'the mark goes with the side that made the move');

  const stopped = gameReport([20, 30, 25, -40, null, null, null, null], moves, 'w');
  assert.deepStrictEqual(stopped.w, { moves: 2, accuracy: 88.2, acpl: 33, inaccuracy: 1, mistake: 0, blunder: 0 });
  assert.deepStrictEqual(stopped.b, { moves: 1, accuracy: 100, acpl: 0, inaccuracy: 0, mistake: 0, blunder: 0 });
  const none = gameReport([null], [], 'w');
  assert.deepStrictEqual(none.w, { moves: 0, accuracy: null, acpl: null, inaccuracy: 0, mistake: 0, blunder: 0 });
});
