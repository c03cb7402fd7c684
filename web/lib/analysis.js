// The analysis board of one page: the position on view, the engine's
// infinite search on it, moves that follow or leave the game, an imported
// game, and the review of a finished one.
'use strict';

const rules = require('./rules');
const { Refused, seconds } = require('./refused');
const { importText } = require('./game-record');
const { Review } = require('./review');
const { gameReport } = require('./report');

const MAX_LINES = 5;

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
    if (p.mode !== 'analysis') p.state.startAnalysis();
    else p.state.goTo([p.game.moves.length]);
    return this.analyse();
  }

  async analyse() {
    const p = this.page;
    await p.driver.cancel();
    p.state.setAnalysisEnd(null);
    if (p.driver.failed) return p.sendState(); // waits for a restart
    if (p.learn) return p.sendState(); // the lessons' own searches only: no answer on the board
    // With the engine off, its process goes back for other pages.
    if (p.mode === 'analysis' && !p.analysisOn) {
      await p.driver.end('off', 'Engine analysis is off.');
      return p.sendState();
    }
    const chess = p.game.positionAt(p.path);
    if (p.mode !== 'analysis' || rules.outcome(chess)) {
      if (p.driver.engine) p.driver.status = 'ready';
      return p.sendState();
    }
    const { moves } = p.game.walk(p.path);
    const s = await p.driver.start('analysis', chess, p.view, p.game.startFen, moves.map((m) => m.uci), 'infinite', { lines: p.lines });
    s.move = moves[moves.length - 1] || null; // the move whose evaluation the search gives
    return p.sendState();
  }

  // The engine ended its analysis by itself: it found a mate (or reached its
  // deepest iteration). The result stays on the page; nothing is sent.
  ended(s, move) {
    const best = move ? rules.pvSan(s.chess, [move])[0] : null;
    this.page.state.setAnalysisEnd({ ply: s.ply, best, score: s.lastScore });
    const mate = s.lastScore && s.lastScore.mate !== undefined ? `found mate in ${Math.abs(s.lastScore.mate)} for ${s.lastScore.mate > 0 ? 'White' : 'Black'}` : 'reached its full depth';
    this.page.driver.setStatus('ready', `The engine ${mate} and ended its analysis by itself; best move ${best || 'none'}.`);
  }

  require() {
    if (this.page.mode !== 'analysis') throw new Refused('Open the analysis first.');
  }

  // To ply `ply` of the main line, or to `path` (see GameRecord.walk).
  async goto(ply, path) {
    this.require();
    const to = path === undefined ? [ply] : path;
    if (!this.page.game.walk(to)) throw new Refused('No such move in this game.');
    this.page.state.goTo(to);
    return this.analyse();
  }

  // A move on the analysis board follows the line on view when it is that
  // line's next move, goes on at the end of a line, and otherwise starts a
  // variation (or follows one that starts with it): the game, its other
  // lines and its review marks stay, and all of it is kept with the game.
  async move(uci) {
    this.require();
    const p = this.page;
    const played = rules.legalMove(p.game.positionAt(p.path), uci);
    // The search is marked cancelled at once, so none of its reports land
    // on the new line; the move is kept even if the engine fails to stop.
    const stopped = p.driver.cancel();
    const { line, at } = p.game.walk(p.path);
    const move = { uci: played.lan, san: played.san };
    const last = p.path.length - 1;
    if (line[at] && line[at].uci === played.lan) p.state.goTo([...p.path.slice(0, last), at + 1]);
    else if (line[at]) p.state.goTo(p.game.branch(p.path, move));
    else {
      if (line === p.game.moves && p.game.result === '*') p.game.reopen();
      line.push(move);
      p.game.line++;
      p.state.goTo([...p.path.slice(0, last), at + 1]);
      if (line === p.game.moves) p.game.settle();
    }
    await stopped;
    return this.analyse();
  }

  async setOn(on) {
    this.require();
    this.page.state.setAnalysisOn(on);
    return this.analyse();
  }

  // The number of lines the analysis shows (MultiPV), 1 to 5; the search
  // on view starts again with them. A review going on keeps its one line.
  async setLines(count) {
    const p = this.page;
    if (!Number.isInteger(count) || count < 1 || count > MAX_LINES) throw new Refused(`The number of lines must be a whole number from 1 to ${MAX_LINES}.`);
    const o = p.driver.options;
    if (count > 1 && o && !o.multipv) throw new Refused('This engine shows one line only: it has no MultiPV option.');
    p.state.setLines(count);
    if (p.mode !== 'analysis' || (p.review && p.review.running)) return p.sendState();
    return this.analyse();
  }

  async importGame(text) {
    const p = this.page;
    const game = importText(text, p.driver.profile.fenRights);
    await p.saved.leave();
    p.state.startAnalysis(game);
    if (game.imported) p.saved.keep(); // a PGN is kept in the saved games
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
    p.state.startAnalysis();
    p.saved.keep(); // an imported game is kept with its review
    p.review = new Review(p.game, p.driver, ms / 1000, {
      enqueue: (task) => p.enqueue(task),
      progress: () => p.sendState(),
      ended: (r) => {
        const { done, total, seconds: s } = r.state();
        p.game.review = { done, total, seconds: s, report: gameReport(r.values, p.game.moves, p.game.position(0).turn()) };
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
