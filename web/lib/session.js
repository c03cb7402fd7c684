// One open page: its game, its clocks and its engine process. The page only
// sends intentions (a move, a clock, a position to import); every line the
// engine gets is built here from moves chess.js accepted and numbers checked
// against their ranges.
'use strict';

const { Engine } = require('./engine');
const rules = require('./rules');

const SIDE_NAME = { w: 'White', b: 'Black' };
const other = (side) => (side === 'w' ? 'b' : 'w');

// A mistake of the page or the user: its message is shown as it stands.
class Refused extends Error {}

// Counts the engine processes of all pages against the cap.
class EnginePool {
  constructor(max) { this.max = max; this.count = 0; }
  take() { if (this.count >= this.max) return false; this.count++; return true; }
  give() { this.count--; }
}

function seconds(value, min, max, what) {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < min || value > max) {
    throw new Refused(`${what} must be a number of seconds from ${min} to ${max}.`);
  }
  return Math.round(value * 1000);
}

class Session {
  constructor(send, pool, opts) {
    this.sendJson = send;
    this.pool = pool;
    this.opts = opts; // enginePath, idleMs, stopMs, startupMs, log (optional)
    this.mode = 'idle';
    this.game = { startFen: null, cleared: false, moves: [], result: null, reason: null, players: { w: '?', b: '?' } };
    this.play = null;
    this.view = 0;
    this.analysisOn = true;
    this.analysisEnd = null;
    this.engine = null;
    this.status = 'off';
    this.message = '';
    this.search = null;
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

  position(plies) { return rules.replay(this.game.startFen, this.game.moves, plies); }

  // --- the engine process -------------------------------------------------

  async ensureEngine() {
    if (this.engine) return this.engine;
    if (!this.pool.take()) {
      this.setStatus('off', `The server already runs ${this.pool.max} engines, its limit: close another page `
        + 'of the board (or start the server with a higher --max-engines) and try again.');
      throw new Refused(this.message);
    }
    const engine = new Engine(this.opts.enginePath, { startupMs: this.opts.startupMs });
    this.engine = engine;
    engine.on('gone', () => this.pool.give());
    engine.on('exit', (info) => this.engineExited(engine, info));
    engine.on('info', (info) => this.onInfo(engine, info));
    engine.on('bestmove', (move) => this.onBestmove(engine, move));
    if (this.opts.log) {
      engine.on('sent', (line) => this.opts.log(`${engine.proc.pid} > ${line}`));
      engine.on('line', (line) => this.opts.log(`${engine.proc.pid} < ${line}`));
    }
    this.setStatus('starting', 'Starting the engine…');
    try {
      await engine.start();
    } catch (err) {
      if (this.engine === engine) this.fault(`The engine did not start: ${err.message}.`);
      throw new Refused(this.message);
    }
    this.setStatus('ready', '');
    return engine;
  }

  engineExited(engine, { code, signal, error, last }) {
    if (engine !== this.engine) return;
    const how = error || (signal ? `killed by signal ${signal}` : `exit code ${code}`);
    this.fault(`The engine stopped (${how})${last ? `; its last line was "${last}"` : ''}.`);
  }

  // The engine died, hung or misbehaved: it is ended, the clocks stop and
  // the game waits for a restart from the same position.
  fault(message) {
    const engine = this.engine;
    this.engine = null;
    if (engine) engine.kill();
    this.endSearch();
    this.pauseClocks();
    this.setStatus('failed', `${message} Your moves are kept: restart the engine to go on from this position.`);
  }

  setStatus(status, message) {
    this.status = status;
    this.message = message;
    this.sendState();
  }

  startSearch(kind, chess, ply) {
    let resolve;
    const done = new Promise((r) => { resolve = r; });
    this.search = { kind, chess, ply, resolve, done, cancelled: false, stopping: false, lastScore: null, watchdog: null };
  }

  endSearch() {
    const s = this.search;
    if (!s) return null;
    this.search = null;
    clearTimeout(s.watchdog);
    s.resolve();
    return s;
  }

  // Stops the running search, if any, and waits for its bestmove. A search
  // that ended by itself (a mate found) is already gone, so no stray stop.
  async cancelSearch() {
    const s = this.search;
    if (!s) return;
    s.cancelled = true;
    if (!s.stopping) {
      s.stopping = true;
      this.engine.send('stop');
      const secs = this.opts.stopMs / 1000;
      s.watchdog = setTimeout(() => this.fault(`The engine did not answer "stop" within ${secs} s and was ended.`), this.opts.stopMs);
    }
    await s.done;
  }

  onInfo(engine, info) {
    const s = this.search;
    if (engine !== this.engine || !s || s.cancelled) return;
    const score = rules.whiteScore(info.score, s.chess.turn());
    s.lastScore = score;
    if (s.kind === 'analysis' && s.ply > 0) this.game.moves[s.ply - 1].eval = score;
    this.sendJson({ type: 'info', ply: s.ply, depth: info.depth, seldepth: info.seldepth, score,
      nodes: info.nodes, nps: info.nps, time: info.time, pv: rules.pvSan(s.chess, info.pv) });
  }

  onBestmove(engine, move) {
    if (engine !== this.engine) return;
    const s = this.endSearch();
    if (!s) return;
    if (s.cancelled) {
      this.setStatus('ready', '');
    } else if (s.kind === 'play') {
      this.enginePlayed(s, move);
    } else {
      this.analysisEnded(s, move);
    }
  }

  async checkIdle() {
    if (!this.engine || (this.search && this.search.kind === 'play')) return;
    if (Date.now() - this.lastActivity < this.opts.idleMs) return;
    await this.cancelSearch();
    const engine = this.engine;
    this.engine = null;
    if (engine) await engine.stopProcess();
    this.setStatus('off', `The engine was ended after ${Math.round(this.opts.idleMs / 1000)} s without activity on this page; `
      + 'it starts again when it is needed.');
  }

  async restart() {
    if (this.engine) throw new Refused('The engine is running.');
    await this.ensureEngine();
    if (this.mode === 'analysis') return this.analyse();
    if (this.mode === 'play' && !this.game.result) return this.resumePlay();
    return undefined;
  }

  async close() {
    clearInterval(this.idleTimer);
    this.pauseClocks();
    const engine = this.engine;
    this.engine = null;
    this.endSearch();
    if (engine) await engine.stopProcess();
  }

  // --- playing -------------------------------------------------------------

  async newGame({ color, base, inc, fen }) {
    if (color !== 'w' && color !== 'b') throw new Refused('Choose White or Black.');
    const baseMs = seconds(base, 1, 10800, 'The base time');
    const incMs = seconds(inc, 0, 600, 'The increment');
    const start = fen ? rules.setUpFen(fen) : { fen: null, cleared: false };
    await this.cancelSearch();
    this.pauseClocks();
    const players = color === 'w' ? { w: 'You', b: 'Obrix' } : { w: 'Obrix', b: 'You' };
    this.game = { startFen: start.fen, cleared: start.cleared, moves: [], result: null, reason: null, players };
    this.play = { user: color, baseMs, incMs, clocks: { w: baseMs, b: baseMs }, turnStart: null, timer: null };
    this.mode = 'play';
    this.view = 0;
    this.analysisEnd = null;
    const engine = await this.ensureEngine();
    engine.send('ucinewgame');
    engine.send('isready');
    await engine.waitFor((l) => l === 'readyok', this.opts.startupMs, 'readyok');
    return this.resumePlay();
  }

  resumePlay() {
    if (this.position().turn() === this.play.user) return this.startClock();
    return this.engineMove();
  }

  startClock() {
    const p = this.play;
    const side = this.position().turn();
    p.turnStart = Date.now();
    clearTimeout(p.timer);
    p.timer = setTimeout(() => this.enqueue(() => this.flag(side)), p.clocks[side] + 1);
    this.sendState();
  }

  // Charges the side to move for the time it has used so far.
  chargeClock(side) {
    const p = this.play;
    clearTimeout(p.timer);
    if (p.turnStart !== null) p.clocks[side] -= Date.now() - p.turnStart;
    p.turnStart = null;
    return p.clocks[side] >= 0;
  }

  pauseClocks() {
    const p = this.play;
    if (!p || p.turnStart === null) return;
    const side = this.position().turn();
    // An aborted search costs the engine nothing; the user's thinking counts.
    if (side === p.user) this.chargeClock(side);
    else { clearTimeout(p.timer); p.turnStart = null; }
    p.clocks[side] = Math.max(0, p.clocks[side]);
  }

  async engineMove() {
    const engine = await this.ensureEngine();
    const chess = this.position();
    engine.position(this.game.startFen, this.game.moves.map((m) => m.uci));
    this.startSearch('play', chess, this.game.moves.length);
    engine.go(this.play.clocks.w, this.play.clocks.b, this.play.incMs);
    this.status = 'thinking';
    this.message = '';
    this.startClock();
  }

  enginePlayed(s, move) {
    const side = s.chess.turn();
    if (!this.chargeClock(side)) return this.finish(rules.flagFall(s.chess, side));
    let played;
    try {
      played = rules.legalMove(s.chess, move);
    } catch {
      return this.fault(`The engine answered "bestmove ${move || '0000'}", which is not a legal move here.`);
    }
    this.record(played, side, s.lastScore);
    this.status = 'ready';
    return this.afterMove();
  }

  record(played, side, score) {
    const p = this.play;
    p.clocks[side] += p.incMs;
    const move = { uci: played.lan, san: played.san, clock: p.clocks[side], clocks: { ...p.clocks } };
    if (score) move.eval = score;
    this.game.moves.push(move);
  }

  afterMove() {
    const chess = this.position();
    const end = rules.outcome(chess);
    if (end) return this.finish(end);
    if (chess.turn() === this.play.user) return this.startClock();
    // Queued, not awaited: a task waiting on the queue it runs in never ends.
    this.enqueue(() => this.engineMove());
    return undefined;
  }

  async userMove(uci) {
    const p = this.play;
    if (this.mode !== 'play') throw new Refused('Start a game or open the analysis first.');
    if (this.game.result) throw new Refused('The game is over.');
    if (this.status === 'failed') throw new Refused('Restart the engine first.');
    const chess = this.position();
    if (chess.turn() !== p.user) throw new Refused('Wait for the engine\'s move.');
    const played = rules.legalMove(chess, uci);
    if (!this.chargeClock(p.user)) return this.finish(rules.flagFall(chess, p.user));
    this.record(played, p.user, null);
    return this.afterMove();
  }

  flag(side) {
    const p = this.play;
    if (this.mode !== 'play' || this.game.result || p.turnStart === null || this.position().turn() !== side) return;
    p.clocks[side] = 0;
    p.turnStart = null;
    this.finish(rules.flagFall(this.position(), side));
  }

  finish(end) {
    this.pauseClocks();
    this.game.result = end.result;
    this.game.reason = end.reason;
    if (this.search) this.cancelSearch().catch(() => {});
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
    const turnAt = (n) => (n % 2 === 0 ? first : other(first));
    const lastUserPly = () => {
      let n = moves.length;
      while (n > 0 && turnAt(n - 1) !== p.user) n--;
      return n;
    };
    if (lastUserPly() === 0) throw new Refused('You have no move to take back.');
    await this.cancelSearch();
    this.pauseClocks();
    const keep = lastUserPly() - 1;
    moves.length = keep;
    p.clocks = keep > 0 ? { ...moves[keep - 1].clocks } : { w: p.baseMs, b: p.baseMs };
    this.game.result = null;
    this.game.reason = null;
    if (this.status !== 'failed') this.startClock();
    else this.sendState();
  }

  // --- analysis ------------------------------------------------------------

  async enterAnalysis() {
    await this.cancelSearch();
    this.pauseClocks();
    if (this.mode === 'play' && !this.game.result) {
      this.game.result = '*';
      this.game.reason = 'game left for analysis';
    }
    this.mode = 'analysis';
    this.view = this.game.moves.length;
    return this.analyse();
  }

  async analyse() {
    await this.cancelSearch();
    this.analysisEnd = null;
    if (this.status === 'failed') return this.sendState(); // waits for a restart
    const chess = this.position(this.view);
    if (this.mode !== 'analysis' || !this.analysisOn || rules.outcome(chess)) {
      if (this.engine) this.status = 'ready';
      return this.sendState();
    }
    const engine = await this.ensureEngine();
    engine.position(this.game.startFen, this.game.moves.slice(0, this.view).map((m) => m.uci));
    this.startSearch('analysis', chess, this.view);
    engine.send('go infinite');
    return this.setStatus('analysing', '');
  }

  // The engine ended its analysis by itself: it found a mate (or reached its
  // deepest iteration). The result stays on the page; nothing is sent.
  analysisEnded(s, move) {
    const best = move ? rules.pvSan(s.chess, [move])[0] : null;
    this.analysisEnd = { ply: s.ply, best, score: s.lastScore };
    const mate = s.lastScore && s.lastScore.mate !== undefined ? `found mate (${s.lastScore.mate > 0 ? 'White' : 'Black'} mates in ${Math.abs(s.lastScore.mate)})` : 'reached its full depth';
    this.setStatus('ready', `The engine ${mate} and ended its analysis by itself; best move ${best || 'none'}.`);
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
    const stopped = this.cancelSearch();
    const moves = this.game.moves;
    if (!moves[this.view] || moves[this.view].uci !== played.lan) {
      moves.length = this.view;
      moves.push({ uci: played.lan, san: played.san });
      this.game.result = null;
      this.game.reason = null;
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
    const imported = (() => {
      try { return rules.importText(text); } catch (err) { throw new Refused(err.message); }
    })();
    await this.cancelSearch();
    this.pauseClocks();
    this.game = { startFen: imported.fen, cleared: imported.cleared, moves: imported.moves, result: null, reason: null,
      players: { w: '?', b: '?' } };
    this.play = null;
    this.mode = 'analysis';
    this.view = imported.moves.length;
    if (this.status === 'failed') this.status = 'off'; // a new position starts a new engine
    return this.analyse();
  }

  exportPgn() {
    const headers = { Event: 'Obrix web board', Site: 'localhost', Date: new Date().toISOString().slice(0, 10).replaceAll('-', '.'),
      White: this.game.players.w, Black: this.game.players.b };
    if (this.play) headers.TimeControl = `${this.play.baseMs / 1000}+${this.play.incMs / 1000}`;
    if (this.game.reason) headers.Termination = this.game.reason;
    this.sendJson({ type: 'pgn', pgn: rules.toPgn(this.game, headers) });
  }

  sendState() {
    const p = this.play;
    let play = null;
    if (p) {
      const clocks = { ...p.clocks };
      const running = p.turnStart !== null ? this.position().turn() : null;
      if (running) clocks[running] -= Date.now() - p.turnStart;
      play = { user: p.user, base: p.baseMs, inc: p.incMs, clocks, running };
    }
    const plies = this.mode === 'analysis' ? this.view : this.game.moves.length;
    this.sendJson({
      type: 'state', mode: this.mode, startFen: this.game.startFen, cleared: this.game.cleared,
      moves: this.game.moves.map(({ san, uci, clock, eval: e }) => ({ san, uci, clock, eval: e })),
      view: plies, fen: this.position(plies).fen(), result: this.game.result, reason: this.game.reason,
      play, engine: { status: this.status, message: this.message }, analysisOn: this.analysisOn, analysisEnd: this.analysisEnd,
    });
  }
}

module.exports = { Session, EnginePool, Refused };
