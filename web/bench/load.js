#!/usr/bin/env node
// The board under load: PAGES pages share a server of ENGINES engines for
// SECONDS seconds. Each page starts a game (colours alternate, 30 s a
// side), plays MOVES moves of its own at random, resigns and starts again,
// and asks for the state every two seconds. Prints how many pages got a
// game, the games played, the waits in the queue for an engine and the
// latency of the state replies. A refused new game is asked for again.
// Usage: node bench/load.js ENGINE [PAGES=30] [ENGINES=4] [SECONDS=120] [MOVES=4]
'use strict';

const { Chess } = require('chess.js');
const { startServer, connect } = require('../test/helpers');

const quantiles = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => (s.length ? Math.round(s[Math.min(s.length - 1, Math.floor(q * s.length))]) : null);
  return { n: s.length, median: at(0.5), p95: at(0.95), max: s.length ? Math.round(s[s.length - 1]) : null };
};

async function page(url, index, moves, until, stats) {
  const socket = await connect(url);
  const me = { games: 0, waits: [], latency: [] };
  stats.push(me);
  let asked = null;
  let newAt = null;
  let mine = 0;
  let color = index % 2 === 0 ? 'w' : 'b';
  const start = () => {
    newAt = Date.now();
    mine = 0;
    socket.send({ type: 'new', color, base: 30, inc: 0 });
  };
  const poll = setInterval(() => { if (asked === null) { asked = Date.now(); socket.send({ type: 'state' }); } }, 2000);
  socket.ws.on('message', (data) => {
    const m = JSON.parse(data);
    // A server that refuses a new game outright is asked again a second later.
    if (m.type === 'error' && newAt !== null && /limit/.test(m.message)) setTimeout(start, 1000);
    if (m.type !== 'state') return;
    if (asked !== null) { me.latency.push(Date.now() - asked); asked = null; }
    if (Date.now() > until || m.mode !== 'play' || !m.play) return;
    if (m.result) return;
    const ready = m.engine.status !== 'waiting' && m.engine.status !== 'starting';
    if (newAt !== null && ready) {
      me.waits.push(Date.now() - newAt);
      me.games++;
      newAt = null;
    }
    const turn = m.play.turn || new Chess(m.fen).turn();
    if (newAt !== null || turn !== m.play.user || m.engine.status !== 'ready') return;
    if (mine >= moves) {
      socket.send({ type: 'resign' });
      color = color === 'w' ? 'b' : 'w';
      setTimeout(start, 200);
      mine = moves + 1e9; // resigned: wait for the new game
      return;
    }
    const chess = new Chess(m.fen);
    const legal = chess.moves({ verbose: true });
    mine++;
    socket.send({ type: 'move', uci: legal[Math.floor(Math.random() * legal.length)].lan });
  });
  start();
  await new Promise((r) => setTimeout(r, until - Date.now()));
  clearInterval(poll);
  socket.ws.terminate();
}

async function main() {
  const [engine, pages = '30', engines = '4', seconds = '120', moves = '4'] = process.argv.slice(2);
  if (!engine) {
    console.error('Usage: node bench/load.js ENGINE [PAGES] [ENGINES] [SECONDS] [MOVES]');
    process.exit(2);
  }
  const server = await startServer(['--max-engines', engines], engine);
  const stats = [];
  const until = Date.now() + Number(seconds) * 1000;
  try {
    await Promise.all(Array.from({ length: Number(pages) }, (_, i) => page(server.url, i, Number(moves), until, stats)));
  } finally {
    await server.stop();
  }
  const waits = stats.flatMap((s) => s.waits);
  console.log(`${pages} pages, ${engines} engines, ${seconds} s, ${moves} moves a game`);
  console.log(`pages that got a game: ${stats.filter((s) => s.games > 0).length} of ${stats.length}`);
  console.log(`games started: ${stats.reduce((n, s) => n + s.games, 0)}`);
  console.log(`wait for an engine (ms): ${JSON.stringify(quantiles(waits))}`);
  console.log(`state reply latency (ms): ${JSON.stringify(quantiles(stats.flatMap((s) => s.latency)))}`);
}

main().catch((err) => { console.error(err); process.exit(1); });
