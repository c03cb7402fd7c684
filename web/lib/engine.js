// One engine process behind a page. Every line written here must match one
// of the shapes its profile allows (the classic dialect reads fixed token
// positions and ends on a line it cannot read); anything else is a bug in
// the caller and throws before it can reach the process.
'use strict';

const { spawn } = require('child_process');
const { EventEmitter } = require('events');
const readline = require('readline');
const { CLASSIC, parseOption, profileOf } = require('./engine-profile');

const INT32_MAX = 2147483647;

// Parses "info depth D seldepth S multipv K score cp V|mate N ... nodes N
// nps R pv ..." (K is 1 when the engine gives no multipv). Lines without a
// score (hashfull, currmove, strings) give null.
function parseInfo(line) {
  const t = line.split(' ');
  const at = t.indexOf('score');
  if (t[0] !== 'info' || at < 0) return null;
  const field = (name) => {
    const i = t.indexOf(name);
    return i >= 0 && i + 1 < t.length ? Number(t[i + 1]) : null;
  };
  const kind = t[at + 1];
  const value = Number(t[at + 2]);
  if ((kind !== 'cp' && kind !== 'mate') || !Number.isFinite(value)) return null;
  const pvAt = t.indexOf('pv');
  return {
    depth: field('depth'),
    multipv: field('multipv') || 1,
    seldepth: field('seldepth'),
    score: kind === 'cp' ? { cp: value } : { mate: value },
    time: field('time'),
    nodes: field('nodes'),
    nps: field('nps'),
    pv: pvAt >= 0 ? t.slice(pvAt + 1).filter((m) => m !== '') : [],
  };
}

class Engine extends EventEmitter {
  constructor(command, { startupMs = 10000 } = {}) {
    super();
    this.command = command;
    this.startupMs = startupMs;
    this.proc = null;
    this.alive = false;
    this.lastLines = [];
    this.waiters = [];
    this.name = null; // from its "id name" line
    this.profile = CLASSIC; // what it can do, once it has answered "uci"
    this.options = new Map(); // the options its "uci" answer announces, by name
    this.settings = new Map(); // the options set, by name
  }

  // Starts the process and completes the uci/isready handshake.
  async start() {
    const proc = spawn(this.command, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.proc = proc;
    this.alive = true;
    proc.stdin.on('error', () => {}); // a dead engine shows up as 'exit'
    proc.stderr.on('data', () => {});
    readline.createInterface({ input: proc.stdout }).on('line', (line) => this.onLine(line));
    proc.on('error', (err) => {
      this.onExit(null, null, err.message);
      if (proc.pid === undefined) this.emit('gone'); // never started: no 'exit' follows
    });
    proc.on('exit', (code, signal) => { this.onExit(code, signal); this.emit('gone'); });
    this.send('uci');
    const options = this.options;
    const named = (line) => {
      if (line.startsWith('id name ')) this.name = line.slice(8).trim().slice(0, 100) || null;
      const o = parseOption(line);
      if (o) options.set(o.name, o);
    };
    this.on('line', named);
    try { await this.waitFor((l) => l === 'uciok', this.startupMs, 'uciok'); } finally { this.off('line', named); }
    this.profile = profileOf(this.name, options);
    for (const o of options.values()) if (o.default !== undefined) this.settings.set(o.name, String(o.default));
    this.send('isready');
    await this.waitFor((l) => l === 'readyok', this.startupMs, 'readyok');
  }

  onLine(line) {
    this.emit('line', line);
    this.lastLines.push(line);
    if (this.lastLines.length > 5) this.lastLines.shift();
    this.waiters = this.waiters.filter((w) => !w.test(line) || (w.resolve(line), false));
    if (line.startsWith('bestmove')) {
      const move = line.split(' ')[1];
      this.emit('bestmove', move === '0000' ? null : move);
    } else {
      const info = parseInfo(line);
      if (info) this.emit('info', info);
    }
  }

  onExit(code, signal, error) {
    if (!this.alive) return;
    this.alive = false;
    const last = this.lastLines.length ? this.lastLines[this.lastLines.length - 1] : '';
    for (const w of this.waiters) w.reject(new Error(`the engine exited before ${w.what}`));
    this.waiters = [];
    this.emit('exit', { code, signal, error, last });
  }

  waitFor(test, ms, what) {
    return new Promise((resolve, reject) => {
      const w = { test, what, resolve: null, reject: null };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((x) => x !== w);
        reject(new Error(`no ${what} from the engine within ${ms} ms`));
      }, ms);
      w.resolve = (v) => { clearTimeout(timer); resolve(v); };
      w.reject = (e) => { clearTimeout(timer); reject(e); };
      this.waiters.push(w);
    });
  }

  send(line) {
    if (!this.profile.shapes.test(line)) throw new Error(`refusing to write an unchecked line to the engine: ${line}`);
    if (!this.alive) return;
    this.emit('sent', line);
    this.proc.stdin.write(`${line}\n`);
  }

  position(startFen, moves) {
    const base = startFen ? `position fen ${startFen}` : 'position startpos';
    this.send(moves.length ? `${base} moves ${moves.join(' ')}` : base);
  }

  // Sets a spin option the engine announced, held within its range (and
  // only when it changes); one it did not announce is left alone, since the
  // classic edition announces none and ends on a line it cannot read. True
  // when the engine has the option.
  setSpin(name, value) {
    const o = this.options.get(name);
    if (!o || o.type !== 'spin') return false;
    this.setOption(name, String(Math.max(o.min ?? value, Math.min(o.max ?? value, value))));
    return true;
  }

  // Clock values in milliseconds, clamped to the engine's 32-bit range; a
  // time of 0 is sent as 1 so the engine always has a clock to read.
  go(wtime, btime, inc) {
    const ms = (v, min) => Math.min(INT32_MAX, Math.max(min, Math.round(v)));
    const i = ms(inc, 0);
    this.send(`go wtime ${ms(wtime, 1)} btime ${ms(btime, 1)} winc ${i} binc ${i}`);
  }

  // Sets an option the profile has, unless it has that value already.
  setOption(name, value) {
    if (this.settings.get(name) === value) return;
    this.send(`setoption name ${name} value ${value}`);
    this.settings.set(name, value);
  }

  // Asks the engine to quit and kills it when it lingers; resolves once the
  // process is gone.
  stopProcess(graceMs = 1000) {
    const proc = this.proc;
    if (!proc || proc.exitCode !== null || proc.signalCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(() => proc.kill('SIGKILL'), graceMs);
      proc.once('exit', () => { clearTimeout(timer); resolve(); });
      this.alive = false; // a requested end is not a fault
      try { proc.stdin.write('quit\n'); } catch { /* already closed */ }
      proc.stdin.end();
    });
  }

  kill() {
    this.alive = false;
    if (this.proc && this.proc.exitCode === null && this.proc.signalCode === null) this.proc.kill('SIGKILL');
  }
}

module.exports = { Engine, parseInfo };
