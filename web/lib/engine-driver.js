// The engine process behind one page: started when it is needed, one search
// at a time, ended when it fails, idles or the page goes. Its status is what
// the page shows about the engine.
'use strict';

const { EventEmitter } = require('events');
const { Engine } = require('./engine');
const rules = require('./rules');
const { Refused } = require('./refused');

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// Counts the engine processes of all pages against the cap.
class EnginePool {
  constructor(max) { this.max = max; this.count = 0; }
  take() { if (this.count >= this.max) return false; this.count++; return true; }
  give() { this.count--; }
}

// Events: 'info' (search, info) for each report of the running search,
// 'bestmove' (search, move) when a search that was not cancelled ends,
// 'fault' () once the engine has failed, 'change' () on a new status.
class EngineDriver extends EventEmitter {
  constructor(pool, opts) {
    super();
    this.pool = pool;
    this.opts = opts; // enginePath, startupMs, stopMs, log (optional)
    this.engine = null;
    this.status = 'off';
    this.message = '';
    this.search = null;
  }

  setStatus(status, message = '') {
    this.status = status;
    this.message = message;
    this.emit('change');
  }

  get failed() { return this.status === 'failed'; }

  async ensure() {
    if (this.engine) return this.engine;
    if (!this.pool.take()) {
      this.setStatus('off', `The server already runs ${plural(this.pool.max, 'engine', 'engines')}, its limit: close another page `
        + 'of the board (or start the server with a higher --max-engines) and try again.');
      throw new Refused(this.message);
    }
    const engine = new Engine(this.opts.enginePath, { startupMs: this.opts.startupMs });
    this.engine = engine;
    engine.on('gone', () => this.pool.give());
    engine.on('exit', (info) => this.exited(engine, info));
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
    this.setStatus('ready');
    return engine;
  }

  // A new game: the engine forgets what it learnt about the last one.
  async newGame() {
    const engine = await this.ensure();
    engine.send('ucinewgame');
    engine.send('isready');
    await engine.waitFor((l) => l === 'readyok', this.opts.startupMs, 'readyok');
  }

  exited(engine, { code, signal, error, last }) {
    if (engine !== this.engine) return;
    const how = error || (signal ? `killed by signal ${signal}` : `exit code ${code}`);
    this.fault(`The engine stopped (${how})${last ? `; its last line was "${last}"` : ''}.`);
  }

  // The engine died, hung or misbehaved: it is ended and waits for a
  // restart from the same position.
  fault(message, status = 'failed') {
    const engine = this.engine;
    this.engine = null;
    if (engine) engine.kill();
    this.endSearch();
    this.status = status;
    this.message = `${message} Your moves are kept: restart the engine to go on from this position.`;
    this.emit('fault');
    this.emit('change');
  }

  // Starts a search of the position after `moves` from `startFen`; `chess`
  // is that position, `ply` its number in the game. `go` is 'infinite' or
  // the clocks { w, b, inc } in milliseconds.
  async start(kind, chess, ply, startFen, moves, go) {
    const engine = await this.ensure();
    engine.position(startFen, moves);
    let resolve;
    const done = new Promise((r) => { resolve = r; });
    this.search = { kind, chess, ply, resolve, done, cancelled: false, stopping: false, lastScore: null, lastPv: [], watchdog: null };
    if (go === 'infinite') engine.send('go infinite');
    else engine.go(go.w, go.b, go.inc);
    this.status = kind === 'play' ? 'thinking' : 'analysing';
    this.message = '';
    return this.search;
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
  async cancel() {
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
    s.lastScore = rules.whiteScore(info.score, s.chess.turn());
    s.lastPv = info.pv;
    this.emit('info', s, info);
  }

  onBestmove(engine, move) {
    if (engine !== this.engine) return;
    const s = this.endSearch();
    if (!s) return;
    if (s.cancelled) this.setStatus('ready');
    else this.emit('bestmove', s, move);
  }

  // Ends the process (idle, or the page is gone); it starts again when it
  // is needed.
  async end(status = 'off', message = '') {
    const engine = this.engine;
    this.engine = null;
    this.endSearch();
    if (engine) await engine.stopProcess();
    if (status) this.setStatus(status, message);
  }
}

module.exports = { EngineDriver, EnginePool, plural };
