// Game review: the engine looks at every position of a game for a set time
// and each move is judged by how much of the evaluation it gave away, from
// the mover's side. Scores are taken in centipawns and held within ±1000 (a
// mate counts as 1000), so a move that only turns a won game into another
// won game costs nothing; giving away 50 is an inaccuracy, 100 a mistake
// and 200 a blunder.
'use strict';

const rules = require('./rules');
const { Waiting } = require('./engine-driver');

const CAP = 1000;
const MARKS = [[200, 'blunder'], [100, 'mistake'], [50, 'inaccuracy']];

// White's view in held centipawns.
function held(score) {
  if (score.mate === 0) return score.winner === 'b' ? -CAP : CAP;
  if (score.mate !== undefined) return score.mate > 0 ? CAP : -CAP;
  return Math.max(-CAP, Math.min(CAP, score.cp));
}

// The loss a move gave away and its mark, or null when it gave away less
// than an inaccuracy or was the engine's own choice.
function judge(before, after, mover, playedUci, bestUci, bestSan) {
  if (!bestUci || bestUci === playedUci) return null;
  const loss = (mover === 'w' ? 1 : -1) * (before - after);
  const mark = MARKS.find(([min]) => loss >= min);
  return mark ? { kind: mark[1], loss, best: bestSan } : null;
}

// One review of `game` with `driver`, run step by step through `enqueue`
// so that the page's other requests (a stop among them) come in between.
class Review {
  constructor(game, driver, seconds, { enqueue, progress, ended }) {
    this.game = game;
    this.driver = driver;
    this.ms = Math.round(seconds * 1000);
    this.seconds = seconds;
    this.enqueue = enqueue;
    this.progress = progress;
    this.ended = ended;
    this.total = game.moves.length + 1;
    this.done = 0;
    this.values = [];
    this.best = [];
    this.running = true;
    this.timer = null;
    this.search = null;
  }

  state() { return { running: this.running, done: this.done, total: this.total, seconds: this.seconds }; }

  start() { this.enqueue(() => this.step()); }

  async step() {
    if (!this.running) return;
    if (this.done === this.total) return this.finish();
    const i = this.done;
    const chess = this.game.position(i);
    const end = rules.outcome(chess);
    if (end) {
      // Over by the rules: nothing to search. A mated position's score is
      // mate in 0 for the side that mated.
      const mated = end.reason === 'checkmate';
      const winner = chess.turn() === 'w' ? 'b' : 'w';
      this.record(i, mated ? (winner === 'w' ? CAP : -CAP) : 0, mated ? { mate: 0, winner } : { cp: 0 }, null);
      this.enqueue(() => this.step()); // not awaited: it runs after this task
      return undefined;
    }
    let s;
    try {
      s = await this.driver.start('review', chess, i, this.game.startFen, this.game.moves.slice(0, i).map((m) => m.uci), 'infinite');
    } catch (err) {
      // No free engine: the review waits in the queue and goes on from
      // here once one is free (the page resumes it).
      if (err instanceof Waiting) { this.progress(); return undefined; }
      this.finish();
      throw err;
    }
    this.search = s;
    this.timer = setTimeout(() => this.enqueue(() => this.collect(s, Date.now() + 5000)), this.ms);
    // A search that ends by itself (a mate found) is collected at once.
    s.done.then(() => { if (this.search === s && !s.stopping) { clearTimeout(this.timer); this.enqueue(() => this.collect(s)); } });
    this.progress();
    return undefined;
  }

  // The search's time is up: it is stopped, and its last report (the
  // summary the engine may print after "stop") is the position's score.
  // The engine reports when its best move changes or an iteration's first
  // move returns, and on a position its table already knows well that may
  // not have happened yet: it then gets up to `until` for a first report.
  async collect(s, until = 0) {
    if (!this.running || this.search !== s) return undefined;
    if (!s.lastScore && Date.now() < until && this.driver.search === s) {
      this.timer = setTimeout(() => this.enqueue(() => this.collect(s, until)), 100);
      return undefined;
    }
    this.search = null;
    clearTimeout(this.timer);
    if (this.driver.search === s) await this.driver.cancel({ keep: true });
    if (!this.running) return undefined;
    const score = s.lastScore;
    const bestUci = s.best || s.lastPv[0] || null;
    this.record(s.ply, score ? held(score) : null, score, bestUci);
    return this.step();
  }

  // Position i has its value (null when the engine gave no score in time).
  record(i, value, score, bestUci) {
    this.values[i] = value;
    this.best[i] = bestUci;
    if (i > 0) {
      const move = this.game.moves[i - 1];
      if (score) move.eval = score;
      const before = this.values[i - 1];
      const prev = this.game.position(i - 1);
      const bestSan = this.best[i - 1] ? rules.pvSan(prev, [this.best[i - 1]])[0] : null;
      move.mark = before === null || value === null ? null : judge(before, value, prev.turn(), move.uci, this.best[i - 1], bestSan);
    }
    this.done = i + 1;
  }

  finish() {
    if (!this.running) return;
    this.running = false;
    clearTimeout(this.timer);
    this.search = null;
    this.ended(this);
  }

  // Ends the review where it stands; the marks so far stay.
  async stop() {
    if (!this.running) return;
    this.finish();
    await this.driver.cancel();
  }
}

module.exports = { Review, judge, held };
