// The engine process behind one page: started when it is needed, one search
// at a time, ended when it fails, idles or the page goes. Its status is what
// the page shows about the engine.
'use strict';

const { EventEmitter } = require('events');
const { Engine } = require('./engine');
const rules = require('./rules');
const { Refused } = require('./refused');

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// Counts the engine processes of all pages against the cap. The pages that
// wait for a free engine are all called when one is given back: the first
// to ask takes it, the others wait again.
class EnginePool {
  constructor(max) { this.max = max; this.count = 0; this.waiting = []; }
  take() { if (this.count >= this.max) return false; this.count++; return true; }
  give() {
    this.count--;
    for (const next of this.waiting.splice(0)) next();
  }
  wait(fn) { if (!this.waiting.includes(fn)) this.waiting.push(fn); }
  forget(fn) { this.waiting = this.waiting.filter((w) => w !== fn); }
}

// No engine is free: the request waits for one, which the page is shown.
class Waiting extends Refused {}

// Events: 'info' (search, info) for each report of the running search,
// 'bestmove' (search, move) when a search that was not cancelled ends,
// 'fault' () once the engine has failed or hung, 'change' () on a new
// status, 'free' () when an engine it waited for can be had.
class EngineDriver extends EventEmitter {
  constructor(pool, opts) {
    super();
    this.pool = pool;
    this.opts = opts; // enginePath, startupMs, stopMs, hangMs, log (optional)
    this.engine = null;
    this.status = 'off';
    this.message = '';
    this.search = null;
    this.onFree = () => this.emit('free');
  }

  setStatus(status, message = '') {
    this.status = status;
    this.message = message;
    this.emit('change');
  }

  // Failed or hung: the engine waits for the page's restart.
  get failed() { return this.status === 'failed' || this.status === 'hung'; }

  get waiting() { return this.status === 'waiting'; }

  // The running engine, started when there is none. When every engine is
  // taken, `wait` makes the request wait for one (status 'waiting', and
  // 'free' once one is given back); otherwise it is refused.
  async ensure({ wait = true } = {}) {
    if (this.engine) return this.engine;
    if (!this.pool.take()) {
      const limit = `The server already runs ${plural(this.pool.max, 'engine', 'engines')}, its limit`;
      if (!wait) {
        this.setStatus(this.failed ? this.status : 'off', `${limit}: close another page of the board `
          + '(or start the server with a higher --max-engines) and try again.');
        throw new Refused(this.message);
      }
      this.pool.wait(this.onFree);
      this.setStatus('waiting', `${limit}: waiting for another page to free one. Nothing runs meanwhile, the clocks included.`);
      throw new Waiting(this.message);
    }
    this.pool.forget(this.onFree);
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
    const s = { kind, chess, ply, resolve, done, cancelled: false, stopping: false, lastScore: null, lastPv: [], best: null, watchdog: null, ping: null };
    this.search = s;
    if (go === 'infinite') engine.send('go infinite');
    else engine.go(go.w, go.b, go.inc);
    this.watch(engine, s);
    this.status = kind === 'play' ? 'thinking' : 'analysing';
    this.message = '';
    return this.search;
  }

  // The engine answers "isready" while it searches, so a search that goes
  // quiet is a hang, found in seconds rather than when its clock runs out.
  watch(engine, s) {
    const hangMs = this.opts.hangMs;
    let asked = null;
    const answered = (line) => { if (line === 'readyok') asked = null; };
    engine.on('line', answered);
    const timer = setInterval(() => {
      if (this.search !== s) return;
      if (asked === null) {
        asked = Date.now();
        engine.send('isready');
      } else if (Date.now() - asked > hangMs) {
        this.fault(`The engine did not answer "isready" within ${hangMs / 1000} s while it searched and was ended.`, 'hung');
      }
    }, Math.max(100, Math.floor(hangMs / 3)));
    s.ping = () => { clearInterval(timer); engine.off('line', answered); };
  }

  endSearch() {
    const s = this.search;
    if (!s) return null;
    this.search = null;
    clearTimeout(s.watchdog);
    s.ping();
    s.resolve();
    return s;
  }

  // Stops the running search, if any, and waits for its bestmove. A search
  // that ended by itself (a mate found) is already gone, so no stray stop.
  // A cancelled search reports nothing more; one that is only ended keeps
  // its last reports (the engine's summary after "stop" among them).
  async cancel({ keep = false } = {}) {
    const s = this.search;
    if (!s) return;
    if (!keep) s.cancelled = true;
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
    s.best = move;
    if (s.cancelled) this.setStatus('ready');
    else this.emit('bestmove', s, move);
  }

  // Ends the process (idle, or the page is gone); it starts again when it
  // is needed.
  async end(status = 'off', message = '') {
    this.pool.forget(this.onFree);
    const engine = this.engine;
    this.engine = null;
    this.endSearch();
    if (engine) await engine.stopProcess();
    if (status) this.setStatus(status, message);
  }
}

module.exports = { EngineDriver, EnginePool, Waiting, plural };
