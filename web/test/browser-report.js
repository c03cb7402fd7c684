// The game report on the page after a review with obrix-plus: the table
// above the move list agrees with the server's report, the marks in the
// list and the points of the graph.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { importText, withPage, runReview } = require('./browser-helpers');
const { plusEngine } = require('./helpers');

// White walks into a known trap: 6. Rf1?? allows a mate in two.
const TRAP = '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1';

const reportTable = (page) => page.$$eval('#report tr', (rows) => rows.map((tr) => [tr.dataset.row || 'head',
  ...[...tr.querySelectorAll('[data-side]')].map((c) => c.textContent)]));

module.exports = (env) => {
  test('after a review the report table gives each side\'s accuracy, loss and marks, as the graph and the list do', { timeout: 120000 }, async () => {
    await withPage(env.browser, { engine: plusEngine() }, async (page, server) => {
      await importText(page, TRAP);
      await page.waitForFunction(() => document.body.dataset.result === '0-1');
      assert.ok(await page.$eval('#report', (el) => el.hidden), 'no report before a review');
      await runReview(page);
      await page.waitForSelector('#report', { visible: true });
      const rows = await reportTable(page);
      assert.deepStrictEqual(rows.map((r) => r[0]), ['head', 'accuracy', 'acpl', 'inaccuracy', 'mistake', 'blunder']);
      assert.deepStrictEqual(rows[0].slice(1), ['Ann', 'Bob']);

      // The figures are the server's, as the saved game keeps them.
      const id = await page.evaluate(() => localStorage.getItem('obrix.gameId'));
      const { report } = JSON.parse(fs.readFileSync(path.join(server.data, `${id}.json`), 'utf8')).game.review;
      const byRow = Object.fromEntries(rows.slice(1).map(([key, w, b]) => [key, { w, b }]));
      for (const side of ['w', 'b']) {
        assert.strictEqual(byRow.accuracy[side], `${report[side].accuracy.toFixed(1)}%`);
        assert.strictEqual(byRow.acpl[side], String(report[side].acpl));
        // Each count is the marks of that side in the move list.
        for (const kind of ['inaccuracy', 'mistake', 'blunder']) {
          const inList = await page.$$eval(`#moves .ply.${kind} .san`, (els, odd) => els
            .filter((el) => Number(el.dataset.ply) % 2 === odd).length, side === 'w' ? 1 : 0);
          assert.strictEqual(byRow[kind][side], String(inList), `${side} ${kind}`);
        }
      }
      assert.ok(Number(byRow.blunder.w) >= 1, `White's blunder is counted: ${JSON.stringify(rows)}`);
      // The graph marks every counted move with a larger point of its colour.
      for (const kind of ['inaccuracy', 'mistake', 'blunder']) {
        const points = await page.$$eval(`#graph circle.${kind}`, (els) => els.filter((c) => Number(c.getAttribute('r')) > 3).length);
        assert.strictEqual(points, Number(byRow[kind].w) + Number(byRow[kind].b), kind);
      }
      // The table stands above the move list.
      const [tableY, listY] = await page.evaluate(() => ['report', 'moves'].map((id) => document.getElementById(id).getBoundingClientRect().top));
      assert.ok(tableY < listY);
    });
  });
};
