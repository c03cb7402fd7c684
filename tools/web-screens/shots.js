#!/usr/bin/env node
// Screenshots of the web board for a look by eye, each wide (1280 px) and
// at a phone's width (420 px): a game against the engine at level 1400
// with its opening under the board (nothing of its thinking shows), a reviewed game with a variation played into it, and an
// imported game with its comments. Needs the engine built and chromium.
// Usage: OBRIX_ENGINE=build/release/obrix-plus node tools/web-screens/shots.js OUTDIR
'use strict';

const fs = require('fs');
const path = require('path');
const web = path.join(__dirname, '..', '..', 'web');
const { Chess } = require(path.join(web, 'node_modules', 'chess.js'));
const { startServer } = require(path.join(web, 'test', 'helpers'));
const { launchBrowser, openPage, newGame, play, importText, statusIs, movesOnPage } = require(path.join(web, 'test', 'browser-helpers'));

const OPENING = ['e2e4', 'g1f3', 'f1c4', 'd2d3', 'b1c3', 'c1e3', 'h2h3', 'a2a3'];
const TRAP = '1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3#';

const thinking = (page) => page.waitForFunction(() => document.getElementById('status').textContent === 'Obrix is thinking…',
  { timeout: 60000 });
const ANNOTATED = `[Event "Casual game"]
[Site "London"]
[Date "1851.06.21"]
[White "Anderssen"]
[Black "Kieseritzky"]
[Result "1-0"]

{The Immortal Game, as it is usually given.} 1. e4 e5 2. f4 exf4 3. Bc4 Qh4+ 4. Kf1 b5?! {A gambit of
Black's own.} 5. Bxb5 Nf6 6. Nf3 Qh6 7. d3 Nh5 8. Nh4 Qg5 9. Nf5 c6 10. g4 Nf6 11. Rg1! cxb5 12. h4 Qg6
13. h5 Qg5 14. Qf3 Ng8 15. Bxf4 Qf6 16. Nc3 Bc5 17. Nd5 Qxb2 18. Bd6!! {The famous sacrifices begin.} Bxg1
(18... Qxa1+ 19. Ke2 Qb2) 19. e5 Qxa1+ 20. Ke2 Na6 21. Nxg7+ Kd8 22. Qf6+ Nxf6 23. Be7# 1-0`;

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

// Both widths of the page as it stands.
async function both(page, out, name) {
  await page.setViewport({ width: 1280, height: 900 });
  await shoot(page, path.join(out, `${name}-1280.png`));
  await page.setViewport({ width: 420, height: 860 });
  await shoot(page, path.join(out, `${name}-420.png`), true);
  await page.setViewport({ width: 1280, height: 900 });
  return [`${name}-1280.png`, `${name}-420.png`];
}

async function main(out) {
  fs.mkdirSync(out, { recursive: true });
  const server = await startServer();
  const { browser, close } = await launchBrowser(1280, 900);
  const files = [];
  try {
    const page = await openPage(browser, server.url, { width: 1280, height: 900 });
    await page.waitForFunction(() => document.querySelectorAll('#level option').length > 1);
    await page.select('#level', '1400');
    await newGame(page, { color: 'w', minutes: 3, inc: 2 });
    for (let i = 0; i < 5; i++) await userMove(page);
    await thinking(page);
    files.push(...await both(page, out, 'game-level'));

    // The trap, reviewed, then 6... Nf6 played instead of 6... Qxe4+.
    await importText(page, TRAP);
    await page.waitForFunction(() => document.body.dataset.result === '0-1' && !document.getElementById('review').disabled);
    await page.$eval('#review-seconds', (el) => { el.value = '0.5'; });
    await page.click('#review');
    await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 120000 });
    await page.click('#moves .san[data-ply="11"]');
    await page.waitForFunction(() => document.querySelector('#moves .current')?.dataset.ply === '11');
    const chess = new Chess();
    for (const san of (await movesOnPage(page)).slice(0, 11)) chess.move(san);
    await play(page, chess, chess.moves({ verbose: true }).find((m) => m.san === 'Nf6'));
    await page.waitForSelector('#moves .variation .var-move.current');
    await page.click('#moves .blunder .san');
    await page.waitForSelector('#mark-line', { visible: true });
    await page.click('#moves .variation .var-move');
    await page.waitForSelector('#moves .variation .var-move.current');
    files.push(...await both(page, out, 'review-variation'));

    await importText(page, ANNOTATED);
    await page.waitForFunction(() => document.querySelectorAll('#moves .comment').length === 3);
    await page.click('#moves .san[data-ply="35"]');
    await page.waitForFunction(() => document.querySelector('#moves .current')?.dataset.ply === '35');
    files.push(...await both(page, out, 'import-comments'));
    for (const f of files) console.log(path.join(out, f));
  } finally {
    await close();
    await server.stop();
  }
}

module.exports = { both };

if (require.main === module) {
  if (process.argv.length !== 3) {
    console.error('Usage: OBRIX_ENGINE=ENGINE node tools/web-screens/shots.js OUTDIR');
    process.exit(2);
  }
  main(process.argv[2]).catch((err) => { console.error(err); process.exit(1); });
}
