// The browser side of the page tests: Debian's chromium found and started
// headless, and the few ways a player touches the board.
'use strict';

const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { Chess } = require('chess.js');
const { startServer } = require('./helpers');

function findChromium() {
  if (process.env.CHROMIUM) {
    if (fs.existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
    throw new Error(`CHROMIUM is set to ${process.env.CHROMIUM}, which does not exist`);
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  throw new Error('the browser test needs Debian\'s chromium: install it (apt-get install chromium; the test command '
    + 'does so when run as root) or set CHROMIUM to the browser\'s path');
}

// A headless chromium with a profile of its own; close() removes both.
async function launchBrowser(width = 1100, height = 900) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'obrix-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, `--window-size=${width},${height}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true,
    defaultViewport: { width, height } });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page of its own (own storage) at `url`, collecting the page's errors.
async function openPage(browser, url, viewport = { width: 1100, height: 900 }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (err) => page.errors.push(err.message));
  // The page's confirm dialogs (before a resignation) are answered yes,
  // unless a test sets page.refuseDialogs; their texts are kept.
  page.dialogs = [];
  page.on('dialog', (d) => {
    page.dialogs.push(d.message());
    return page.refuseDialogs ? d.dismiss() : d.accept();
  });
  await page.goto(url);
  await page.waitForSelector('cg-board');
  return page;
}

// Pieces as the board shows them, "e4:white pawn" and so on, sorted.
const boardOnPage = (page) => page.$$eval('cg-board piece', (els) => els
  .filter((el) => !el.classList.contains('ghost') && !el.classList.contains('fading'))
  .map((el) => `${el.cgKey}:${el.className.replace(/ ?anim/, '').trim()}`).sort());

function boardOf(chess) {
  const names = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };
  return chess.board().flat().filter(Boolean)
    .map((p) => `${p.square}:${p.color === 'w' ? 'white' : 'black'} ${names[p.type]}`).sort();
}

const movesOnPage = (page) => page.$$eval('#moves .san', (els) => els.map((el) => el.textContent));

async function clickSquare(page, square) {
  const box = await (await page.$('cg-board')).boundingBox();
  const size = box.width / 8;
  const flipped = !!(await page.$('.cg-wrap.orientation-black'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]);
  const [x, y] = flipped ? [7 - file, rank - 1] : [file, 8 - rank];
  await page.mouse.click(box.x + (x + 0.5) * size, box.y + (y + 0.5) * size);
}

// Plays a move by two clicks, checking the targets the board offers first.
async function play(page, chess, move) {
  const legal = new Set(chess.moves({ square: move.from, verbose: true }).map((m) => m.to)).size;
  // The board draws on the next animation frame. A state message that
  // arrives just after the click (the engine reporting ready, say) redraws
  // the board and drops the selection: then the piece is clicked again.
  let shown = 0;
  for (let attempt = 0; attempt < 3 && shown !== legal; attempt++) {
    await clickSquare(page, move.from);
    shown = await page.waitForFunction((n) => document.querySelectorAll('cg-board square.move-dest').length === n,
      { timeout: 5000 }, legal).then(() => legal, () => page.$$eval('cg-board square.move-dest', (els) => els.length));
  }
  assert.strictEqual(shown, legal, `legal targets of ${move.from}`);
  await clickSquare(page, move.to);
}

const waitPlies = (page, n) => page.waitForFunction(
  (k) => document.querySelectorAll('#moves .san').length >= k || document.body.dataset.result !== '',
  { timeout: 60000 }, n);

const statusIs = (page, text, timeout = 30000) => page.waitForFunction(
  (t) => document.getElementById('status').textContent === t, { timeout }, text);

async function checkBoard(page) {
  const chess = new Chess();
  for (const san of await movesOnPage(page)) chess.move(san);
  await page.waitForFunction(() => !document.querySelector('cg-board piece.anim, cg-board piece.fading'));
  assert.deepStrictEqual(await boardOnPage(page), boardOf(chess));
  return chess;
}

// Presses a control of the panel. The engine's lines and the messages above
// the lower controls change their height as they come, so a click at where
// a control stood a moment ago may miss it: the control is pressed itself.
const press = (page, selector) => page.$eval(selector, (el) => el.click());

// Sets the new-game form and starts the game.
async function newGame(page, { color = 'w', minutes = 5, inc = 0, fen = '' } = {}) {
  await page.select('#color', color);
  await page.$eval('#base', (el, v) => { el.value = v; }, String(minutes));
  await page.$eval('#inc', (el, v) => { el.value = v; }, String(inc));
  await page.$eval('#fen', (el, v) => { el.value = v; }, fen);
  await page.click('#new');
}

async function importText(page, text) {
  await page.$eval('#import-text', (el, v) => { el.value = v; el.closest('details').open = true; }, text);
  await press(page, '#import');
}

const text = (page, selector) => page.$eval(selector, (el) => el.textContent);

// Where screenshots go: OBRIX_WEB_SCREENSHOTS, or a new temporary folder.
function shotsFolder() {
  const dir = process.env.OBRIX_WEB_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'obrix-web-shots-'));
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

module.exports = { findChromium, launchBrowser, openPage, boardOnPage, boardOf, movesOnPage, clickSquare, play,
  waitPlies, statusIs, checkBoard, newGame, importText, text, shotsFolder };

// The stand-in engine of fake-engine with its mode as arguments, behind a
// script the server can start as its engine.
function fakeEngine(...args) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'obrix-fake-')), 'engine');
  fs.writeFileSync(file, `#!/bin/sh\nexec "${process.execPath}" "${path.join(__dirname, 'fake-engine')}" ${args.join(' ')}\n`,
    { mode: 0o755 });
  return file;
}

// Whether an element takes space and can be seen.
const visible = (page, selector) => page.$eval(selector, (el) => {
  const style = getComputedStyle(el);
  return style.display !== 'none' && style.visibility !== 'hidden' && el.getBoundingClientRect().height > 0;
});

module.exports.fakeEngine = fakeEngine;
module.exports.visible = visible;

// Runs fn(page, server) on a new page of a new server (args and engine as
// for startServer), checks the page threw nothing, and stops the server.
async function withPage(browser, { args = [], engine, viewport } = {}, fn) {
  const server = await startServer(args, engine);
  try {
    const page = await openPage(browser, server.url, viewport);
    await fn(page, server);
    assert.deepStrictEqual(page.errors, [], 'errors on the page');
  } finally {
    await server.stop();
  }
}

module.exports.withPage = withPage;
module.exports.press = press;

// Reviews the game on the board at `seconds` a position, to its end.
async function runReview(page, seconds = 0.2) {
  await page.$eval('#review-seconds', (el, v) => { el.value = v; }, String(seconds));
  await press(page, '#review');
  await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 90000 });
}

module.exports.runReview = runReview;
