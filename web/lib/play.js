// A game against the engine: the user's side, the clocks, and the rules of
// charging time, increments and taking moves back.
'use strict';

const { Clocks } = require('./clocks');
const { Refused } = require('./refused');
const { SIDE_NAME } = require('./game-record');

class Play {
  constructor(user, clocks) {
    this.user = user;
    this.clocks = clocks;
  }

  static start(user, baseMs, incMs) { return new Play(user, new Clocks(baseMs, incMs)); }

  // Runs the clock of the side to move; `onFlag` when its time is gone.
  run(side, onFlag) { this.clocks.start(side, onFlag); }

  // Stops the running clock. The user's thinking counts; an aborted engine
  // search costs nothing.
  pause() {
    const side = this.clocks.running;
    if (!side) return;
    this.clocks.stop(side === this.user);
    this.clocks.left[side] = Math.max(0, this.clocks.left[side]);
  }

  // Charges the side that moved; false when its time ran out first.
  charge() { return this.clocks.stop(); }

  // The clock of `side` ran out: true when it was the one running, so the
  // game is lost on time; a late timer of a stopped clock counts for nothing.
  flagged(side) {
    if (this.clocks.running !== side) return false;
    this.clocks.flagged(side);
    return true;
  }

  // The result when the user resigns.
  resignation() {
    return { result: this.user === 'w' ? '0-1' : '1-0', reason: `${SIDE_NAME[this.user]} resigned` };
  }

  // The move `played` of `side` goes into `game` with the clocks after it.
  record(game, played, side, score) {
    const c = this.clocks;
    c.addIncrement(side);
    const move = { uci: played.lan, san: played.san, clock: c.left[side], clocks: { ...c.left } };
    if (score) move.eval = score;
    game.push(move);
  }

  // Taking back goes to before the user's last move (and the engine's
  // answer to it), so the user is to move again with the clocks as they
  // were then. A finished game stays as it ended: it is analysed, not
  // played again. Returns the plies to keep.
  takeBackTo(game) {
    if (game.result) throw new Refused('The game is over: it can be analysed, not taken back.');
    let keep = game.moves.length;
    while (keep > 0 && game.turnAt(keep - 1) !== this.user) keep--;
    if (keep === 0) throw new Refused('You have no move to take back.');
    return keep - 1;
  }

  takeBack(game, keep) {
    this.pause();
    game.truncate(keep);
    this.clocks.set(keep > 0 ? game.moves[keep - 1].clocks : { w: this.clocks.baseMs, b: this.clocks.baseMs });
  }

  // The clocks for the engine's go line.
  go() { return { w: this.clocks.left.w, b: this.clocks.left.b, inc: this.clocks.incMs }; }

  state() {
    const c = this.clocks;
    return { user: this.user, base: c.baseMs, inc: c.incMs, clocks: c.now(), running: c.running };
  }

  toJSON() { return { user: this.user, clocks: this.clocks.toJSON() }; }

  static fromJSON(j) { return new Play(j.user, Clocks.fromJSON(j.clocks)); }
}

module.exports = { Play };
