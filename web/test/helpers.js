// Starts the server as its own process and talks to it like the page does.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const WebSocket = require('ws');

const SERVER = path.join(__dirname, '..', 'server.js');

// The engine the board drives by default (obrix-plus), or with `classic`
// the classic obrix, as the test command names them.
function engineUnderTest(classic = false) {
  const name = classic ? 'OBRIX_CLASSIC_ENGINE' : 'OBRIX_ENGINE';
  const engine = process.env[name];
  if (!engine || !fs.existsSync(engine)) {
    throw new Error(`${name} must name the engine binary (the test command sets it)`);
  }
  return engine;
}

// obrix-plus, the edition with options (MultiPV, Threads, Hash) and the
// searches the analysis lines and the lessons need.
const plusEngine = () => engineUnderTest();

// A fresh folder for one test's files.
const scratch = (what = 'data') => fs.mkdtempSync(path.join(require('os').tmpdir(), `obrix-web-${what}-`));

// Resolves with { url, proc, stop, data } once the server prints its
// address. Its games go to a fresh folder unless `args` names one.
function startServer(args = [], engine = engineUnderTest()) {
  const data = args.includes('--data') ? args[args.indexOf('--data') + 1] : scratch();
  const proc = spawn(process.execPath, [SERVER, '--port', '0', '--engine', engine, '--data', data, ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const errors = () => stderr;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start: ${stderr}`)), 30000);
    proc.on('exit', (code) => reject(new Error(`server exited with ${code}: ${stderr}`)));
    readline.createInterface({ input: proc.stdout }).on('line', (line) => {
      const m = /(http:\/\/\S+)/.exec(line);
      if (!m) return;
      clearTimeout(timer);
      const stop = () => new Promise((r) => {
        if (proc.exitCode !== null) return r(proc.exitCode);
        proc.once('exit', (code) => r(code));
        proc.kill('SIGTERM');
        return undefined;
      });
      resolve({ url: m[1], proc, stop, data, errors });
    });
  });
}

// A socket with a queue of the messages received, in order.
async function connect(url) {
  const ws = new WebSocket(`${url.replace('http', 'ws')}socket`, { origin: url.replace(/\/$/, '') });
  const inbox = [];
  const waiting = [];
  ws.on('message', (data) => {
    inbox.push(JSON.parse(data));
    for (const w of waiting.splice(0)) w();
  });
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  let seen = 0;
  // The next message after the ones already taken that passes `test`.
  const next = (test, ms = 30000, what = 'a message') => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms; last: ${JSON.stringify(inbox.slice(-3))}`)), ms);
    const look = () => {
      while (seen < inbox.length) {
        const msg = inbox[seen++];
        if (test(msg)) { clearTimeout(timer); resolve(msg); return; }
      }
      waiting.push(look);
    };
    look();
  });
  const send = (msg) => ws.send(typeof msg === 'string' ? msg : JSON.stringify(msg));
  const close = () => new Promise((r) => { ws.once('close', r); ws.close(); });
  return { ws, send, next, close, inbox };
}

// The engine processes the server runs now (its children), by pid.
function childPids(pid) {
  return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((d) => {
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid;
    } catch { return false; }
  }).map(Number);
}

async function until(test, ms = 10000) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) return false;
    await new Promise((r) => setTimeout(r, 50));
  }
  return true;
}

// Runs the last argument with a page of a server started with `args` (and
// an engine, when one is given before it).
async function withPage(args, ...rest) {
  const body = rest.pop();
  const [engine] = rest;
  const server = await startServer(args, engine);
  const page = await connect(server.url);
  try {
    await body(page, server);
  } finally {
    page.ws.terminate();
    await server.stop();
  }
}

const FAKE = path.join(__dirname, 'fake-engine');

// A wrapper script so the stand-in engine runs with its mode as arguments.
function fakeEngine(...args) {
  const file = path.join(scratch('fake'), 'engine');
  fs.writeFileSync(file, `#!/bin/sh\nexec "${process.execPath}" "${FAKE}" ${args.join(' ')}\n`, { mode: 0o755 });
  return file;
}

const isState = (pred = () => true) => (m) => m.type === 'state' && pred(m);
// A game against the engine that waits for `side`'s move, its engine ready
// (the clock of a side runs only from its second move on).
const toMove = (side) => isState((m) => m.mode === 'play' && m.play.turn === side && !m.result && m.engine.status === 'ready');
const tmpLog = () => path.join(scratch('log'), 'engine.log');
const sentLines = (log) => fs.readFileSync(log, 'utf8').split('\n').filter((l) => / > /.test(l)).map((l) => l.split(' > ')[1]);

// A PGN's text without its [%clk] and [%eval] commands, on one line.
const flatPgn = (pgn) => pgn.replace(/ ?\[%[^\]]*\]/g, '').replace(/ ?\{\s*\}/g, '').replace(/\s+/g, ' ');

module.exports = { flatPgn, plusEngine, startServer, connect, childPids, until, engineUnderTest, scratch, withPage, fakeEngine, isState, toMove, tmpLog, sentLines };

// The user's move that plays worst, to end a game against the engine fast:
// one that lets the opponent mate at once, else the one allowing it the most
// checks. Used by the game tests of the server and the browser.
function hopelessMove(chess) {
  const { Chess } = require('chess.js');
  let best = null;
  for (const m of chess.moves({ verbose: true })) {
    const after = new Chess(chess.fen());
    after.move(m.lan);
    const replies = after.moves();
    const score = (replies.some((r) => r.endsWith('#')) ? 1000 : 0) + replies.filter((r) => r.endsWith('+')).length;
    if (!best || score > best.score) best = { score, move: m };
  }
  return best.move;
}

module.exports.hopelessMove = hopelessMove;
