// The engine process behind one page: started when it is needed, one search
// at a time, ended when it fails, idles or the page goes. Its status is what
// the page shows about the engine.
'use strict';

const { EventEmitter } = require('events');
const { Engine } = require('./engine');
const { CLASSIC } = require('./engine-profile');
const rules = require('./rules');
const { Refused } = require('./refused');

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// Counts the engine processes of all pages against the cap, and keeps the
// pages that wait for one in a queue: an engine given back goes straight to
// the first in the queue (its slot is reserved for it), and the others are
// told their new place.
class EnginePool {
  constructor(max) { this.max = max; this.count = 0; this.queue = []; }
  take() { if (this.count >= this.max) return false; this.count++; return true; }
  give() {
    const next = this.queue.shift();
    if (!next) { this.count--; return; }
    next.granted();
    this.moved();
  }
  // The place in the queue of `ticket` (1 is next), queued if it was not.
  wait(ticket) {
    if (!this.queue.includes(ticket)) this.queue.push(ticket);
    return this.place(ticket);
  }
  place(ticket) { return this.queue.indexOf(ticket) + 1; }
  forget(ticket) {
    const before = this.queue.length;
    this.queue = this.queue.filter((t) => t !== ticket);
    if (this.queue.length !== before) this.moved();
  }
  moved() { for (const t of this.queue) t.moved(); }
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
    this.opts = opts; // enginePath, startupMs, stopMs, hangMs, profile, threads, hash, log (optional)
    this.engine = null;
    this.status = 'off';
    this.message = '';
    this.search = null;
    this.reserved = false; // an engine given back to this page from the queue
    this.ticket = {
      granted: () => { this.reserved = true; this.emit('free'); },
      moved: () => { if (this.waiting) this.setStatus('waiting', this.queueMessage()); },
    };
  }

  // What the engine can do: its own answer once it runs, else what the
  // server read from the same binary at start-up.
  get profile() { return (this.engine && this.engine.profile) || this.opts.profile || CLASSIC; }

  // The place in the queue for a free engine, or null when not waiting.
  get queuePlace() { return this.pool.place(this.ticket) || null; }

  queueMessage() {
    const n = this.pool.place(this.ticket);
    return `All ${plural(this.pool.max, 'engine', 'engines')} of the server are in use: this page is number ${n} `
      + 'in the queue and goes on by itself as soon as one is free. Nothing runs meanwhile, the clocks included.';
  }

  // A reserved engine that was not needed after all goes to the next page.
  unreserve() {
    if (!this.reserved || this.engine) return;
    this.reserved = false;
    this.pool.give();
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
  // taken the request waits in the queue (status 'waiting', and 'free'
  // once an engine is reserved for this page).
  async ensure() {
    if (this.engine) return this.engine;
    if (this.reserved) this.reserved = false;
    else if (!this.pool.take()) {
      this.pool.wait(this.ticket);
      this.setStatus('waiting', this.queueMessage());
      throw new Waiting(this.message);
    }
    this.pool.forget(this.ticket);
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
      await this.setUp(engine);
    } catch (err) {
      if (this.engine === engine) this.fault(`The engine did not start: ${err.message}.`);
      throw new Refused(this.message);
    }
    this.setStatus('ready');
    return engine;
  }

  // The server's hash, for an engine that announces one.
  async setUp(engine) {
    if (!this.opts.hash || !engine.setSpin('Hash', this.opts.hash)) return;
    engine.send('isready'); // a new table is allocated before this answer
    await engine.waitFor((l) => l === 'readyok', this.opts.startupMs, 'readyok');
  }

  // The server's threads serve the analysis, the review and the lessons;
  // a game is played on one thread, as the engine's levels were measured.
  threadsFor(engine, kind) {
    engine.setSpin('Threads', kind === 'play' ? 1 : this.opts.threads || 1);
  }

  // What the page may ask of the engine, from its profile.
  get options() {
    const p = this.profile;
    return { multipv: p.multiPv > 1, threads: p.threads > 1, hash: p.hash !== null, searchmoves: p.go.includes('searchmoves') };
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
  // is that position, `ply` its number in the game. `go` is 'infinite',
  // { depth, searchmove (optional) } or the clocks { w, b, inc } in
  // milliseconds; `level` the UCI_Elo the engine plays at (a game against
  // it only: analysis and review always search at full strength), null for
  // full strength; `lines` the number of lines for an engine with MultiPV.
  async start(kind, chess, ply, startFen, moves, go, { level = null, lines = 1 } = {}) {
    const engine = await this.ensure();
    if (engine.profile.levels.length) {
      engine.setOption('UCI_LimitStrength', kind === 'play' && level ? 'true' : 'false');
      if (kind === 'play' && level) engine.setOption('UCI_Elo', String(level));
    }
    engine.setSpin('MultiPV', lines);
    this.threadsFor(engine, kind);
    engine.position(startFen, moves);
    let resolve;
    const done = new Promise((r) => { resolve = r; });
    const s = { kind, chess, ply, resolve, done, cancelled: false, stopping: false, lastScore: null, lastPv: [], best: null, watchdog: null, ping: null };
    this.search = s;
    if (go === 'infinite') engine.send('go infinite');
    else if (go.depth) engine.send(`go depth ${go.depth}${go.searchmove ? ` searchmoves ${go.searchmove}` : ''}`);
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
    // The search's score and line are its best line's; the others are
    // only reported.
    if (info.multipv === 1) {
      s.lastScore = rules.whiteScore(info.score, s.chess.turn());
      s.lastPv = info.pv;
    }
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
    this.pool.forget(this.ticket);
    this.unreserve();
    const engine = this.engine;
    this.engine = null;
    this.endSearch();
    if (engine) await engine.stopProcess();
    if (status) this.setStatus(status, message);
  }
}

// The profile of the engine at `enginePath`, from a handshake of its own
// at start-up (so that a FEN is set up right before any engine runs); the
// classic profile, with the reason, when it does not answer.
async function probe(enginePath, startupMs) {
  const engine = new Engine(enginePath, { startupMs });
  try {
    await engine.start();
    return { profile: engine.profile };
  } catch (err) {
    return { profile: CLASSIC, error: err.message };
  } finally {
    engine.kill();
  }
}

module.exports = { EngineDriver, EnginePool, Waiting, plural, probe };
