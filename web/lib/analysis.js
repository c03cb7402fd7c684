// The analysis board of one page: the position on view, the engine's
// infinite search on it, moves that follow or leave the game, an imported
// game, and the review of a finished one.
'use strict';

const rules = require('./rules');
const { Refused, seconds } = require('./refused');
const { importText } = require('./game-record');
const { Review } = require('./review');

class Analysis {
  // `page` is the session: its game, mode, view, driver and stored game.
  constructor(page) {
    this.page = page;
  }

  async enter() {
    const p = this.page;
    await p.driver.cancel();
    p.stopClocks();
    if (p.mode === 'play' && !p.game.result) p.game.finish({ result: '*', reason: 'game left for analysis' });
    p.mode = 'analysis';
    p.view = p.game.moves.length;
    return this.analyse();
  }

  async analyse() {
    const p = this.page;
    await p.driver.cancel();
    p.analysisEnd = null;
    if (p.driver.failed) return p.sendState(); // waits for a restart
    const chess = p.position(p.view);
    if (p.mode !== 'analysis' || !p.analysisOn || rules.outcome(chess)) {
      if (p.driver.engine) p.driver.status = 'ready';
      return p.sendState();
    }
    await p.driver.start('analysis', chess, p.view, p.game.startFen,
      p.game.moves.slice(0, p.view).map((m) => m.uci), 'infinite');
    return p.sendState();
  }

  // The engine ended its analysis by itself: it found a mate (or reached its
  // deepest iteration). The result stays on the page; nothing is sent.
  ended(s, move) {
    const best = move ? rules.pvSan(s.chess, [move])[0] : null;
    this.page.analysisEnd = { ply: s.ply, best, score: s.lastScore };
    const mate = s.lastScore && s.lastScore.mate !== undefined ? `found mate (${s.lastScore.mate > 0 ? 'White' : 'Black'} mates in ${Math.abs(s.lastScore.mate)})` : 'reached its full depth';
    this.page.driver.setStatus('ready', `The engine ${mate} and ended its analysis by itself; best move ${best || 'none'}.`);
  }

  require() {
    if (this.page.mode !== 'analysis') throw new Refused('Open the analysis first.');
  }

  async goto(ply) {
    this.require();
    if (!Number.isInteger(ply) || ply < 0 || ply > this.page.game.moves.length) throw new Refused('No such move in this game.');
    this.page.view = ply;
    return this.analyse();
  }

  // A move on the analysis board follows the game when it is the game's
  // next move and otherwise replaces the rest of the line. The saved game
  // stays as it was: the new line is a game of its own, not kept.
  async move(uci) {
    this.require();
    const p = this.page;
    const played = rules.legalMove(p.position(p.view), uci);
    // The search is marked cancelled at once, so none of its reports land
    // on the new line; the move is kept even if the engine fails to stop.
    const stopped = p.driver.cancel();
    const moves = p.game.moves;
    if (!moves[p.view] || moves[p.view].uci !== played.lan) {
      p.saved.release();
      p.stored = false;
      p.game.id = null;
      p.game.truncate(p.view);
      p.game.push({ uci: played.lan, san: played.san });
      p.game.reopen();
      p.game.review = null;
      p.game.settle();
    }
    p.view++;
    await stopped;
    return this.analyse();
  }

  async setOn(on) {
    this.require();
    this.page.analysisOn = on === true;
    return this.analyse();
  }

  async importGame(text) {
    const p = this.page;
    const game = importText(text);
    await p.saved.leave();
    p.game = game;
    p.play = null;
    p.mode = 'analysis';
    p.view = game.moves.length;
    if (p.driver.failed) p.driver.status = 'off'; // a new position starts a new engine
    return this.analyse();
  }

  // --- the review ----------------------------------------------------------

  async startReview(secs) {
    const p = this.page;
    if (p.review && p.review.running) throw new Refused('The game is being reviewed already.');
    if (p.mode === 'play' && !p.game.result) throw new Refused('A game in play is reviewed once it is over.');
    if (p.mode === 'idle' || p.game.moves.length === 0) throw new Refused('There is no game to review: play or import one first.');
    const ms = seconds(secs, 0.1, 60, 'The time per position');
    await p.driver.cancel();
    p.stopClocks();
    if (p.mode === 'play') p.view = p.game.moves.length;
    p.mode = 'analysis';
    p.analysisEnd = null;
    p.saved.keep(); // an imported game is kept with its review
    p.review = new Review(p.game, p.driver, ms / 1000, {
      enqueue: (task) => p.enqueue(task),
      progress: () => p.sendState(),
      ended: (r) => {
        const { done, total, seconds: s } = r.state();
        p.game.review = { done, total, seconds: s };
        p.enqueue(() => this.analyse());
      },
    });
    p.review.start();
    p.sendState();
  }

  async stopReview() {
    const r = this.page.review;
    if (r && r.running) await r.stop();
  }
}

module.exports = { Analysis };
