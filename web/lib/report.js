// The game report after a review: for each side its accuracy, its average
// centipawn loss and the count of its marked moves. Both figures come from
// the review's held scores of the positions before and after each move
// (White's view, within ±1000, a mate counting as 1000), turned to the
// mover's view.
//
// A move's accuracy follows the winning chances it gave away: a score of cp
// centipawns is Win% = 50 + 50 * (2 / (1 + exp(-0.00368208 * cp)) - 1), and
// the move's accuracy 103.1668 * exp(-0.04354 * (Win% before - Win% after))
// - 3.1669, held between 0 and 100. A side's accuracy is the plain
// (arithmetic) mean over its judged moves: every move counts the same, so
// the figure reads as "on average, a move kept this much".
'use strict';

const KINDS = ['inaccuracy', 'mistake', 'blunder'];

function winPercent(cp) {
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * cp)) - 1);
}

// `before` and `after` in the mover's view.
function moveAccuracy(before, after) {
  const a = 103.1668 * Math.exp(-0.04354 * (winPercent(before) - winPercent(after))) - 3.1669;
  return Math.max(0, Math.min(100, a));
}

const round1 = (x) => Math.round(x * 10) / 10;

// `values[i]` is the held score of the position after i plies (null where
// the engine gave none), `moves[i].mark` the review's mark of move i, and
// `first` the side that made move 0. A move counts (its mark too) when both
// its positions have a score, so a stopped review reports what it judged; a
// side without such a move has null figures.
function gameReport(values, moves, first) {
  const sides = {};
  for (const side of ['w', 'b']) sides[side] = { moves: 0, accuracy: null, acpl: null, inaccuracy: 0, mistake: 0, blunder: 0, sum: 0, loss: 0 };
  moves.forEach((m, i) => {
    const side = (i % 2 === 0) === (first === 'w') ? 'w' : 'b';
    const s = sides[side];
    const before = values[i];
    const after = values[i + 1];
    if (before === null || before === undefined || after === null || after === undefined) return;
    const sign = side === 'w' ? 1 : -1;
    s.moves++;
    if (m.mark && KINDS.includes(m.mark.kind)) s[m.mark.kind]++;
    s.sum += moveAccuracy(sign * before, sign * after);
    s.loss += Math.max(0, sign * (before - after));
  });
  for (const s of Object.values(sides)) {
    if (s.moves) {
      s.accuracy = round1(s.sum / s.moves);
      s.acpl = Math.round(s.loss / s.moves);
    }
    delete s.sum;
    delete s.loss;
  }
  return sides;
}

module.exports = { winPercent, moveAccuracy, gameReport };
