#!/usr/bin/env node
// The saved games with many games on disk: writes GAMES finished games of
// 40 moves (clocks and evaluations on every move) to a fresh data folder,
// then times a save, reading every file as the list once did, the index
// built from the files and read back, the list itself, and through a
// server on that folder the list and the opening of a game as a page asks
// for them. Times in milliseconds.
// Usage: node bench/store-list.js ENGINE [GAMES=10000]
'use strict';

const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { Store } = require('../lib/store');
const { summarize, SUMMARY_VERSION } = require('../lib/saved-games');
const { startServer, connect, scratch } = require('../test/helpers');

const [engine, gamesArg = '10000'] = process.argv.slice(2);
const GAMES = Number(gamesArg);
const opts = { summarize, summaryVersion: SUMMARY_VERSION };

const timed = (fn) => {
  const t = process.hrtime.bigint();
  const out = fn();
  return { out, ms: Number(process.hrtime.bigint() - t) / 1e6 };
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const round = (ms) => Math.round(ms * 10) / 10;

// One game of 40 moves each, as the board keeps it.
function sampleGame() {
  const chess = new Chess();
  const moves = [];
  for (let i = 0; i < 80 && !chess.isGameOver(); i++) {
    const legal = chess.moves({ verbose: true });
    const m = chess.move(legal[(i * 7) % legal.length]);
    moves.push({ uci: m.lan, san: m.san, clock: 300000 - i * 1000, clocks: { w: 290000, b: 280000 }, eval: { cp: (i % 9) * 10 - 40 } });
  }
  return { startFen: null, moves, result: '0-1', reason: 'White resigned', players: { w: 'Player', b: 'Obrix Plus 4v18 (1400)' },
    date: '2027.01.02', timeControl: { baseMs: 300000, incMs: 3000 }, review: null, headers: null, comment: null, imported: false, user: 'w', level: 1400 };
}

async function main() {
  if (!engine || !Number.isInteger(GAMES) || GAMES < 1) {
    console.error('Usage: node bench/store-list.js ENGINE [GAMES=10000]');
    process.exit(2);
  }
  const dir = scratch('store');
  const game = sampleGame();
  const store = new Store(dir, opts);
  const ids = [];
  const saves = [];
  for (let i = 0; i < GAMES; i++) {
    const id = Store.newId();
    ids.push(id);
    const doc = { version: 1, id, updated: Date.now() - i, mode: 'analysis', view: 80, path: [80], analysisOn: true, game: { ...game, id }, play: null };
    saves.push(timed(() => store.save(doc)).ms);
  }
  store.flush();
  const bytes = fs.statSync(store.file(ids[0])).size;
  console.log(`${GAMES} games of ${game.moves.length} plies, ${bytes} bytes each, in ${dir}`);
  console.log(`save (flushed to disk, then the folder): median ${round(median(saves))} ms`);

  const scan = timed(() => fs.readdirSync(dir).filter((n) => n !== 'index.json' && n.endsWith('.json'))
    .map((n) => JSON.parse(fs.readFileSync(path.join(dir, n), 'utf8'))));
  console.log(`reading every game (the list without an index): ${round(scan.ms)} ms`);

  fs.rmSync(path.join(dir, 'index.json'));
  console.log(`index built from the files (first start): ${round(timed(() => new Store(dir, opts)).ms)} ms`);
  const warm = timed(() => new Store(dir, opts));
  console.log(`index read and checked against the folder (later starts): ${round(warm.ms)} ms`);
  const lists = Array.from({ length: 9 }, () => timed(() => warm.out.list((g) => g.listed)).ms);
  console.log(`list from the index: median ${round(median(lists))} ms`);
  const loads = ids.slice(0, 50).map((id) => timed(() => warm.out.load(id)).ms);
  console.log(`reading one game: median ${round(median(loads))} ms`);

  const server = await startServer(['--data', dir], engine);
  try {
    const page = await connect(server.url);
    const asks = [];
    for (let i = 0; i < 5; i++) {
      const t = Date.now();
      page.send({ type: 'games' });
      const { games } = await page.next((m) => m.type === 'games');
      asks.push(Date.now() - t);
      if (games.length !== GAMES) throw new Error(`the list has ${games.length} games`);
    }
    console.log(`server: the list of ${GAMES} games to a page: median ${median(asks)} ms`);
    const opens = [];
    for (const id of ids.slice(0, 5)) {
      const t = Date.now();
      page.send({ type: 'open', id });
      await page.next((m) => m.type === 'state' && m.id === id);
      opens.push(Date.now() - t);
    }
    console.log(`server: opening a game on the analysis board: median ${median(opens)} ms`);
    page.ws.terminate();
  } finally {
    await server.stop();
  }
  fs.rmSync(dir, { recursive: true, force: true });
}

main().catch((err) => { console.error(err); process.exit(1); });
