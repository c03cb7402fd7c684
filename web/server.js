#!/usr/bin/env node
// The web board's server: serves the page and its few library files, and
// gives each open page a socket and an engine process of its own.
'use strict';

const fs = require('fs');
const os = require('os');
const http = require('http');
const path = require('path');
const { WebSocketServer } = require('ws');
const { Session } = require('./lib/session');
const { EnginePool, plural, probe } = require('./lib/engine-driver');
const { Store, defaultDir } = require('./lib/store');
const { summarize, SUMMARY_VERSION } = require('./lib/saved-games');
const { Openings, cacheFileFor, DEFAULT_ECO } = require('./lib/openings');

const HERE = __dirname;
const PUBLIC = path.join(HERE, 'public');
const MODULES = path.join(HERE, 'node_modules');

// The only files served from outside the page's folder.
const VENDOR = {
  '/vendor/chessground.js': 'chessground/dist/chessground.min.js',
  '/vendor/chess.js': 'chess.js/dist/esm/chess.js',
  '/vendor/chessground.base.css': 'chessground/assets/chessground.base.css',
  '/vendor/chessground.brown.css': 'chessground/assets/chessground.brown.css',
  '/vendor/chessground.cburnett.css': 'chessground/assets/chessground.cburnett.css',
};
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };

const USAGE = `Usage: node server.js [options]
  --port N            port to listen on (default 8080; 0 picks a free one)
  --host ADDR         address to listen on (default 127.0.0.1, this machine only)
  --engine PATH       engine binary (default build/engine/obrix-plus; build/engine/obrix plays
                      without levels, and clears a FEN's castling and en passant rights)
  --max-engines N     engine processes at once, one per open page (default 2)
  --threads N         search threads of each engine's analysis, review and lessons, for an
                      engine that has them; games are played on one (default: half this
                      machine's cores shared among the engines, at least 1)
  --hash MB           hash table of each engine in MiB, for an engine that has one (default:
                      a sixteenth of the memory shared among the engines, 16 to 256)
  --idle-timeout S    end a page's engine after S seconds without activity (default 600)
  --stop-timeout S    a search that does not end S seconds after "stop" is a fault (default 5)
  --hang-timeout S    a searching engine that does not answer "isready" within S seconds has hung (default 3)
  --data DIR          folder of the saved games (default obrix-web in the user's data directory)
  --log FILE          append every line to and from the engines to FILE
  --eco FILE          ECO file of the opening names (default ${DEFAULT_ECO}, from Debian's scid-data);
                      its index is kept beside the data folder
`;

function parseArgs(argv) {
  const o = { port: 8080, host: '127.0.0.1', engine: path.join(HERE, '..', 'build', 'engine', 'obrix-plus'),
    maxEngines: 2, idleS: 600, stopS: 5, hangS: 3, data: defaultDir(), eco: DEFAULT_ECO };
  const int = (flag, v, min, max) => {
    const n = Number(v);
    if (!Number.isInteger(n) || n < min || n > max) throw new Error(`${flag} takes a whole number from ${min} to ${max}`);
    return n;
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const v = argv[++i];
    if (flag === '--port') o.port = int(flag, v, 0, 65535);
    else if (flag === '--host' && v) o.host = v;
    else if (flag === '--engine' && v) o.engine = path.resolve(v);
    else if (flag === '--max-engines') o.maxEngines = int(flag, v, 1, 64);
    else if (flag === '--threads') o.threads = int(flag, v, 1, 1024);
    else if (flag === '--hash') o.hash = int(flag, v, 1, 32768);
    else if (flag === '--idle-timeout') o.idleS = int(flag, v, 1, 86400);
    else if (flag === '--stop-timeout') o.stopS = int(flag, v, 1, 600);
    else if (flag === '--hang-timeout') o.hangS = int(flag, v, 1, 600);
    else if (flag === '--data' && v) o.data = path.resolve(v);
    else if (flag === '--log' && v) o.log = path.resolve(v);
    else if (flag === '--eco' && v) o.eco = path.resolve(v);
    else throw new Error(flag === '--help' ? '' : `unknown or incomplete option ${flag}`);
  }
  return { ...machineDefaults(o.maxEngines), ...o };
}

// Threads and hash that leave the machine to others: all engines together
// take at most half its cores and a sixteenth of its memory (a power of two
// of MiB, from 16 to 256 each).
function machineDefaults(engines, cores = (os.availableParallelism ? os.availableParallelism() : os.cpus().length), memory = os.totalmem()) {
  const mib = Math.floor(memory / 2 ** 20 / 16 / engines);
  return {
    threads: Math.max(1, Math.floor(Math.floor(cores / 2) / engines)),
    hash: Math.min(256, Math.max(16, 2 ** Math.floor(Math.log2(Math.max(1, mib))))),
  };
}

// A file of the page's folder or of the list above, or null. Paths are
// resolved first, so "..", encoded slashes and the like cannot leave it.
function staticFile(urlPath) {
  if (Object.hasOwn(VENDOR, urlPath)) return path.join(MODULES, VENDOR[urlPath]);
  let rel;
  try { rel = decodeURIComponent(urlPath === '/' ? '/index.html' : urlPath); } catch { return null; }
  if (rel.includes('\0')) return null;
  const file = path.resolve(PUBLIC, `.${rel}`);
  return file.startsWith(PUBLIC + path.sep) ? file : null;
}

// GET and HEAD (the headers alone) of the page's files. The board has no
// icon of its own: a browser's request for one gets an empty answer.
function serveStatic(req, res) {
  const url = new URL(req.url, 'http://localhost');
  const head = req.method === 'HEAD';
  if ((req.method === 'GET' || head) && url.pathname === '/favicon.ico') {
    res.writeHead(204, { 'Cache-Control': 'max-age=86400' });
    res.end();
    return;
  }
  const file = req.method === 'GET' || head ? staticFile(url.pathname) : null;
  fs.stat(file || PUBLIC, (err, st) => {
    if (!file || err || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('Not found\n');
      return;
    }
    if (head) {
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Length': st.size });
      res.end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'",
      'X-Content-Type-Options': 'nosniff',
    });
    fs.createReadStream(file).pipe(res);
  });
}

const LOOPBACK = /^(127\.0\.0\.1|localhost|\[::1\])(:\d+)?$/;

// Only the page this server served may open a socket: its origin must be
// this host, and on a loopback address the host must be a loopback name, so
// another site cannot reach the engine through the browser.
function allowed(req, host) {
  const h = req.headers.host || '';
  if (req.headers.origin !== `http://${h}`) return false;
  return !LOOPBACK.test(host) || LOOPBACK.test(h);
}

async function start(o) {
  let store;
  try { store = new Store(o.data, { summarize, summaryVersion: SUMMARY_VERSION }); } catch (err) {
    throw new Error(`cannot use ${o.data} for the saved games: ${err.message}`);
  }
  const { profile, error } = await probe(o.engine, 5000);
  if (error) console.error(`web board: the engine did not answer its handshake (${error}); it is taken for the classic dialect`);
  const eco = Openings.load(o.eco, cacheFileFor(o.data, o.eco));
  if (eco.error) console.error(`web board: no opening names: ${eco.error}; Debian's scid-data installs the file`);
  if (eco.warning) console.error(`web board: ${eco.warning}`);
  const hub = { pool: new EnginePool(o.maxEngines), store, attached: new Map(), profile, openings: eco.openings };
  const sessions = new Set();
  const logFile = o.log ? fs.openSync(o.log, 'a') : null;
  const log = logFile === null ? null : (line) => fs.writeSync(logFile, `${line}\n`);
  const server = http.createServer(serveStatic);
  const MAX_MESSAGE = 64 * 1024;
  let lastSocketError = 0;
  // Larger frames than this close the socket; below it, over-long messages
  // are dropped one by one with a message.
  const wss = new WebSocketServer({ server, path: '/socket', maxPayload: 1024 * 1024,
    verifyClient: ({ req }) => allowed(req, o.host) });
  wss.on('connection', (ws) => {
    const send = (msg) => { if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(msg)); };
    const session = new Session(send, hub, { enginePath: o.engine, idleMs: o.idleS * 1000, stopMs: o.stopS * 1000,
      hangMs: o.hangS * 1000, startupMs: 10000, profile, threads: o.threads, hash: o.hash, log });
    sessions.add(session);
    // A frame over the payload limit (or any other protocol fault) ends this
    // socket only; the error is its own, not the server's.
    ws.on('error', (err) => {
      if (Date.now() - lastSocketError > 10000) console.error(`web board: a page's socket was closed: ${err.message}`);
      lastSocketError = Date.now();
    });
    ws.on('message', (data) => {
      if (data.length > MAX_MESSAGE) {
        send({ type: 'error', message: `A message of ${data.length} bytes was dropped: the limit is ${MAX_MESSAGE}.` });
        return;
      }
      let msg;
      try { msg = JSON.parse(data.toString('utf8')); } catch { msg = null; }
      if (!msg || typeof msg !== 'object' || Array.isArray(msg)) {
        send({ type: 'error', message: 'A message that is not a JSON object was dropped.' });
        return;
      }
      session.handle(msg);
    });
    ws.on('close', () => { sessions.delete(session); session.close(); });
    session.sendState();
  });

  // Whatever ends this process, no engine outlives it.
  process.on('exit', () => sessions.forEach((s) => s.driver.engine && s.driver.engine.kill()));
  const close = async () => {
    wss.clients.forEach((c) => c.terminate());
    await Promise.all([...sessions].map((s) => s.close()));
    store.flush();
    server.close();
    server.closeAllConnections();
  };
  return new Promise((resolve, reject) => {
    server.once('error', (err) => reject(new Error(`cannot listen on ${o.host}:${o.port}: ${err.message}`)));
    server.listen(o.port, o.host, () => resolve({ server, close, port: server.address().port }));
  });
}

async function main() {
  let o;
  try { o = parseArgs(process.argv.slice(2)); } catch (err) {
    if (err.message) console.error(`web board: ${err.message}`);
    console.error(USAGE);
    process.exit(2);
  }
  if (!fs.existsSync(o.engine)) {
    console.error(`web board: no engine at ${o.engine} (build it with bash scripts/build-engine.sh)`);
    process.exit(2);
  }
  let app;
  try { app = await start(o); } catch (err) {
    console.error(`web board: ${err.message}`);
    process.exit(1);
  }
  const host = o.host.includes(':') ? `[${o.host}]` : o.host;
  console.log(`Obrix web board: http://${host}:${app.port}/ (games kept in ${o.data}, ${plural(o.maxEngines, 'engine', 'engines')} at most, `
    + `each with ${plural(o.threads, 'thread', 'threads')} and ${o.hash} MiB of hash where it takes them)`);
  let ending = false;
  const end = () => {
    if (ending) return;
    ending = true;
    app.close().then(() => process.exit(0));
  };
  process.on('SIGINT', end);
  process.on('SIGTERM', end);
  process.on('SIGHUP', end);
}

if (require.main === module) main();

module.exports = { start, parseArgs, staticFile, machineDefaults };
