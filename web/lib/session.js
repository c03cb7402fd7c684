// One open page. It routes the page's requests to the game record, the
// clocks, the engine driver, the review and the store; every line the
// engine gets is built from moves chess.js accepted and numbers checked
// against their ranges.
'use strict';

const rules = require('./rules');
const { Refused, seconds } = require('./refused');
const { Play } = require('./play');
const { GameRecord, SIDE_NAME } = require('./game-record');
const { EngineDriver, Waiting } = require('./engine-driver');
const { Analysis } = require('./analysis');
const { SavedGames } = require('./saved-games');

// A page may have this many requests waiting; more are refused at once, so
// a flood costs the others nothing and its own queue stays short.
const MAX_PENDING = 32;
// Requests that leave a running review alone; the others stop it first.
const BESIDE_REVIEW = new Set(['state', 'export', 'games', 'review', 'review-stop']);

class Session {
  // `hub` is what all pages share: the engine pool, the store and the map
  // of game ids to the page that has the game open.
  constructor(send, hub, opts) {
    this.sendJson = send;
    this.opts = opts; // enginePath, idleMs, stopMs, hangMs, startupMs, log (optional)
    this.mode = 'idle';
    this.game = new GameRecord();
    this.stored = false; // the game has a file of its own
    this.unsaved = false; // its last save failed
    this.play = null; // a game against the engine
    this.view = 0;
    this.analysisOn = true;
    this.analysisEnd = null;
    this.review = null;
    this.analysis = new Analysis(this);
    this.saved = new SavedGames(this, hub);
    this.driver = new EngineDriver(hub.pool, opts);
    this.driver.on('change', () => this.sendState());
    this.driver.on('fault', () => this.engineFailed());
    this.driver.on('free', () => this.enqueue(() => this.resumeEngine()));
    this.driver.on('info', (s, info) => this.onInfo(s, info));
    this.driver.on('bestmove', (s, move) => {
      if (s.kind === 'play') this.enginePlayed(s, move);
      else if (s.kind === 'analysis') this.analysis.ended(s, move);
    });
    this.chain = Promise.resolve();
    this.pending = 0;
    this.faults = { at: 0, quiet: 0 };
    this.lastActivity = Date.now();
    this.idleTimer = setInterval(() => this.enqueue(() => this.checkIdle()), Math.min(opts.idleMs, 30000));
  }

  // Messages and timers run one after the other, so no two of them change
  // the game or talk to the engine at the same time.
  enqueue(task) {
    this.chain = this.chain.then(task).catch((err) => {
      if (err instanceof Waiting) return; // the state says so
      if (!(err instanceof Refused)) this.logFault(err);
      this.sendJson({ type: 'error', message: err.message });
    });
    return this.chain;
  }

  // A fault of the server itself; at most one in ten seconds is written out.
  logFault(err) {
    const now = Date.now();
    if (now - this.faults.at < 10000) { this.faults.quiet++; return; }
    const quiet = this.faults.quiet ? ` (${this.faults.quiet} more since the last one not shown)` : '';
    this.faults = { at: now, quiet: 0 };
    console.error(`web board: ${err.stack || err}${quiet}`);
  }

  handle(msg) {
    this.lastActivity = Date.now();
    if (this.pending >= MAX_PENDING) {
      this.sendJson({ type: 'error', message: 'Too many requests at once: this one was dropped.' });
      return this.chain;
    }
    const handlers = {
      resume: () => this.saved.resume(msg.id),
      new: () => this.newGame(msg),
      move: () => (this.mode === 'analysis' ? this.analysis.move(msg.uci) : this.userMove(msg.uci)),
      resign: () => this.resign(),
      takeback: () => this.takeback(),
      analysis: () => this.analysis.enter(),
      goto: () => this.analysis.goto(msg.ply),
      engine: () => this.analysis.setOn(msg.on),
      import: () => this.analysis.importGame(msg.text),
      restart: () => this.restart(),
      export: () => this.saved.exportPgn(msg.id),
      games: () => this.saved.list(),
      open: () => this.saved.open(msg.id),
      review: () => this.analysis.startReview(msg.seconds),
      'review-stop': () => this.analysis.stopReview(),
      state: () => this.sendState(),
    };
    const known = typeof msg.type === 'string' && Object.hasOwn(handlers, msg.type);
    const handler = known ? handlers[msg.type] : () => { throw new Refused('Unknown request.'); };
    this.pending++;
    return this.enqueue(async () => {
      this.pending--;
      if (known && !BESIDE_REVIEW.has(msg.type)) await this.analysis.stopReview();
      return handler();
    });
  }

  position(plies) { return this.game.position(plies); }

  // Goes on with whatever the game waits for.
  resumeEngine() {
    if (this.mode === 'play' && !this.game.result) return this.resumePlay();
    if (this.mode === 'analysis') return this.analysis.analyse();
    return this.sendState();
  }

  // --- the engine ----------------------------------------------------------

  async checkIdle() {
    const s = this.driver.search;
    if (!this.driver.engine || (s && s.kind === 'play') || (this.review && this.review.running)) return;
    if (Date.now() - this.lastActivity < this.opts.idleMs) return;
    await this.driver.cancel();
    await this.driver.end('off', `The engine was ended after ${Math.round(this.opts.idleMs / 1000)} s without activity on this page; `
      + 'it starts again when it is needed.');
  }

  engineFailed() {
    this.stopClocks();
    if (this.review) this.review.finish();
    // A game that is over has no position to go on from.
    if (this.mode === 'play' && this.game.result) {
      this.driver.status = 'off';
      this.driver.message = 'The engine has stopped; it starts again when the analysis needs it.';
    }
  }

  async restart() {
    if (this.driver.engine) throw new Refused('The engine is running.');
    await this.driver.ensure();
    return this.resumeEngine();
  }

  async close() {
    clearInterval(this.idleTimer);
    if (this.review) this.review.finish();
    this.stopClocks();
    this.saved.save();
    this.saved.release();
    await this.driver.end(null);
  }

  onInfo(s, info) {
    if (s.kind === 'review') return;
    if (s.kind === 'analysis' && s.ply > 0) this.game.moves[s.ply - 1].eval = s.lastScore;
    this.sendJson({ type: 'info', fen: s.chess.fen(), ply: s.ply, depth: info.depth, seldepth: info.seldepth, score: s.lastScore,
      nodes: info.nodes, nps: info.nps, time: info.time, pv: rules.pvSan(s.chess, info.pv), bestUci: info.pv[0] || null });
  }

  // --- playing -------------------------------------------------------------

  async newGame({ color, base, inc, fen }) {
    if (color !== 'w' && color !== 'b') throw new Refused('Choose White or Black.');
    const baseMs = seconds(base, 1, 10800, 'The base time');
    const incMs = seconds(inc, 0, 600, 'The increment');
    const start = fen ? rules.setUpFen(fen) : { fen: null, cleared: false };
    const players = color === 'w' ? { w: 'You', b: 'Obrix' } : { w: 'Obrix', b: 'You' };
    const game = new GameRecord({ startFen: start.fen, cleared: start.cleared, players, timeControl: { baseMs, incMs } });
    // A game over at its first position needs no engine; any other is
    // refused before it starts when no engine can be had.
    const over = game.settle();
    if (!over) await this.driver.ensure({ wait: false });
    await this.saved.leave();
    this.game = game;
    this.play = Play.start(color, baseMs, incMs);
    this.mode = 'play';
    this.view = 0;
    this.saved.keep();
    if (over) return this.sendState();
    await this.driver.newGame();
    return this.resumePlay();
  }

  resumePlay() {
    if (this.position().turn() === this.play.user) return this.startClock();
    return this.engineMove();
  }

  startClock() {
    this.play.run(this.position().turn(), (side) => this.enqueue(() => this.flag(side)));
    this.sendState();
  }

  stopClocks() { if (this.play) this.play.pause(); }

  async engineMove() {
    await this.driver.start('play', this.position(), this.game.moves.length, this.game.startFen,
      this.game.moves.map((m) => m.uci), this.play.go());
    this.startClock();
  }

  enginePlayed(s, move) {
    const side = s.chess.turn();
    if (!this.play.charge()) return this.finish(rules.flagFall(s.chess, side));
    let played;
    try {
      played = rules.legalMove(s.chess, move);
    } catch {
      return this.driver.fault(`The engine answered "bestmove ${move || '0000'}", which is not a legal move here.`);
    }
    this.play.record(this.game, played, side, s.lastScore);
    this.driver.status = 'ready';
    return this.afterMove();
  }

  afterMove() {
    if (this.game.settle()) return this.finish();
    if (this.position().turn() === this.play.user) return this.startClock();
    this.sendState();
    // Queued, not awaited: a task waiting on the queue it runs in never ends.
    this.enqueue(() => this.engineMove());
    return undefined;
  }

  async userMove(uci) {
    const p = this.play;
    if (this.mode !== 'play') throw new Refused('Start a game or open the analysis first.');
    if (this.game.result) throw new Refused('The game is over.');
    if (this.driver.failed) throw new Refused('Restart the engine first.');
    const chess = this.position();
    if (chess.turn() !== p.user) throw new Refused('Wait for the engine\'s move.');
    const played = rules.legalMove(chess, uci);
    if (!p.charge()) return this.finish(rules.flagFall(chess, p.user));
    p.record(this.game, played, p.user, null);
    return this.afterMove();
  }

  flag(side) {
    const p = this.play;
    if (this.mode !== 'play' || this.game.result || p.clocks.running !== side) return;
    p.clocks.flagged(side);
    this.finish(rules.flagFall(this.position(), side));
  }

  finish(end) {
    this.stopClocks();
    if (end) this.game.finish(end);
    if (this.driver.search) this.driver.cancel().catch(() => {});
    // Nothing is left to go on with: a failed engine is only off now.
    if (this.driver.failed) this.driver.setStatus('off', 'The engine has stopped; it starts again when the analysis needs it.');
    else this.sendState();
  }

  resign() {
    if (this.mode !== 'play' || this.game.result) throw new Refused('There is no game in progress to resign.');
    const user = this.play.user;
    this.finish({ result: user === 'w' ? '0-1' : '1-0', reason: `${SIDE_NAME[user]} resigned` });
  }

  async takeback() {
    if (this.mode !== 'play') throw new Refused('Takeback is for a game in play.');
    const keep = this.play.takeBackTo(this.game);
    await this.driver.cancel();
    this.play.takeBack(this.game, keep);
    if (!this.driver.failed) this.startClock();
    else this.sendState();
  }

  sendState() {
    this.saved.save();
    const play = this.play ? this.play.state() : null;
    const plies = this.mode === 'analysis' ? this.view : this.game.moves.length;
    const r = this.review && this.review.running ? this.review.state() : (this.game.review && { ...this.game.review, running: false });
    this.sendJson({
      type: 'state', id: this.stored ? this.game.id : null, connected: true, mode: this.mode,
      startFen: this.game.startFen, cleared: this.game.cleared,
      moves: this.game.moves.map(({ san, uci, clock, eval: e, mark }) => ({ san, uci, clock, eval: e, mark: mark || null })),
      view: plies, fen: this.position(plies).fen(), result: this.game.result, reason: this.game.reason,
      play, engine: { status: this.driver.status, message: this.driver.message }, analysisOn: this.analysisOn,
      analysisEnd: this.analysisEnd, review: r || null,
    });
  }
}

module.exports = { Session };
