#!/usr/bin/env node
// Plays games between two UCI engines under a clock. Every move an engine
// sends is checked by chess.js, which also decides when a game is over, so
// the engines are judged by rules code that is not their own.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const { performance } = require('perf_hooks');
const { Chess } = require('chess.js');

const HERE = __dirname;

const USAGE = `Usage: node match.js --engine1 CMD --engine2 CMD [options]

Engines
  --engine1 CMD, --engine2 CMD   shell command that starts each engine
  --name1 N, --name2 N           names for the PGN and the table
                                 (default: the engine's "id name")
  --option1 NAME=VALUE           setoption for engine 1 (repeatable)
  --option2 NAME=VALUE           setoption for engine 2 (repeatable)
  --option NAME=VALUE            setoption for both engines (repeatable)
Match
  --games N                      number of games (default: two per opening)
  --openings FILE                opening list (default: openings.txt here)
  --first-opening K              start at opening K, counted from 1 (default 1)
  --tc BASE+INC                  clock in seconds, e.g. 10+0.1 (default 10+0.1)
  --movetime MS                  no clock: each search is "go movetime MS";
                                 an answer later than MS plus the margin
                                 loses on time
  --margin MS                    overstep allowed before a flag (default 100)
  --timeout-extra MS             a search with no answer after its remaining
                                 time plus this is lost (default 5000)
  --startup-timeout MS           wait for "uciok"/"readyok" (default 10000)
  --concurrency K                games played at once (default 1)
Output
  --pgn FILE                     PGN of every game (default results/DATE.pgn)
  --log FILE                     full UCI log (default results/DATE.log)
  --json FILE                    summary as JSON
  --quiet                        no progress line per game on stderr
  --allow-faults                 exit 0 even after illegal moves, crashes,
                                 time losses or unanswered searches
`;

class UsageError extends Error {}

function parseArgs(argv) {
  const o = {
    engines: [
      { cmd: null, name: null, options: [] },
      { cmd: null, name: null, options: [] },
    ],
    games: null,
    openings: path.join(HERE, 'openings.txt'),
    firstOpening: 1,
    baseMs: 10000,
    incMs: 100,
    tc: '10+0.1',
    movetimeMs: null,
    marginMs: 100,
    timeoutExtraMs: 5000,
    startupTimeoutMs: 10000,
    concurrency: 1,
    pgn: null,
    log: null,
    json: null,
    quiet: false,
    allowFaults: false,
  };
  const both = [];
  let tcGiven = false;
  const num = (flag, v, min) => {
    const n = Number(v);
    if (v === undefined || !Number.isFinite(n) || n < min) {
      throw new UsageError(`${flag} needs a number of at least ${min}`);
    }
    return n;
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => {
      if (i + 1 >= argv.length) throw new UsageError(`${a} needs a value`);
      return argv[++i];
    };
    switch (a) {
      case '--engine1': o.engines[0].cmd = val(); break;
      case '--engine2': o.engines[1].cmd = val(); break;
      case '--name1': o.engines[0].name = val(); break;
      case '--name2': o.engines[1].name = val(); break;
      case '--option1': o.engines[0].options.push(parseOption(val())); break;
      case '--option2': o.engines[1].options.push(parseOption(val())); break;
      case '--option': both.push(parseOption(val())); break;
      case '--games': o.games = Math.floor(num(a, val(), 1)); break;
      case '--openings': o.openings = val(); break;
      case '--first-opening': o.firstOpening = Math.floor(num(a, val(), 1)); break;
      case '--tc': {
        o.tc = val();
        const m = /^(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(o.tc);
        if (!m) throw new UsageError('--tc takes BASE+INC in seconds, e.g. 10+0.1');
        o.baseMs = Math.round(Number(m[1]) * 1000);
        o.incMs = Math.round(Number(m[2] || 0) * 1000);
        if (o.baseMs <= 0) throw new UsageError('--tc needs a base time above 0');
        tcGiven = true;
        break;
      }
      case '--movetime': o.movetimeMs = Math.round(num(a, val(), 1)); break;
      case '--margin': o.marginMs = num(a, val(), 0); break;
      case '--timeout-extra': o.timeoutExtraMs = num(a, val(), 0); break;
      case '--startup-timeout': o.startupTimeoutMs = num(a, val(), 1); break;
      case '--concurrency': o.concurrency = Math.floor(num(a, val(), 1)); break;
      case '--pgn': o.pgn = val(); break;
      case '--log': o.log = val(); break;
      case '--json': o.json = val(); break;
      case '--quiet': o.quiet = true; break;
      case '--allow-faults': o.allowFaults = true; break;
      case '-h': case '--help': throw new UsageError('');
      default: throw new UsageError(`unknown argument: ${a}`);
    }
  }
  for (const e of o.engines) {
    e.options = [...both, ...e.options];
  }
  if (!o.engines[0].cmd || !o.engines[1].cmd) {
    throw new UsageError('both --engine1 and --engine2 are needed');
  }
  if (o.movetimeMs !== null && tcGiven) throw new UsageError('--tc and --movetime exclude each other');
  return o;
}

function parseOption(text) {
  const eq = text.indexOf('=');
  if (eq < 0) return { name: text.trim(), value: null };
  return { name: text.slice(0, eq).trim(), value: text.slice(eq + 1).trim() };
}

function setoptionLine({ name, value }) {
  return value === null ? `setoption name ${name}` : `setoption name ${name} value ${value}`;
}

// Opening list: coordinate moves from the start position, "#" starts a
// comment (the rest of a line is the opening's name).
function loadOpenings(file) {
  const text = fs.readFileSync(file, 'utf8');
  const out = [];
  text.split('\n').forEach((raw, i) => {
    const hash = raw.indexOf('#');
    const body = (hash < 0 ? raw : raw.slice(0, hash)).trim();
    const name = hash < 0 ? '' : raw.slice(hash + 1).trim();
    if (!body) return;
    const moves = body.split(/\s+/);
    const chess = new Chess();
    for (const m of moves) {
      if (!playCoordinate(chess, m)) {
        throw new Error(`${file}:${i + 1}: illegal opening move ${m}`);
      }
    }
    if (judge(chess)) throw new Error(`${file}:${i + 1}: the opening ends the game`);
    out.push({ moves, name: name || moves.join(' '), line: i + 1 });
  });
  if (out.length === 0) throw new Error(`${file}: no openings`);
  return out;
}

// Plays a move given in coordinate form (e2e4, e7e8q) if, and only if, it is
// legal exactly as written: chess.js alone would accept "g1f3q" as g1f3 and
// is not asked to parse engine text at all.
function playCoordinate(chess, text) {
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(text || '');
  if (!m) return null;
  const [, from, to, promo] = m;
  const legal = chess.moves({ square: from, verbose: true }).find(
    (mv) => mv.from === from && mv.to === to && (mv.promotion || '') === promo);
  if (!legal) return null;
  return chess.move({ from, to, promotion: legal.promotion });
}

// Decides whether the game in `chess` is over by the rules. Returns null
// while play goes on.
function judge(chess) {
  if (chess.isCheckmate()) {
    return { result: chess.turn() === 'w' ? '0-1' : '1-0', termination: 'checkmate' };
  }
  if (chess.isStalemate()) return { result: '1/2-1/2', termination: 'stalemate' };
  if (chess.isInsufficientMaterial()) {
    return { result: '1/2-1/2', termination: 'insufficient material' };
  }
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', termination: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', termination: 'fifty-move rule' };
  return null;
}

// Elo difference from a score fraction; infinite at 0 and 1.
function eloFromScore(s) {
  if (s <= 0) return -Infinity;
  if (s >= 1) return Infinity;
  return -400 * Math.log10(1 / s - 1) + 0; // + 0 turns -0 into 0
}

function erf(x) {
  // Abramowitz and Stegun 7.1.26; plenty for a likelihood of superiority.
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const y = 1 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t
    - 0.284496736) * t + 0.254829592) * t * Math.exp(-x * x);
  return x >= 0 ? y : -y;
}

// Elo difference with a 95% interval from wins, draws and losses, using the
// spread of the per-game scores (a draw counts half).
function eloStats(w, d, l) {
  const n = w + d + l;
  if (n === 0) return null;
  const s = (w + d / 2) / n;
  const variance = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n;
  const se = Math.sqrt(variance / n);
  const lo = s - 1.959964 * se;
  const hi = s + 1.959964 * se;
  const los = w + l === 0 ? 0.5 : 0.5 * (1 + erf((w - l) / Math.sqrt(2 * (w + l))));
  return {
    games: n, score: s, elo: eloFromScore(s),
    low: eloFromScore(lo), high: eloFromScore(hi), los,
  };
}

function fmtElo(x) {
  if (x === Infinity) return '+inf';
  if (x === -Infinity) return '-inf';
  return (x >= 0 ? '+' : '') + x.toFixed(1);
}

// ---------------------------------------------------------------------------
// One engine process.

const ERROR_LINE = /\berror\b|\billegal\b/i;

class Engine {
  constructor(config, tag, logLine) {
    this.config = config;
    this.tag = tag;
    this.logLine = logLine;
    this.exited = null;
    this.waiter = null;
    this.errorLines = [];
    this.lastInfo = null;
    this.idName = null;
    this.exitListeners = [];
  }

  start() {
    // exec makes the engine itself our child, so a kill reaches it.
    this.proc = spawn('/bin/sh', ['-c', `exec ${this.config.cmd}`], {
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.proc.stdin.on('error', () => {});
    this.proc.on('error', (err) => this.onExit(null, null, err.message));
    this.proc.on('exit', (code, signal) => this.onExit(code, signal));
    readline.createInterface({ input: this.proc.stdout }).on('line', (l) => this.onLine(l));
    readline.createInterface({ input: this.proc.stderr }).on('line', (l) => {
      this.logLine(`${this.tag} ! ${l}`);
    });
  }

  onExit(code, signal, message) {
    if (this.exited) return;
    this.exited = { code, signal, message };
    this.logLine(`${this.tag} exited: ${this.exitText()}`);
    const w = this.waiter;
    this.waiter = null;
    if (w) {
      clearTimeout(w.timer);
      w.reject(Object.assign(new Error('exit'), { kind: 'exit' }));
    }
    for (const f of this.exitListeners) f();
  }

  exitText() {
    const e = this.exited;
    if (!e) return 'running';
    if (e.message) return e.message;
    return e.signal ? `killed by ${e.signal}` : `exit code ${e.code}`;
  }

  onLine(raw) {
    const at = performance.now();
    const line = raw.replace(/\r$/, '');
    this.logLine(`${this.tag} < ${line}`);
    if (line.startsWith('id name ')) this.idName = line.slice(8).trim();
    if (ERROR_LINE.test(line)) this.errorLines.push(line);
    if (line.startsWith('info ') && / score /.test(line)) this.lastInfo = line;
    const w = this.waiter;
    if (w && w.match(line)) {
      this.waiter = null;
      clearTimeout(w.timer);
      w.resolve({ line, at });
    }
  }

  send(line) {
    this.logLine(`${this.tag} > ${line}`);
    if (!this.exited) this.proc.stdin.write(`${line}\n`);
  }

  // Resolves with the first line that matches, rejects on exit or timeout.
  waitFor(match, timeoutMs) {
    if (this.exited) {
      return Promise.reject(Object.assign(new Error('exit'), { kind: 'exit' }));
    }
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiter = null;
        reject(Object.assign(new Error('timeout'), { kind: 'timeout' }));
      }, Math.max(0, timeoutMs));
      this.waiter = { match, resolve, reject, timer };
    });
  }

  async handshake(timeoutMs) {
    this.send('uci');
    await this.waitFor((l) => l === 'uciok', timeoutMs);
    for (const opt of this.config.options) this.send(setoptionLine(opt));
    this.send('isready');
    await this.waitFor((l) => l === 'readyok', timeoutMs);
  }

  async newGame(timeoutMs) {
    this.send('ucinewgame');
    this.send('isready');
    await this.waitFor((l) => l === 'readyok', timeoutMs);
  }

  kill() {
    if (!this.exited && this.proc) {
      this.logLine(`${this.tag} killed`);
      this.proc.kill('SIGKILL');
    }
  }

  // Asks the engine to quit; kills it if it is still there after a second.
  async quit() {
    if (this.exited || !this.proc) return;
    const gone = new Promise((r) => this.exitListeners.push(r));
    this.send('quit');
    const timer = setTimeout(() => this.kill(), 1000);
    await gone;
    clearTimeout(timer);
  }
}

// ---------------------------------------------------------------------------
// One game.

const FAULTS = ['illegal', 'crash', 'timeloss', 'noanswer'];
const FAULT_NAMES = {
  illegal: 'illegal move', crash: 'crash or exit', timeloss: 'loss on time', noanswer: 'no answer',
};

function moveComment(info, elapsedMs) {
  const parts = [];
  if (info) {
    const score = / score (cp|mate) (-?\d+)/.exec(info);
    const depth = / depth (\d+)/.exec(info);
    if (score) {
      const v = Number(score[2]);
      let s;
      if (score[1] === 'mate') s = `${v >= 0 ? '+' : '-'}M${Math.abs(v)}`;
      else s = `${v >= 0 ? '+' : ''}${(v / 100).toFixed(2)}`;
      parts.push(depth ? `${s}/${depth[1]}` : s);
    }
  }
  parts.push(`${(elapsedMs / 1000).toFixed(3)}s`);
  return parts.join(' ');
}

// PGN of a game from the start position; `final` is a comment after the
// last move saying how the game ended.
function pgnText(headers, sans, comments, final, result) {
  const clean = (c) => c.replace(/[{}]/g, '');
  const tags = headers.map(([k, v]) => `[${k} "${String(v).replace(/[\\"]/g, '\\$&')}"]`);
  const notes = comments.slice();
  const last = sans.length - 1;
  const tokens = [];
  if (last < 0) tokens.push(`{${clean(final)}}`);
  else notes[last] = notes[last] ? `${notes[last]}, ${final}` : final;
  sans.forEach((san, i) => {
    if (i % 2 === 0) tokens.push(`${i / 2 + 1}.`);
    tokens.push(san);
    if (notes[i]) tokens.push(`{${clean(notes[i])}}`);
  });
  tokens.push(result);
  const lines = [];
  let cur = '';
  for (const t of tokens) {
    // Comments may hold blanks; wrap between words, not inside tokens.
    for (const word of t.split(' ')) {
      if (cur && cur.length + 1 + word.length > 79) {
        lines.push(cur);
        cur = word;
      } else {
        cur = cur ? `${cur} ${word}` : word;
      }
    }
  }
  if (cur) lines.push(cur);
  return `${tags.join('\n')}\n\n${lines.join('\n')}`;
}

function onlyKingLeft(chess, colour) {
  return chess.board().flat().filter((p) => p && p.color === colour).length === 1;
}

// Plays game `g` (0-based). Engine 1 has White in even games; both games of
// a pair use the same opening.
async function playGame(ctx, g) {
  const { opts } = ctx;
  const opening = ctx.openings[(Math.floor(g / 2) + opts.firstOpening - 1) % ctx.openings.length];
  const white = g % 2 === 0 ? 0 : 1; // index of the engine with White
  const colourOf = (idx) => (idx === white ? 'White' : 'Black');
  const round = g + 1;
  const log = (text) => ctx.log(`g${round} ${text}`);
  const names = ctx.names;
  log(`start: ${names[white]} (White) vs ${names[1 - white]} (Black), opening ${opening.name}`);

  const engines = [0, 1].map((i) => new Engine(opts.engines[i], names[i], log));
  ctx.live.add(engines[0]);
  ctx.live.add(engines[1]);
  const chess = new Chess();
  const moves = [];
  const sans = [];
  const comments = [];
  const clocks = [opts.baseMs, opts.baseMs];
  const leastLeft = [Infinity, Infinity];
  const faults = [null, null];
  let outcome = null;

  // A fault by engine idx loses the game for it.
  const lose = (idx, kind, text) => {
    faults[idx] = kind;
    const result = colourOf(idx) === 'White' ? '0-1' : '1-0';
    outcome = { result, termination: text, pgnTermination: kind === 'timeloss' ? 'time forfeit'
      : kind === 'illegal' ? 'rules infraction' : 'abandoned' };
  };
  const failure = (idx, err, what) => {
    if (err.kind === 'exit') {
      lose(idx, 'crash', `${colourOf(idx)} ${what}: ${engines[idx].exitText()}`);
    } else if (err.kind === 'timeout') {
      lose(idx, 'noanswer', `${colourOf(idx)} did not answer ${what}`);
    } else {
      throw err;
    }
  };

  try {
    for (const e of engines) e.start();
    for (const idx of [white, 1 - white]) {
      try {
        await engines[idx].handshake(opts.startupTimeoutMs);
        await engines[idx].newGame(opts.startupTimeoutMs);
      } catch (err) {
        failure(idx, err, 'before the game');
        break;
      }
    }
    for (const m of opening.moves) {
      sans.push(playCoordinate(chess, m).san);
      comments.push('book');
      moves.push(m);
    }

    while (!outcome) {
      const over = judge(chess);
      if (over) {
        outcome = { ...over, pgnTermination: 'normal' };
        break;
      }
      const dead = [white, 1 - white].find((i) => engines[i].exited);
      if (dead !== undefined) {
        lose(dead, 'crash', `${colourOf(dead)} exited between moves: ${engines[dead].exitText()}`);
        break;
      }
      const side = chess.turn() === 'w' ? white : 1 - white;
      const eng = engines[side];
      const wtime = clocks[white];
      const btime = clocks[1 - white];
      const ms = (t) => Math.max(1, Math.round(t));
      eng.lastInfo = null;
      eng.send(moves.length ? `position startpos moves ${moves.join(' ')}` : 'position startpos');
      // Under a fixed time per move the side's clock is that time, afresh
      // for every move, so the flag and the wait below work alike.
      if (opts.movetimeMs !== null) clocks[side] = opts.movetimeMs;
      const t0 = performance.now();
      eng.send(opts.movetimeMs !== null ? `go movetime ${opts.movetimeMs}`
        : `go wtime ${ms(wtime)} btime ${ms(btime)} winc ${opts.incMs} binc ${opts.incMs}`);
      let reply;
      try {
        reply = await eng.waitFor((l) => /^bestmove(\s|$)/.test(l),
          Math.max(0, clocks[side]) + opts.timeoutExtraMs);
      } catch (err) {
        failure(side, err, err.kind === 'exit' ? 'exited while searching' : 'its search');
        break;
      }
      const elapsed = reply.at - t0;
      clocks[side] -= elapsed;
      leastLeft[side] = Math.min(leastLeft[side], clocks[side]);
      if (clocks[side] < -opts.marginMs) {
        const over = Math.round(-clocks[side]);
        lose(side, 'timeloss', `${colourOf(side)} lost on time (${over} ms over)`);
        if (onlyKingLeft(chess, chess.turn() === 'w' ? 'b' : 'w')) {
          // The opponent cannot mate: the flag still counts as a fault, the
          // game is drawn.
          outcome.result = '1/2-1/2';
        }
        break;
      }
      const text = reply.line.split(/\s+/)[1] || '';
      const played = playCoordinate(chess, text);
      if (!played) {
        lose(side, 'illegal', `${colourOf(side)} played an illegal move: ${text || '(nothing)'}`);
        break;
      }
      moves.push(text);
      sans.push(played.san);
      comments.push(moveComment(eng.lastInfo, elapsed));
      clocks[side] += opts.incMs;
    }
    // An engine that died while the other one made the last move.
    for (const i of [white, 1 - white]) {
      if (engines[i].exited && !faults[i]) {
        faults[i] = 'crash';
        log(`${names[i]} exited before the end of the game`);
      }
    }
  } finally {
    await Promise.all(engines.map((e) => e.quit().catch(() => e.kill())));
    ctx.live.delete(engines[0]);
    ctx.live.delete(engines[1]);
  }

  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const headers = [
    ['Event', ctx.event], ['Site', '?'], ['Date', date], ['Round', String(round)],
    ['White', names[white]], ['Black', names[1 - white]], ['Result', outcome.result],
    ['TimeControl', opts.movetimeMs !== null ? `${opts.movetimeMs / 1000}/move`
      : `${opts.baseMs / 1000}+${opts.incMs / 1000}`],
    ['Opening', opening.name], ['Termination', outcome.pgnTermination],
  ];
  const pgn = pgnText(headers, sans, comments, outcome.termination, outcome.result);
  log(`result ${outcome.result} (${outcome.termination})`);

  const errors = engines.map((e) => e.errorLines.length);
  for (const i of [0, 1]) {
    for (const l of engines[i].errorLines) log(`${names[i]} reported: ${l}`);
  }
  return {
    round, white, opening: opening.name, result: outcome.result,
    termination: outcome.termination, faults, errors, leastLeft, pgn,
    plies: moves.length - opening.moves.length,
  };
}

// Score of engine 1 in a finished game: 1, 0.5 or 0.
function scoreOfEngine1(game) {
  if (game.result === '1/2-1/2') return 0.5;
  const whiteWon = game.result === '1-0';
  return whiteWon === (game.white === 0) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The match.

async function probeName(ctx, i) {
  const e = new Engine(ctx.opts.engines[i], `probe#${i + 1}`, ctx.log);
  ctx.live.add(e);
  try {
    e.start();
    await e.handshake(ctx.opts.startupTimeoutMs);
    return e.idName;
  } catch (err) {
    const why = err.kind === 'exit' ? e.exitText() : 'no "uciok" or "readyok" in time';
    throw new Error(`engine ${i + 1} (${ctx.opts.engines[i].cmd}) did not start: ${why}`);
  } finally {
    await e.quit().catch(() => e.kill());
    ctx.live.delete(e);
  }
}

function summarise(opts, names, games) {
  let w = 0; let d = 0; let l = 0;
  const faults = [0, 1].map(() => Object.fromEntries(FAULTS.map((k) => [k, 0])));
  const errors = [0, 0];
  const leastLeft = [Infinity, Infinity];
  const terminations = {};
  for (const g of games) {
    const s = scoreOfEngine1(g);
    if (s === 1) w++; else if (s === 0) l++; else d++;
    for (const i of [0, 1]) {
      if (g.faults[i]) faults[i][g.faults[i]]++;
      errors[i] += g.errors[i];
      leastLeft[i] = Math.min(leastLeft[i], g.leastLeft[i]);
    }
    const key = g.faults.some(Boolean) ? FAULT_NAMES[g.faults.find(Boolean)] : g.termination;
    terminations[key] = (terminations[key] || 0) + 1;
  }
  const stats = eloStats(w, d, l);
  const totalFaults = [0, 1].reduce((t, i) => t + FAULTS.reduce((u, k) => u + faults[i][k], 0), 0);
  return {
    names, tc: opts.tc, movetimeMs: opts.movetimeMs, games: games.length, wins: w, draws: d, losses: l,
    score: w + d / 2, elo: stats, faults, engineErrors: errors,
    leastTimeLeftMs: leastLeft.map((x) => (x === Infinity ? null : Math.round(x))),
    terminations, totalFaults,
  };
}

function table(sum, files) {
  const out = [];
  const [n1, n2] = sum.names;
  const st = sum.elo;
  const limit = sum.movetimeMs !== null ? `movetime ${sum.movetimeMs} ms` : `${sum.tc} s`;
  out.push(`${n1} vs ${n2}: ${sum.games} games at ${limit}`);
  out.push('');
  out.push('  Wins  Draws  Losses  Score              Elo      95% interval        LOS');
  const pct = st ? (100 * st.score).toFixed(1) : '0.0';
  const score = `${sum.score}/${sum.games} (${pct}%)`;
  const elo = st ? fmtElo(st.elo) : '-';
  const interval = st ? `[${fmtElo(st.low)}, ${fmtElo(st.high)}]` : '-';
  const los = st ? `${(100 * st.los).toFixed(1)}%` : '-';
  out.push(`  ${String(sum.wins).padStart(4)}  ${String(sum.draws).padStart(5)}  ${String(sum.losses).padStart(6)}  ${score.padEnd(17)}  ${elo.padStart(6)}   ${interval.padEnd(18)}  ${los.padStart(6)}`);
  out.push(`  (wins, losses and Elo are ${n1}'s)`);
  out.push('');
  const w = Math.max(n1.length, n2.length, 8);
  const row = (label, a, b) => `  ${label.padEnd(22)}${String(a).padStart(w)}  ${String(b).padStart(w)}`;
  out.push(row('Faults', n1, n2));
  out.push(row('illegal moves', sum.faults[0].illegal, sum.faults[1].illegal));
  out.push(row('crashes or exits', sum.faults[0].crash, sum.faults[1].crash));
  out.push(row('time losses', sum.faults[0].timeloss, sum.faults[1].timeloss));
  out.push(row('searches not answered', sum.faults[0].noanswer, sum.faults[1].noanswer));
  out.push(row('error lines printed', sum.engineErrors[0], sum.engineErrors[1]));
  const left = (x) => (x === null ? '-' : x);
  out.push(row('least time left (ms)', left(sum.leastTimeLeftMs[0]), left(sum.leastTimeLeftMs[1])));
  out.push('');
  const ends = Object.entries(sum.terminations).map(([k, v]) => `${k} ${v}`).join(', ');
  out.push(`  Endings: ${ends || 'none'}`);
  out.push(`  PGN: ${files.pgn}`);
  out.push(`  UCI log: ${files.log}`);
  return out.join('\n');
}

function stamp() {
  const d = new Date();
  const p = (x) => String(x).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}-${process.pid}`;
}

async function runMatch(opts) {
  const openings = loadOpenings(opts.openings);
  const total = opts.games || 2 * openings.length;
  const base = path.join(HERE, 'results', stamp());
  const files = { pgn: opts.pgn || `${base}.pgn`, log: opts.log || `${base}.log` };
  for (const f of Object.values(files)) fs.mkdirSync(path.dirname(path.resolve(f)), { recursive: true });
  fs.writeFileSync(files.pgn, '');
  const logFd = fs.openSync(files.log, 'w');
  const t0 = performance.now();
  const ctx = {
    opts, openings, live: new Set(), names: [null, null],
    log: (text) => fs.writeSync(logFd, `${((performance.now() - t0) / 1000).toFixed(3)} ${text}\n`),
  };
  const onSignal = () => {
    for (const e of ctx.live) e.kill();
    process.stderr.write('match interrupted\n');
    process.exit(130);
  };
  process.on('SIGINT', onSignal);
  process.on('SIGTERM', onSignal);

  try {
    const ids = await Promise.all([probeName(ctx, 0), probeName(ctx, 1)]);
    for (const i of [0, 1]) {
      const base1 = path.basename(opts.engines[i].cmd.trim().split(/\s+/)[0]);
      ctx.names[i] = opts.engines[i].name || ids[i] || base1;
    }
    if (ctx.names[0] === ctx.names[1]) {
      ctx.names = [`${ctx.names[0]} #1`, `${ctx.names[1]} #2`];
    }
    ctx.event = `${ctx.names[0]} vs ${ctx.names[1]}`;

    const games = [];
    let next = 0;
    let done = 0;
    const tally = [0, 0, 0];
    const worker = async () => {
      while (next < total) {
        const g = next++;
        const game = await playGame(ctx, g);
        games.push(game);
        fs.appendFileSync(files.pgn, `${game.pgn}\n\n`);
        done++;
        const s = scoreOfEngine1(game);
        tally[s === 1 ? 0 : s === 0 ? 2 : 1]++;
        if (!opts.quiet) {
          const wn = ctx.names[game.white];
          const bn = ctx.names[1 - game.white];
          process.stderr.write(`[${done}/${total}] game ${game.round} ${wn} - ${bn}: ${game.result} `
            + `(${game.termination}), ${game.opening}; +${tally[0]} =${tally[1]} -${tally[2]}\n`);
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(opts.concurrency, total) }, worker));
    games.sort((a, b) => a.round - b.round);
    const sum = summarise(opts, ctx.names, games);
    sum.files = files;
    sum.games_detail = games.map(({ pgn, ...rest }) => rest);
    return sum;
  } finally {
    process.off('SIGINT', onSignal);
    process.off('SIGTERM', onSignal);
    fs.closeSync(logFd);
  }
}

async function main(argv) {
  let opts;
  try {
    opts = parseArgs(argv);
  } catch (err) {
    if (!(err instanceof UsageError)) throw err;
    if (err.message) process.stderr.write(`match.js: ${err.message}\n\n`);
    process.stderr.write(USAGE);
    return err.message ? 2 : 0;
  }
  let sum;
  try {
    sum = await runMatch(opts);
  } catch (err) {
    process.stderr.write(`match.js: ${err.message}\n`);
    return 1;
  }
  process.stdout.write(`${table(sum, sum.files)}\n`);
  if (opts.json) fs.writeFileSync(opts.json, `${JSON.stringify(sum, null, 2)}\n`);
  if (sum.totalFaults > 0) {
    const msg = `${sum.totalFaults} game(s) ended by an illegal move, crash, time loss or unanswered search`;
    process.stderr.write(opts.allowFaults ? `note: ${msg}\n` : `FAILED: ${msg}\n`);
    if (!opts.allowFaults) return 1;
  }
  return 0;
}

module.exports = {
  parseArgs, loadOpenings, playCoordinate, judge, eloFromScore, eloStats, summarise,
  scoreOfEngine1, UsageError,
};

if (require.main === module) {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (err) => {
    process.stderr.write(`match.js: ${err.stack || err}\n`);
    process.exitCode = 1;
  });
}
