#!/usr/bin/env node
// Drives a UCI engine the way programs built on the npm package node-uci do
// (every command followed by isready, go with an options object, setoption
// through its own call) and checks each answer with chess.js: every
// bestmove, and every first move of a MultiPV line, must be legal in the
// position searched. Prints one line per check and exits 1 when any fails,
// 2 for a wrong command line.
//
// Usage: node tools/clients/node-uci-check.js [--timeout MS] [ENGINE]
//        (ENGINE defaults to $OBRIX_PLUS; a check not answered within MS,
//        default 60000, fails and ends the run)
'use strict';

const path = require('path');
const fs = require('fs');
const { Engine } = require('node-uci');
const { Chess } = require('chess.js');

// No answer within this long counts as a hang; far above any limit asked.
const DEFAULT_TIMEOUT_MS = 60000;

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// Both sides may castle, White on either wing.
const CASTLING = 'r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8';

// Each check: a position (FEN and moves), the options before the search, the
// go options node-uci turns into a command line, and what else the answer
// must show beyond a legal bestmove.
const CHECKS = [
  { name: 'depth', moves: ['e2e4'], go: { depth: 6 },
    expect: (r) => lastDepth(r) === 6 || `deepest info line has depth ${lastDepth(r)}, not 6` },
  { name: 'movetime', moves: ['e2e4'], go: { movetime: 500 },
    // Generous: a busy machine may be slow to hand over the answer.
    expect: (r) => (r.ms >= 250 && r.ms < 500 + 5000) || `answered after ${r.ms} ms for movetime 500` },
  { name: 'nodes', moves: ['e2e4'], go: { nodes: 100000 },
    expect: (r) => maxNodes(r) <= 150000 || `searched ${maxNodes(r)} nodes for a limit of 100000` },
  { name: 'clock', fen: CASTLING, moves: ['e1c1'], go: { wtime: 10000, btime: 10000, winc: 100, binc: 100 },
    expect: (r) => r.ms < 10000 || `answered after ${r.ms} ms on a 10 s clock` },
  { name: 'movestogo', moves: ['e2e4'], go: { wtime: 10000, btime: 10000, movestogo: 20 },
    expect: (r) => r.ms < 10000 || `answered after ${r.ms} ms on a 10 s clock` },
  { name: 'multipv 3', fen: CASTLING, moves: [], options: [['MultiPV', 3]], go: { depth: 6 },
    expect: (r) => multiPVProblem(r) },
  { name: 'infinite + stop', moves: ['e2e4', 'e7e5'], options: [['MultiPV', 1]], infinite: 700 },
];

function lastDepth(r) {
  return Math.max(0, ...r.info.filter((i) => i.pv).map((i) => i.depth));
}

function maxNodes(r) {
  return Math.max(0, ...r.info.map((i) => i.nodes || 0));
}

// The chess.js game of a check's position, or throws on a bad move.
function gameOf(check) {
  const chess = new Chess(check.fen || START);
  for (const m of check.moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  return chess;
}

// Whether text is a legal move in coordinate form (a promotion with its letter).
function isLegal(chess, text) {
  return chess.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === text);
}

// The deepest line of each multipv index 1..3 must start with a different
// legal move.
function multiPVProblem(r) {
  const chess = gameOf(r.check);
  const firsts = [];
  for (const k of [1, 2, 3]) {
    const lines = r.info.filter((i) => i.multipv === k && i.pv);
    if (lines.length === 0) return `no line with multipv ${k}`;
    const first = lines[lines.length - 1].pv.split(' ')[0];
    if (!isLegal(chess, first)) return `multipv ${k} starts with an illegal move: ${first}`;
    firsts.push(first);
  }
  if (new Set(firsts).size !== 3) return `the three lines do not start with different moves: ${firsts.join(' ')}`;
  return true;
}

// Rejects after ms with what, so a hang fails the check instead of the run.
function within(ms, what, promise) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer to ${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function search(engine, check) {
  const start = Date.now();
  let result;
  if (check.infinite) {
    // node-uci hands the lines before "stop" to the emitter only.
    const info = [];
    const emitter = engine.goInfinite({});
    emitter.on('data', (d) => { if (!d.bestmove) info.push(d); });
    await new Promise((resolve) => setTimeout(resolve, check.infinite));
    result = await engine.stop();
    result.info = [...info, ...result.info];
  } else {
    result = await engine.go(check.go);
  }
  return { ...result, ms: Date.now() - start, check };
}

async function runCheck(engine, check) {
  await engine.ucinewgame();
  for (const [name, value] of check.options || []) await engine.setoption(name, value);
  await engine.position(check.fen || 'startpos', check.moves);
  const r = await search(engine, check);
  if (!r.bestmove) return 'no bestmove';
  if (!isLegal(gameOf(check), r.bestmove)) return `illegal bestmove ${r.bestmove}`;
  const verdict = check.expect ? check.expect(r) : true;
  if (verdict !== true) return verdict;
  return { ok: `${engine.lastGo} -> bestmove ${r.bestmove}, ${r.ms} ms, depth ${lastDepth(r)}` };
}

async function main() {
  const args = process.argv.slice(2);
  let timeoutMs = DEFAULT_TIMEOUT_MS;
  if (args[0] === '-h' || args[0] === '--help') {
    console.log('usage: node-uci-check.js [--timeout MS] [ENGINE]   (default ENGINE: $OBRIX_PLUS)');
    return 0;
  }
  if (args[0] === '--timeout') {
    timeoutMs = Number(args[1]);
    args.splice(0, 2);
    if (!(timeoutMs > 0)) {
      console.error('node-uci-check: --timeout needs milliseconds');
      return 2;
    }
  }
  const enginePath = args[0] || process.env.OBRIX_PLUS;
  if (!enginePath) {
    console.error('node-uci-check: name the engine, or set OBRIX_PLUS');
    return 2;
  }
  if (!fs.existsSync(enginePath)) {
    console.error(`node-uci-check: no engine at ${enginePath}`);
    return 2;
  }

  const engine = new Engine(path.resolve(enginePath));
  // The go line as node-uci wrote it, for the report.
  const write = engine.write.bind(engine);
  engine.write = (command) => {
    if (command.startsWith('go')) engine.lastGo = command;
    write(command);
  };
  // Every line the engine prints, to find error reports that node-uci
  // would pass over. The process exists once init() has started it.
  const complaints = [];
  let exited = null;
  const started = engine.init();
  let backlog = '';
  engine.proc.stdout.on('data', (chunk) => {
    backlog += chunk;
    const lines = backlog.split('\n');
    backlog = lines.pop();
    for (const l of lines) if (/error|illegal/i.test(l)) complaints.push(l.trim());
  });
  engine.proc.on('exit', (code, signal) => { exited = signal || `exit code ${code}`; });

  let failures = 0;
  const report = (name, verdict) => {
    const ok = typeof verdict === 'object' && verdict.ok;
    if (!ok) failures++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}: ${ok ? verdict.ok : verdict}`);
  };

  try {
    await within(timeoutMs, 'uci', started);
    await within(timeoutMs, 'isready', engine.isready());
    const multipv = engine.options.get('MultiPV');
    let verdict = engine.id.name && multipv
      ? { ok: `${engine.id.name}, ${engine.options.size} options` }
      : `id name ${engine.id.name}, MultiPV option ${JSON.stringify(multipv)}`;
    if (complaints.length && typeof verdict === 'object') verdict = `printed: ${complaints.join(' | ')}`;
    report('uci', verdict);
  } catch (e) {
    report('uci', e.message);
  }
  let hung = false;
  for (const check of failures ? [] : CHECKS) {
    const before = complaints.length;
    let verdict;
    try {
      verdict = await within(timeoutMs, check.name, runCheck(engine, check));
    } catch (e) {
      verdict = exited ? `the engine ended (${exited})` : e.message;
      hung = !exited;
    }
    if (complaints.length > before) {
      const printed = `printed: ${complaints.slice(before).join(' | ')}`;
      verdict = typeof verdict === 'object' ? printed : `${verdict}; ${printed}`;
    }
    report(check.name, verdict);
    // An engine that ended or stopped answering cannot take the next check.
    if (exited || hung) break;
  }

  if (hung) {
    engine.proc.kill('SIGKILL');
  } else if (!exited) {
    try {
      await within(10000, 'quit', engine.quit());
    } catch (e) {
      report('quit', e.message);
      engine.proc.kill('SIGKILL');
    }
  }
  console.log(failures ? `node-uci-check: ${failures} failed` : 'node-uci-check: all passed');
  return failures ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error(`node-uci-check: ${e.stack || e}`);
  process.exit(1);
});
