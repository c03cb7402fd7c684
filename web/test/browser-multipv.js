// Several engine lines on the page: the control asks obrix-plus for three,
// each is listed with its score and moves, and the best move's arrow comes
// with two thinner ones; the classic engine has the control greyed out.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { importText, newGame, withPage, text } = require('./browser-helpers');
const { plusEngine, engineUnderTest } = require('./helpers');

const OPENING = '1. e4 e5 2. Nf3 Nc6';

// The stroke widths of the arrows on the board, widest first.
const arrows = (page) => page.$$eval('svg.cg-shapes line', (els) => els
  .map((el) => Number(el.getAttribute('stroke-width'))).sort((a, b) => b - a));

// The widths once there are `n` arrows, read at that moment: a new depth
// may bring a line whose first move is another's for a moment.
const arrowsWhen = (page, n) => page.waitForFunction((k) => {
  const els = [...document.querySelectorAll('svg.cg-shapes line')];
  return els.length === k && els.map((el) => Number(el.getAttribute('stroke-width'))).sort((a, b) => b - a);
}, { timeout: 30000 }, n).then((h) => h.jsonValue());

module.exports = (env) => {
  test('three lines in analysis: each with its score and moves, and three arrows, the best one widest', { timeout: 90000 }, async () => {
    await withPage(env.browser, { engine: plusEngine(), args: ['--threads', '2', '--hash', '32'] }, async (page) => {
      await importText(page, OPENING);
      await page.waitForFunction(() => document.getElementById('pv').textContent !== '', { timeout: 30000 });
      assert.strictEqual(await text(page, '#engine-setup'), '2 threads · 32 MiB hash');
      assert.ok(!(await page.$eval('#lines-count', (el) => el.disabled)), 'obrix-plus takes more lines');
      await page.select('#lines-count', '3');
      await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 2
        && document.querySelectorAll('svg.cg-shapes line').length === 3, { timeout: 30000 });
      const listed = await page.$$eval('#lines li', (els) => els.map((el) => [el.dataset.rank, el.textContent]));
      assert.deepStrictEqual(listed.map(([rank]) => rank), ['2', '3']);
      const line = /^([+-]\d+\.\d|#-?\d+) 3\. \S+/;
      for (const [, t] of listed) assert.match(t, line);
      assert.match(await text(page, '#pv'), line, 'the best line leads with its score too');
      const widths = await arrowsWhen(page, 3);
      assert.ok(widths[0] > widths[1] && widths[1] > widths[2], `the best arrow widest, then thinner: ${widths}`);

      // Back to one line: one arrow, no list.
      await page.select('#lines-count', '1');
      await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 0
        && document.querySelectorAll('svg.cg-shapes line').length === 1, { timeout: 30000 });
      assert.match(await text(page, '#pv'), /^3\. \S+/);

      // A game against the engine is searched on one thread, and says so.
      await newGame(page, { color: 'b' });
      await page.waitForFunction(() => document.getElementById('engine-setup').textContent === '1 thread · 32 MiB hash',
        { timeout: 30000 });
    });
  });

  test('the classic engine: one line, the control greyed out, no threads or hash', { timeout: 60000 }, async () => {
    await withPage(env.browser, { engine: engineUnderTest(true) }, async (page) => {
      await importText(page, OPENING);
      await page.waitForFunction(() => document.getElementById('lines-count').disabled, { timeout: 30000 });
      assert.strictEqual(await text(page, '#engine-setup'), 'This engine takes no threads or hash setting.');
      await page.waitForFunction(() => document.getElementById('pv').textContent !== '', { timeout: 30000 });
      assert.strictEqual((await arrows(page)).length, 1);
    });
  });
};
