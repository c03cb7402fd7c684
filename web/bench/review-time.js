#!/usr/bin/env node
// Times a game review through the server, as a page asks for it: the engine
// plays itself a game of PLIES plies on a fast clock, the game is imported
// and reviewed at SECONDS per position, to the state that brings the game
// report.
// Usage: node bench/review-time.js ENGINE [SECONDS=1] [PLIES=80]
'use strict';

const { spawn } = require('child_process');
const readline = require('readline');
const { Chess } = require('chess.js');
const { startServer, connect, isState } = require('../test/helpers');

async function selfPlay(enginePath, plies) {
  const proc = spawn(enginePath, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const lines = readline.createInterface({ input: proc.stdout });
  let wake = null;
  lines.on('line', (l) => { if (l.startsWith('bestmove') && wake) wake(l.split(' ')[1]); });
  const chess = new Chess();
  const uci = [];
  while (uci.length < plies && !chess.isGameOver()) {
    proc.stdin.write(`position startpos${uci.length ? ` moves ${uci.join(' ')}` : ''}\ngo wtime 3000 btime 3000 winc 0 binc 0\n`);
    const move = await new Promise((r) => { wake = r; });
    chess.move(move);
    uci.push(move);
  }
  proc.stdin.write('quit\n');
  return chess.pgn();
}

async function main() {
  const [enginePath, secArg = '1', pliesArg = '80'] = process.argv.slice(2);
  if (!enginePath) throw new Error('usage: node bench/review-time.js ENGINE [SECONDS] [PLIES]');
  const seconds = Number(secArg);
  const pgn = await selfPlay(enginePath, Number(pliesArg));
  const server = await startServer([], enginePath);
  const page = await connect(server.url);
  try {
    page.send({ type: 'import', text: pgn });
    const st = await page.next(isState((m) => m.mode === 'analysis'));
    const t0 = Date.now();
    page.send({ type: 'review', seconds });
    const done = await page.next(isState((m) => m.review && !m.review.running), 3600000, 'the end of the review');
    const wall = (Date.now() - t0) / 1000;
    const marks = done.moves.filter((m) => m.mark).map((m) => m.mark.kind);
    console.log(`plies ${st.moves.length}, positions ${done.review.done}/${done.review.total}, ${seconds} s a position: `
      + `${wall.toFixed(1)} s in all, ${(wall / done.review.total).toFixed(3)} s a position; `
      + `${done.moves.filter((m) => m.eval).length} moves evaluated; marks: ${marks.join(' ') || 'none'}`);
    // The report comes with the state that ends the review.
    for (const [side, r] of Object.entries(done.review.report)) {
      console.log(`${side === 'w' ? 'White' : 'Black'}: accuracy ${r.accuracy}%, average loss ${r.acpl} cp, `
        + `${r.inaccuracy} inaccuracies, ${r.mistake} mistakes, ${r.blunder} blunders over ${r.moves} moves`);
    }
  } finally {
    page.ws.terminate();
    await server.stop();
  }
}

main().catch((err) => { console.error(err.message); process.exit(1); });
