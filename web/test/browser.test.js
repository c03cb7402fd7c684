// The page in Debian's chromium, headless, used as a player uses it: clicks
// on squares, the engine's answers, the board read back from the page and
// compared with chess.js, a game to its end, the PGN export.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { Chess } = require('chess.js');
const { startServer, hopelessMove } = require('./helpers');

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
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]);
  await page.mouse.click(box.x + (file + 0.5) * size, box.y + (8 - rank + 0.5) * size);
}

// Plays a move by two clicks, checking the targets the board offers first.
async function play(page, chess, move) {
  const legal = chess.moves({ square: move.from }).length;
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

async function checkBoard(page) {
  const chess = new Chess();
  for (const san of await movesOnPage(page)) chess.move(san);
  await page.waitForFunction(() => !document.querySelector('cg-board piece.anim, cg-board piece.fading'));
  assert.deepStrictEqual(await boardOnPage(page), boardOf(chess));
  return chess;
}

test('a game in the browser: clicks, the engine\'s answers, the end and the PGN', { timeout: 240000 }, async () => {
  const executablePath = findChromium();
  const shots = process.env.OBRIX_WEB_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'obrix-web-shots-'));
  fs.mkdirSync(shots, { recursive: true });
  const server = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'obrix-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--window-size=1100,900'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args, headless: true, defaultViewport: { width: 1100, height: 900 } });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.goto(server.url);
    await page.waitForSelector('cg-board');

    // The first moves, a takeback and the flip.
    await page.$eval('#base', (el) => { el.value = '0.5'; });
    await page.$eval('#inc', (el) => { el.value = '0'; });
    await page.click('#new');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Your move.');
    await play(page, new Chess(), { from: 'e2', to: 'e4' });
    await waitPlies(page, 2);
    await checkBoard(page);
    await page.click('#takeback');
    await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 0);
    assert.deepStrictEqual(await boardOnPage(page), boardOf(new Chess()));
    await page.click('#flip');
    assert.ok(await page.$('.cg-wrap.orientation-black'), 'the board is flipped');
    await page.click('#flip');

    // Then the worst moves the user can find, until the game ends.
    let chess = new Chess();
    while (!(await page.evaluate(() => document.body.dataset.result))) {
      await page.waitForFunction(() => document.getElementById('status').textContent === 'Your move.'
        || document.body.dataset.result !== '', { timeout: 60000 });
      if (await page.evaluate(() => document.body.dataset.result)) break;
      chess = await checkBoard(page);
      await play(page, chess, hopelessMove(chess));
      await waitPlies(page, chess.history().length + 2);
    }
    chess = await checkBoard(page);
    const result = await page.evaluate(() => document.body.dataset.result);
    const status = await page.$eval('#status', (el) => el.textContent);
    if (chess.isCheckmate()) assert.strictEqual(status, `${chess.turn() === 'w' ? 'Black' : 'White'} wins by checkmate. ${result}`);
    else assert.match(status, /Draw|lost on time/);
    assert.ok(await page.$$eval('#graph circle', (els) => els.length) > 0, 'the evaluation graph has points');

    await page.click('#export');
    await page.waitForFunction(() => document.getElementById('pgn').value !== '');
    const pgn = await page.$eval('#pgn', (el) => el.value);
    const back = new Chess();
    back.loadPgn(pgn);
    assert.deepStrictEqual(back.history(), chess.history());
    assert.strictEqual(back.getHeaders().Result, result);
    assert.strictEqual(back.getHeaders().TimeControl, '30+0');
    assert.match(pgn, /\[%clk 0:00:\d\d\] \[%eval /);
    await page.$eval('#pgn-box', (el) => { el.open = false; });

    const file = path.join(shots, 'final-position.png');
    await page.screenshot({ path: file });
    console.log(`${status} after ${chess.history().length} plies: ${chess.history().join(' ')}`);
    console.log(`screenshot: ${file}`);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
