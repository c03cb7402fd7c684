// One open page. It routes the page's requests to the game record, the
// clocks and the engine driver; every line the engine gets is built from
// moves chess.js accepted and numbers checked against their ranges.
'use strict';

const rules = require('./rules');
const { Refused } = require('./refused');
const { Clocks } = require('./clocks');
const { GameRecord, importText, SIDE_NAME } = require('./game-record');
const { EngineDriver, EnginePool } = require('./engine-driver');

function seconds(value, min, max, what) {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < min || value > max) {
    throw new Refused(`${what} must be a number of seconds from ${min} to ${max}.`);
  }
  return Math.round(value * 1000);
}

class Session {
  constructor(send, pool, opts) {
    this.sendJson = send;
    this.opts = opts; // enginePath, idleMs, stopMs, startupMs, log (optional)
    this.mode = 'idle';
    this.game = new GameRecord();
    this.play = null; // { user, clocks } in a game against the engine
    this.view = 0;
    this.analysisOn = true;
    this.analysisEnd = null;
    this.driver = new EngineDriver(pool, opts);
    this.driver.on('change', () => this.sendState());
    this.driver.on('fault', () => this.stopClocks());
    this.driver.on('info', (s, info) => this.onInfo(s, info));
    this.driver.on('bestmove', (s, move) => (s.kind === 'play' ? this.enginePlayed(s, move) : this.analysisEnded(s, move)));
    this.chain = Promise.resolve();
    this.lastActivity = Date.now();
    this.idleTimer = setInterval(() => this.enqueue(() => this.checkIdle()), Math.min(opts.idleMs, 30000));
  }

  // Messages and timers run one after the other, so no two of them change
  // the game or talk to the engine at the same time.
  enqueue(task) {
    this.chain = this.chain.then(task).catch((err) => {
      if (!(err instanceof Refused)) console.error(err);
      this.sendJson({ type: 'error', message: err.message });
    });
    return this.chain;
  }

  handle(msg) {
    this.lastActivity = Date.now();
    const handlers = {
      new: () => this.newGame(msg),
      move: () => (this.mode === 'analysis' ? this.analysisMove(msg.uci) : this.userMove(msg.uci)),
      resign: () => this.resign(),
      takeback: () => this.takeback(),
      analysis: () => this.enterAnalysis(),
      goto: () => this.goto(msg.ply),
      engine: () => this.setAnalysis(msg.on),
      import: () => this.importGame(msg.text),
      restart: () => this.restart(),
      export: () => this.exportPgn(),
      state: () => this.sendState(),
    };
    const handler = typeof msg.type === 'string' && Object.hasOwn(handlers, msg.type) ? handlers[msg.type] : null;
    if (!handler) return this.enqueue(() => { throw new Refused('Unknown request.'); });
    return this.enqueue(handler);
  }

  position(plies) { return this.game.position(plies); }

  // --- the engine ----------------------------------------------------------

  async checkIdle() {
    const s = this.driver.search;
    if (!this.driver.engine || (s && s.kind === 'play')) return;
    if (Date.now() - this.lastActivity < this.opts.idleMs) return;
    await this.driver.cancel();
    await this.driver.end('off', `The engine was ended after ${Math.round(this.opts.idleMs / 1000)} s without activity on this page; `
      + 'it starts again when it is needed.');
  }

  async restart() {
    if (this.driver.engine) throw new Refused('The engine is running.');
    await this.driver.ensure();
    if (this.mode === 'analysis') return this.analyse();
    if (this.mode === 'play' && !this.game.result) return this.resumePlay();
    return undefined;
  }

  async close() {
    clearInterval(this.idleTimer);
    this.stopClocks();
    await this.driver.end(null);
  }

  onInfo(s, info) {
    if (s.kind === 'analysis' && s.ply > 0) this.game.moves[s.ply - 1].eval = s.lastScore;
    this.sendJson({ type: 'info', ply: s.ply, depth: info.depth, seldepth: info.seldepth, score: s.lastScore,
      nodes: info.nodes, nps: info.nps, time: info.time, pv: rules.pvSan(s.chess, info.pv) });
  }

  // --- playing -------------------------------------------------------------

  async newGame({ color, base, inc, fen }) {
    if (color !== 'w' && color !== 'b') throw new Refused('Choose White or Black.');
    const baseMs = seconds(base, 1, 10800, 'The base time');
    const incMs = seconds(inc, 0, 600, 'The increment');
    const start = fen ? rules.setUpFen(fen) : { fen: null, cleared: false };
    await this.driver.cancel();
    this.stopClocks();
    const players = color === 'w' ? { w: 'You', b: 'Obrix' } : { w: 'Obrix', b: 'You' };
    this.game = new GameRecord({ startFen: start.fen, cleared: start.cleared, players });
    this.play = { user: color, clocks: new Clocks(baseMs, incMs) };
    this.mode = 'play';
    this.view = 0;
    this.analysisEnd = null;
    await this.driver.newGame();
    return this.resumePlay();
  }

  resumePlay() {
    if (this.position().turn() === this.play.user) return this.startClock();
    return this.engineMove();
  }

  startClock() {
    this.play.clocks.start(this.position().turn(), (side) => this.enqueue(() => this.flag(side)));
    this.sendState();
  }

  // The user's thinking counts; an aborted engine search costs nothing.
  stopClocks() {
    const p = this.play;
    if (!p || !p.clocks.running) return;
    const side = p.clocks.running;
    p.clocks.stop(side === p.user);
    p.clocks.left[side] = Math.max(0, p.clocks.left[side]);
  }

  async engineMove() {
    const chess = this.position();
    const { left, incMs } = this.play.clocks;
    await this.driver.start('play', chess, this.game.moves.length, this.game.startFen, this.game.moves.map((m) => m.uci),
      { w: left.w, b: left.b, inc: incMs });
    this.startClock();
  }

  enginePlayed(s, move) {
    const side = s.chess.turn();
    if (!this.play.clocks.stop()) return this.finish(rules.flagFall(s.chess, side));
    let played;
    try {
      played = rules.legalMove(s.chess, move);
    } catch {
      return this.driver.fault(`The engine answered "bestmove ${move || '0000'}", which is not a legal move here.`);
    }
    this.record(played, side, s.lastScore);
    this.driver.status = 'ready';
    return this.afterMove();
  }

  record(played, side, score) {
    const clocks = this.play.clocks;
    clocks.addIncrement(side);
    const move = { uci: played.lan, san: played.san, clock: clocks.left[side], clocks: { ...clocks.left } };
    if (score) move.eval = score;
    this.game.moves.push(move);
  }

  afterMove() {
    if (this.game.settle()) return this.finish();
    if (this.position().turn() === this.play.user) return this.startClock();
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
    if (!p.clocks.stop()) return this.finish(rules.flagFall(chess, p.user));
    this.record(played, p.user, null);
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
    this.sendState();
  }

  resign() {
    if (this.mode !== 'play' || this.game.result) throw new Refused('There is no game in progress to resign.');
    const user = this.play.user;
    this.finish({ result: user === 'w' ? '0-1' : '1-0', reason: `${SIDE_NAME[user]} resigned` });
  }

  // Takes back the user's last move and the engine's answer to it, so the
  // user is to move again with the clocks as they were then.
  async takeback() {
    if (this.mode !== 'play') throw new Refused('Takeback is for a game in play.');
    const p = this.play;
    const moves = this.game.moves;
    const first = this.position(0).turn();
    const turnAt = (n) => (n % 2 === 0 ? first : (first === 'w' ? 'b' : 'w'));
    const lastUserPly = () => {
      let n = moves.length;
      while (n > 0 && turnAt(n - 1) !== p.user) n--;
      return n;
    };
    if (lastUserPly() === 0) throw new Refused('You have no move to take back.');
    await this.driver.cancel();
    this.stopClocks();
    const keep = lastUserPly() - 1;
    moves.length = keep;
    p.clocks.set(keep > 0 ? moves[keep - 1].clocks : { w: p.clocks.baseMs, b: p.clocks.baseMs });
    this.game.reopen();
    if (!this.driver.failed) this.startClock();
    else this.sendState();
  }

  // --- analysis ------------------------------------------------------------

  async enterAnalysis() {
    await this.driver.cancel();
    this.stopClocks();
    if (this.mode === 'play' && !this.game.result) this.game.finish({ result: '*', reason: 'game left for analysis' });
    this.mode = 'analysis';
    this.view = this.game.moves.length;
    return this.analyse();
  }

  async analyse() {
    await this.driver.cancel();
    this.analysisEnd = null;
    if (this.driver.failed) return this.sendState(); // waits for a restart
    const chess = this.position(this.view);
    if (this.mode !== 'analysis' || !this.analysisOn || rules.outcome(chess)) {
      if (this.driver.engine) this.driver.status = 'ready';
      return this.sendState();
    }
    await this.driver.start('analysis', chess, this.view, this.game.startFen,
      this.game.moves.slice(0, this.view).map((m) => m.uci), 'infinite');
    return this.sendState();
  }

  // The engine ended its analysis by itself: it found a mate (or reached its
  // deepest iteration). The result stays on the page; nothing is sent.
  analysisEnded(s, move) {
    const best = move ? rules.pvSan(s.chess, [move])[0] : null;
    this.analysisEnd = { ply: s.ply, best, score: s.lastScore };
    const mate = s.lastScore && s.lastScore.mate !== undefined ? `found mate (${s.lastScore.mate > 0 ? 'White' : 'Black'} mates in ${Math.abs(s.lastScore.mate)})` : 'reached its full depth';
    this.driver.setStatus('ready', `The engine ${mate} and ended its analysis by itself; best move ${best || 'none'}.`);
  }

  requireAnalysis() {
    if (this.mode !== 'analysis') throw new Refused('Open the analysis first.');
  }

  async goto(ply) {
    this.requireAnalysis();
    if (!Number.isInteger(ply) || ply < 0 || ply > this.game.moves.length) throw new Refused('No such move in this game.');
    this.view = ply;
    return this.analyse();
  }

  // A move on the analysis board follows the game when it is the game's
  // next move and otherwise replaces the rest of the line.
  async analysisMove(uci) {
    this.requireAnalysis();
    const played = rules.legalMove(this.position(this.view), uci);
    // The search is marked cancelled at once, so none of its reports land
    // on the new line; the move is kept even if the engine fails to stop.
    const stopped = this.driver.cancel();
    const moves = this.game.moves;
    if (!moves[this.view] || moves[this.view].uci !== played.lan) {
      moves.length = this.view;
      moves.push({ uci: played.lan, san: played.san });
      this.game.reopen();
    }
    this.view++;
    await stopped;
    return this.analyse();
  }

  async setAnalysis(on) {
    this.requireAnalysis();
    this.analysisOn = on === true;
    return this.analyse();
  }

  async importGame(text) {
    const game = importText(text);
    await this.driver.cancel();
    this.stopClocks();
    this.game = game;
    this.play = null;
    this.mode = 'analysis';
    this.view = game.moves.length;
    if (this.driver.failed) this.driver.status = 'off'; // a new position starts a new engine
    return this.analyse();
  }

  exportPgn() {
    this.sendJson({ type: 'pgn', pgn: this.game.toPgn(this.play && this.play.clocks) });
  }

  sendState() {
    const p = this.play;
    const play = p ? { user: p.user, base: p.clocks.baseMs, inc: p.clocks.incMs, clocks: p.clocks.now(), running: p.clocks.running } : null;
    const plies = this.mode === 'analysis' ? this.view : this.game.moves.length;
    this.sendJson({
      type: 'state', mode: this.mode, startFen: this.game.startFen, cleared: this.game.cleared,
      moves: this.game.moves.map(({ san, uci, clock, eval: e }) => ({ san, uci, clock, eval: e })),
      view: plies, fen: this.position(plies).fen(), result: this.game.result, reason: this.game.reason,
      play, engine: { status: this.driver.status, message: this.driver.message }, analysisOn: this.analysisOn,
      analysisEnd: this.analysisEnd,
    });
  }
}

module.exports = { Session, EnginePool, Refused };
