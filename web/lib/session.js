// One open page. It holds what the page is shown (the game, the mode, the
// position on view) and routes the page's requests, one at a time, to the
// game against the engine, the analysis board and the stored games; the
// engine's reports go back to whichever of them asked, and the page gets
// the state after each change. Every line the engine gets is built from
// moves chess.js accepted and numbers checked against their ranges.
'use strict';

const rules = require('./rules');
const { Refused } = require('./refused');
const { PageState } = require('./page-state');
const { EngineDriver, Waiting } = require('./engine-driver');
const { shownProfile } = require('./engine-profile');
const { Openings } = require('./openings');
const { PlayFlow } = require('./play-flow');
const { Analysis } = require('./analysis');
const { SavedGames } = require('./saved-games');
const { startLearning } = require('./learn');

// A page may have this many requests waiting; more are refused at once, so
// a flood costs the others nothing and its own queue stays short.
const MAX_PENDING = 32;
// Requests that leave a running review alone; the others stop it first.
const BESIDE_REVIEW = new Set(['state', 'export', 'games', 'review', 'review-stop', 'lines']);
// Requests that leave the lessons going; the others end them first.
const BESIDE_LEARN = new Set(['state', 'export', 'games', 'lines', 'move', 'learn-next', 'learn-solution']);

// A move as the page gets it: its variations too, and no evaluation while
// the game against the engine goes on (`secret`).
function shown({ san, uci, clock, eval: e, mark, comment, before, nags, variations }, secret) {
  const m = { san, uci, clock, eval: secret ? undefined : e, mark: mark || null, comment, before, nags };
  if (variations) m.variations = variations.map((line) => line.map((x) => shown(x, secret)));
  return m;
}

class Session {
  // `hub` is what all pages share: the engine pool, the store and the map
  // of game ids to the page that has the game open.
  constructor(send, hub, opts) {
    this.sendJson = send;
    this.opts = opts; // enginePath, idleMs, stopMs, hangMs, startupMs, profile, threads, hash, log (optional)
    this.state = new PageState(); // the mode, the game and where the board stands
    this.openings = hub.openings || new Openings(null);
    this.unsaved = false; // the last save failed
    this.review = null; // the review last started on this page, running or not
    this.learn = null; // the lessons from the reviewed game's mistakes, while they go on
    this.playFlow = new PlayFlow(this);
    this.analysis = new Analysis(this);
    this.saved = new SavedGames(this, hub);
    this.driver = new EngineDriver(hub.pool, opts);
    this.driver.on('change', () => this.sendState());
    this.driver.on('fault', () => this.engineFailed());
    // An engine reserved for this page from the queue: whatever waited goes
    // on, and an engine it no longer needs goes to the next page.
    this.driver.on('free', () => this.enqueue(async () => {
      try { await this.resumeEngine(); } finally { this.driver.unreserve(); }
    }));
    this.driver.on('info', (s, info) => this.onInfo(s, info));
    this.driver.on('bestmove', (s, move) => {
      if (s.kind === 'play') this.playFlow.enginePlayed(s, move);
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
      new: () => this.playFlow.newGame(msg),
      move: () => (this.learn ? this.learn.tryMove(msg.uci)
        : (this.mode === 'analysis' ? this.analysis.move(msg.uci) : this.playFlow.userMove(msg.uci))),
      resign: () => this.playFlow.resign(),
      rematch: () => this.playFlow.rematch(),
      draw: () => this.playFlow.offerDraw(),
      takeback: () => this.playFlow.takeback(),
      analysis: () => this.analysis.enter(),
      goto: () => this.analysis.goto(msg.ply, msg.path),
      engine: () => this.analysis.setOn(msg.on),
      lines: () => this.analysis.setLines(msg.count),
      import: () => this.analysis.importGame(msg.text),
      restart: () => this.restart(),
      export: () => this.saved.exportPgn(msg.id),
      games: () => this.saved.list(),
      open: () => this.saved.open(msg.id),
      review: () => this.analysis.startReview(msg.seconds),
      'review-stop': () => this.analysis.stopReview(),
      learn: () => startLearning(this, msg.side),
      'learn-next': () => this.lessons().next(),
      'learn-solution': () => this.lessons().solution(),
      'learn-stop': () => this.analysis.analyse(), // the lessons ended before it
      state: () => this.sendState(),
    };
    const known = typeof msg.type === 'string' && Object.hasOwn(handlers, msg.type);
    const handler = known ? handlers[msg.type] : () => { throw new Refused('Unknown request.'); };
    this.pending++;
    return this.enqueue(async () => {
      this.pending--;
      if (known && !BESIDE_REVIEW.has(msg.type)) await this.analysis.stopReview();
      if (known && !BESIDE_LEARN.has(msg.type)) this.learn = null;
      return handler();
    });
  }

  position(plies) { return this.game.position(plies); }

  lessons() {
    if (!this.learn) throw new Refused('Start learning from your mistakes first.');
    return this.learn;
  }

  // What the page is shown, read here; only this.state changes it.
  get mode() { return this.state.mode; }

  get game() { return this.state.game; }

  get play() { return this.state.play; }

  get path() { return this.state.path; }

  get view() { return this.state.view; }

  get stored() { return this.state.stored; }

  get analysisOn() { return this.state.analysisOn; }

  get analysisEnd() { return this.state.analysisEnd; }

  get lines() { return this.state.lines; }

  // Whatever the page turns to, the game's clocks stand still first.
  stopClocks() { this.playFlow.pause(); }

  // Goes on with whatever the game waits for.
  resumeEngine() {
    if (this.review && this.review.running && !this.driver.search) return this.review.step();
    if (this.mode === 'play' && !this.game.result) return this.playFlow.resume();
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

  // Nothing of the engine's thinking reaches a page while it plays the
  // engine: its lines, and its evaluations until the game is over.
  onInfo(s, info) {
    if (s.kind !== 'analysis') return;
    if (s.move) s.move.eval = s.lastScore;
    const score = info.multipv === 1 ? s.lastScore : rules.whiteScore(info.score, s.chess.turn());
    this.sendJson({ type: 'info', fen: s.chess.fen(), ply: s.ply, main: this.path.length === 1, multipv: info.multipv, depth: info.depth, seldepth: info.seldepth, score,
      nodes: info.nodes, nps: info.nps, time: info.time, pv: rules.pvSan(s.chess, info.pv), bestUci: info.pv[0] || null });
  }

  // The marked move the lessons are on keeps its better move to itself
  // until the try is right or the solution is asked for.
  unsolved(i, m) {
    return this.learn && this.learn.hides(i) ? { ...m, mark: { ...m.mark, best: null } } : m;
  }

  // The server's threads and hash, and what the engine announced (null
  // until one has started).
  engineSetup() {
    return { threads: this.opts.threads, hash: this.opts.hash, options: this.driver.options };
  }

  sendState() {
    this.saved.save();
    const play = this.play ? this.play.state() : null;
    // The side the game waits for, whose clock may not run yet.
    if (play) play.turn = this.mode === 'play' && !this.game.result ? this.position().turn() : null;
    const plies = this.mode === 'analysis' ? this.view : this.game.moves.length;
    const secret = this.mode === 'play' && !this.game.result;
    const r = this.review && this.review.running ? this.review.state() : (this.game.review && { ...this.game.review, running: false });
    const line = this.mode === 'analysis' ? this.game.walk(this.path).moves : this.game.moves;
    this.sendJson({
      type: 'state', id: this.stored ? this.game.id : null, connected: true, mode: this.mode,
      startFen: this.game.startFen, cleared: this.game.cleared,
      moves: this.game.moves.map((m, i) => this.unsolved(i, shown(m, secret))), path: this.mode === 'analysis' ? this.path : [plies],
      comment: this.game.comment, headers: this.game.headers, user: this.game.user, players: this.game.players, level: this.game.level,
      view: plies, fen: (this.mode === 'analysis' ? this.game.positionAt(this.path) : this.position(plies)).fen(), result: this.game.result, reason: this.game.reason,
      play, engine: { status: this.driver.status, message: this.driver.message, queue: this.driver.queuePlace, profile: shownProfile(this.driver.profile), ...this.engineSetup() },
      analysisOn: this.analysisOn, lines: this.lines,
      analysisEnd: this.analysisEnd, review: r || null, learn: this.learn ? this.learn.state() : null,
      opening: this.openings.at(this.game.startFen, line.map((m) => m.uci)),
    });
  }
}

module.exports = { Session };
