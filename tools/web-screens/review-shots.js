#!/usr/bin/env node
// Screenshots of what the board does with obrix-plus after and beside a
// review, each wide (1280 px) and at a phone's width (420 px): the game
// report above the move list, three analysis lines with their arrows, and
// a step of learning from one's mistakes after a wrong try.
// Usage: OBRIX_ENGINE=build/release/obrix-plus node tools/web-screens/review-shots.js OUTDIR
'use strict';

const fs = require('fs');
const path = require('path');
const web = path.join(__dirname, '..', '..', 'web');
const { Chess } = require(path.join(web, 'node_modules', 'chess.js'));
const { startServer, plusEngine } = require(path.join(web, 'test', 'helpers'));
const { launchBrowser, openPage, play, importText, press, runReview } = require(path.join(web, 'test', 'browser-helpers'));
const { both } = require('./shots');

const TRAP = '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1';
const SCHOLAR = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const BEFORE_NF6 = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3';

async function main(out) {
  fs.mkdirSync(out, { recursive: true });
  const server = await startServer([], plusEngine());
  const { browser, close } = await launchBrowser(1280, 900);
  const files = [];
  try {
    const page = await openPage(browser, server.url, { width: 1280, height: 900 });
    await importText(page, TRAP);
    await page.waitForFunction(() => document.body.dataset.result === '0-1');
    await runReview(page, 0.3);
    await page.click('#moves .blunder .san');
    await page.waitForSelector('#mark-line', { visible: true });
    files.push(...await both(page, out, 'report'));

    await page.click('#moves .san[data-ply="4"]');
    await page.select('#lines-count', '3');
    await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 2
      && document.querySelectorAll('svg.cg-shapes line').length === 3, { timeout: 30000 });
    await new Promise((r) => setTimeout(r, 1500)); // a few iterations deeper
    files.push(...await both(page, out, 'three-lines'));
    await page.select('#lines-count', '1');

    await importText(page, SCHOLAR);
    await page.waitForFunction(() => document.body.dataset.result === '1-0');
    await runReview(page, 0.3);
    await press(page, '#flip');
    await page.waitForFunction(() => !document.getElementById('learn').disabled);
    await press(page, '#learn');
    await page.waitForFunction(() => document.body.dataset.learn === 'try');
    while (!(await page.$eval('#learn-text', (el) => el.textContent.includes('Nf6')))) await press(page, '#learn-next');
    await play(page, new Chess(BEFORE_NF6), { from: 'a7', to: 'a6' });
    await page.waitForFunction(() => document.body.dataset.learn === 'wrong', { timeout: 30000 });
    files.push(...await both(page, out, 'learn'));
    for (const f of files) console.log(path.join(out, f));
  } finally {
    await close();
    await server.stop();
  }
}

if (process.argv.length !== 3) {
  console.error('Usage: OBRIX_ENGINE=OBRIX_PLUS_BINARY node tools/web-screens/review-shots.js OUTDIR');
  process.exit(2);
}
main(process.argv[2]).catch((err) => { console.error(err); process.exit(1); });
