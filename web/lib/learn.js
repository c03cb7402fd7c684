// Learning from one's mistakes after a review: the player's own marked
// moves, oldest first. The board stands at the position before each; the
// player tries a move, and a short search of it (go depth N searchmoves
// MOVE) against the engine's own choice at the same depth says whether it
// is that choice, or within 50 centipawns of it, or not good enough. The
// player may try again, ask for the solution (the review's better move) or
// go on to the next one.
'use strict';

const { Chess } = require('chess.js');
const rules = require('./rules');
const { Refused } = require('./refused');
const { held } = require('./review');

// Deep enough to see a hanging piece or a short mate, short enough that a
// try is judged within a second on a few threads.
const DEPTH = 10;
const CLOSE = 50;

// The indexes of `game`'s moves that `side` played and the review marked.
function marked(game, side) {
  const first = game.position(0).turn();
  return game.moves.map((m, i) => i).filter((i) => game.moves[i].mark && ((i % 2 === 0) === (first === side)));
}

class Learn {
  // `page` is the session (its game, driver, path); `steps` from marked().
  constructor(page, side, steps) {
    this.page = page;
    this.side = side;
    this.steps = steps;
    this.index = 0;
    this.enter();
  }

  get done() { return this.index >= this.steps.length; }

  // The board goes to the position before the step's move.
  enter() {
    this.status = this.done ? 'done' : 'try';
    this.tried = null;
    this.loss = null;
    this.mated = false; // the last try lets the other side mate
    this.reference = null; // the engine's choice at DEPTH and its held score
    if (!this.done) this.page.state.goTo([this.steps[this.index]]);
  }

  state() {
    const base = { side: this.side, index: this.index, total: this.steps.length, status: this.status };
    if (this.done) return base;
    const i = this.steps[this.index];
    const m = this.page.game.moves[i];
    const shown = !this.hides(i);
    return { ...base, ply: i, played: m.san, kind: m.mark.kind, tried: this.tried, loss: this.loss, mated: this.mated,
      solution: shown ? m.mark.best : null, solutionUci: shown ? this.uciOf(i, m.mark.best) : null };
  }

  // Whether move i is the one on view, its solution not yet shown.
  hides(i) {
    return !this.done && this.steps[this.index] === i && !['best', 'good', 'solution'].includes(this.status);
  }

  // On a copy: the game's positions are cached and must not move.
  uciOf(i, san) {
    try { return new Chess(this.page.game.position(i).fen()).move(san).lan; } catch { return null; }
  }

  // One search of the position before move i, of `searchmove` alone when
  // given; resolves with the engine's move and its held score (White's view).
  async search(i, searchmove) {
    const p = this.page;
    const chess = p.game.position(i);
    const moves = p.game.moves.slice(0, i).map((m) => m.uci);
    const s = await p.driver.start('learn', chess, i, p.game.startFen, moves, { depth: DEPTH, searchmove });
    await s.done;
    if (p.driver.search === null && p.driver.engine) p.driver.status = 'ready';
    if (s.cancelled || !s.lastScore) throw new Refused('The engine gave no score for that move: try it again.');
    return { uci: s.best || s.lastPv[0] || null, value: held(s.lastScore), score: s.lastScore };
  }

  async tryMove(uci) {
    if (this.done) throw new Refused('All the marked moves are done: stop learning to go back to the analysis.');
    if (this.status === 'checking') throw new Refused('The last try is still being judged.');
    const i = this.steps[this.index];
    const m = this.page.game.moves[i];
    const played = rules.legalMove(this.page.game.position(i), uci);
    this.tried = played.san;
    this.mated = false;
    if (played.lan === m.uci) {
      // The game's own move: the review has judged it already.
      this.status = 'wrong';
      this.loss = m.mark.loss;
      return this.page.sendState();
    }
    if (played.san === m.mark.best) {
      this.status = 'best';
      this.loss = 0;
      return this.page.sendState();
    }
    this.status = 'checking';
    this.loss = null;
    this.page.sendState();
    try {
      this.reference ||= await this.search(i);
      const own = played.lan === this.reference.uci ? this.reference : await this.search(i, played.lan);
      const sign = this.side === 'w' ? 1 : -1;
      this.loss = Math.max(0, sign * (this.reference.value - own.value));
      this.mated = own.score.mate !== undefined && Math.sign(own.score.mate) === -sign;
      this.status = played.lan === this.reference.uci ? 'best' : (this.loss <= CLOSE ? 'good' : 'wrong');
    } catch (err) {
      this.status = 'try';
      this.tried = null;
      throw err;
    } finally {
      this.page.sendState();
    }
    return undefined;
  }

  solution() {
    if (this.done || this.status === 'checking') throw new Refused('There is no move to solve now.');
    this.status = 'solution';
    return this.page.sendState();
  }

  next() {
    if (this.done) throw new Refused('All the marked moves are done.');
    if (this.status === 'checking') throw new Refused('The last try is still being judged.');
    this.index++;
    this.enter();
    return this.page.sendState();
  }
}

// Starts the lessons of `side` (the side the user played, else the one
// asked for) on the page's reviewed game.
async function startLearning(page, side) {
  const p = page;
  const who = p.game.user || side;
  if (who !== 'w' && who !== 'b') throw new Refused('Say whose mistakes to learn from: White\'s or Black\'s.');
  if (p.mode !== 'analysis' || !p.game.review || (p.review && p.review.running)) {
    throw new Refused('Learning from mistakes needs a finished review of the game.');
  }
  const steps = marked(p.game, who);
  if (!steps.length) throw new Refused(`The review marked no move of ${who === 'w' ? 'White' : 'Black'}'s.`);
  await p.driver.cancel();
  await p.driver.ensure();
  if (!p.driver.options.searchmoves) throw new Refused('This engine cannot judge a single move (go depth with searchmoves): use obrix-plus.');
  p.learn = new Learn(p, who, steps);
  p.driver.status = 'ready';
  p.driver.message = '';
  return p.sendState();
}

module.exports = { Learn, startLearning, marked, DEPTH, CLOSE };
