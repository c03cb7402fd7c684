#!/usr/bin/env node
// The server's start-up: the time from starting its process to its address
// line, first with no index of the opening names beside the data folder
// (it is built from the ECO file), then RUNS times with that index kept.
// Usage: node bench/start-up.js ENGINE [ECO_FILE] [RUNS=5]
'use strict';

const fs = require('fs');
const path = require('path');
const { startServer, scratch } = require('../test/helpers');
const { DEFAULT_ECO } = require('../lib/openings');

const [engine, eco = DEFAULT_ECO, runsArg = '5'] = process.argv.slice(2);

async function once(data) {
  const t = process.hrtime.bigint();
  const server = await startServer(['--data', data, '--eco', eco], engine);
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  await server.stop();
  return { ms, errors: server.errors() };
}

async function main() {
  if (!engine) {
    console.error('Usage: node bench/start-up.js ENGINE [ECO_FILE] [RUNS=5]');
    process.exit(2);
  }
  // A folder of its own, so that no index of an earlier run is beside it.
  const parent = scratch('start');
  const data = path.join(parent, 'games');
  const first = await once(data);
  if (first.errors) console.log(first.errors.trim());
  console.log(`first start, the index of ${eco} built: ${Math.round(first.ms)} ms`);
  const runs = [];
  for (let i = 0; i < Number(runsArg); i++) runs.push((await once(data)).ms);
  runs.sort((a, b) => a - b);
  console.log(`later starts, the index read: median ${Math.round(runs[Math.floor(runs.length / 2)])} ms `
    + `(${runs.map(Math.round).join(', ')})`);
  console.log(`index: ${fs.readdirSync(parent).filter((n) => n.startsWith('obrix-web-openings')).join(', ')}`);
  fs.rmSync(parent, { recursive: true, force: true });
}

main().catch((err) => { console.error(err); process.exit(1); });
