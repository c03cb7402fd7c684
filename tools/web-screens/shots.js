#!/usr/bin/env node
// Screenshots of the web board for a look by eye: a game in progress with
// the engine's arrow and the evaluation bar, wide and at a phone's width,
// and a reviewed game with its marks. Needs the engine built and chromium.
// Usage: OBRIX_ENGINE=build/release/obrix node tools/web-screens/shots.js OUTDIR
'use strict';

const fs = require('fs');
const path = require('path');
const web = path.join(__dirname, '..', '..', 'web');
const { Chess } = require(path.join(web, 'node_modules', 'chess.js'));
const { startServer } = require(path.join(web, 'test', 'helpers'));
const { launchBrowser, openPage, newGame, play, importText, statusIs, movesOnPage } = require(path.join(web, 'test', 'browser-helpers'));

const OPENING = ['e2e4', 'g1f3', 'f1c4', 'd2d3', 'b1c3', 'c1e3', 'h2h3', 'a2a3'];
const TRAP = '1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3#';

const arrowShown = (page) => page.waitForFunction(() => document.querySelector('svg.cg-shapes line')
  && document.getElementById('status').textContent === 'Obrix is thinking…', { timeout: 60000 });

// Once the pieces and the evaluation bar have stopped moving.
async function shoot(page, file, fullPage = false) {
  await page.waitForFunction(() => !document.querySelector('cg-board piece.anim, cg-board piece.fading'));
  await new Promise((r) => setTimeout(r, 400));
  await page.screenshot({ path: file, fullPage });
}

// The user's next move from the list, or the first legal one.
async function nextMove(page) {
  const chess = new Chess();
  for (const san of await movesOnPage(page)) chess.move(san);
  const legal = chess.moves({ verbose: true });
  const m = OPENING.map((u) => legal.find((l) => l.lan === u)).find(Boolean) || legal[0];
  return { chess, move: m };
}

async function userMove(page) {
  await statusIs(page, 'Your move.', 60000);
  const { chess, move } = await nextMove(page);
  const plies = chess.history().length;
  await play(page, chess, move);
  await page.waitForFunction((n) => document.querySelectorAll('#moves .san').length > n, {}, plies);
}

async function main(out) {
  fs.mkdirSync(out, { recursive: true });
  const server = await startServer();
  const { browser, close } = await launchBrowser(1280, 900);
  try {
    const page = await openPage(browser, server.url, { width: 1280, height: 900 });
    await newGame(page, { color: 'w', minutes: 3, inc: 2 });
    for (let i = 0; i < 5; i++) await userMove(page);
    await arrowShown(page);
    await shoot(page, path.join(out, 'game-1280.png'));

    await userMove(page);
    await page.setViewport({ width: 420, height: 900 });
    await arrowShown(page);
    await shoot(page, path.join(out, 'game-420.png'), true);

    await page.setViewport({ width: 1280, height: 900 });
    await importText(page, TRAP);
    await page.waitForFunction(() => document.body.dataset.result === '0-1' && !document.getElementById('review').disabled);
    await page.$eval('#review-seconds', (el) => { el.value = '0.5'; });
    await page.click('#review');
    await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 120000 });
    await page.click('#moves .blunder .san');
    await page.waitForSelector('#mark-line', { visible: true });
    await shoot(page, path.join(out, 'review.png'));
    for (const f of ['game-1280.png', 'game-420.png', 'review.png']) console.log(path.join(out, f));
  } finally {
    await close();
    await server.stop();
  }
}

if (process.argv.length !== 3) {
  console.error('Usage: OBRIX_ENGINE=ENGINE node tools/web-screens/shots.js OUTDIR');
  process.exit(2);
}
main(process.argv[2]).catch((err) => { console.error(err); process.exit(1); });
