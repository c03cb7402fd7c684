// Learning from one's mistakes on the page, with obrix-plus: after a
// review the player goes through the marked moves of the side at the
// bottom of the board, tries a wrong move and a right one, asks for the
// solution and leaves.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { importText, withPage, press, runReview, play, text, boardOnPage, boardOf } = require('./browser-helpers');
const { plusEngine } = require('./helpers');

// 3... Nf6?? allows 4. Qxf7#.
const SCHOLAR = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const BEFORE = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3';

const learnIs = (page, statuses, timeout = 30000) => page.waitForFunction(
  (list) => list.includes(document.body.dataset.learn), { timeout }, statuses);

module.exports = (env) => {
  test('learning from mistakes: the position before the blunder, a wrong try, the solution, a right try, the way out', { timeout: 120000 }, async () => {
    await withPage(env.browser, { engine: plusEngine() }, async (page) => {
      await importText(page, SCHOLAR);
      await page.waitForFunction(() => document.body.dataset.result === '1-0');
      assert.ok(await page.$eval('#learn', (el) => el.disabled), 'nothing to learn before a review');
      await runReview(page);
      // Black's mistakes: Black at the bottom of the board.
      await press(page, '#flip');
      await page.waitForFunction(() => !document.getElementById('learn').disabled);
      assert.match(await text(page, '#learn'), /^Learn from your mistakes \(\d+\)$/);
      await press(page, '#learn');
      await learnIs(page, ['try']);
      assert.ok(!(await page.$eval('#learn-box', (el) => el.hidden)));
      const total = Number((await text(page, '#learn-progress')).split(' of ')[1]);
      assert.strictEqual(await text(page, '#learn-progress'), `1 of ${total}`);
      for (let k = 2; !(await text(page, '#learn-text')).startsWith('3… Nf6 was a blunder'); k++) {
        assert.ok(k <= total, 'Nf6 is among the marked moves');
        await press(page, '#learn-next');
        await page.waitForFunction((p) => document.getElementById('learn-progress').textContent.startsWith(`${p} of`), {}, k);
      }
      assert.strictEqual(await text(page, '#learn-text'), '3… Nf6 was a blunder. Find a better move for Black.');
      const before = new Chess(BEFORE);
      assert.deepStrictEqual(await boardOnPage(page), boardOf(before), 'the board stands before the blunder');
      assert.strictEqual(await page.$$eval('svg.cg-shapes line', (els) => els.length), 0, 'no engine arrow gives it away');
      const title = () => page.$eval('#moves .san[data-ply="6"]', (el) => el.parentElement.title);
      assert.match(await title(), /^a blunder \(loses \d+\.\d\d pawns\)$/, 'nor the mark\'s tooltip');

      // A wrong try: the board goes back, the page says so.
      await play(page, before, { from: 'a7', to: 'a6' });
      await learnIs(page, ['wrong']);
      assert.strictEqual(await text(page, '#learn-text'), 'a6 is not good enough: it allows a mate. Try again.');
      await page.waitForFunction(() => !document.querySelector('cg-board piece.anim'));
      assert.deepStrictEqual(await boardOnPage(page), boardOf(before));

      await press(page, '#learn-solution');
      await learnIs(page, ['solution']);
      const solution = /^The engine's choice here is (\S+)\.$/.exec(await text(page, '#learn-text'))[1];
      assert.doesNotThrow(() => new Chess(BEFORE).move(solution));
      await page.waitForFunction(() => document.querySelectorAll('svg.cg-shapes line').length === 1, { timeout: 5000 }); // its arrow
      assert.ok((await title()).endsWith(`better was ${solution}`));

      // A right try: the solution itself.
      const m = new Chess(BEFORE).move(solution);
      await play(page, before, { from: m.from, to: m.to });
      await learnIs(page, ['best', 'good']);
      assert.strictEqual(await text(page, '#learn-text'), `${solution} is the engine's choice. Well found.`);
      assert.ok(await page.$eval('#learn-solution', (el) => el.hidden));

      // To the end, then out.
      while (await page.evaluate(() => document.body.dataset.learn !== 'done')) {
        const was = await text(page, '#learn-progress');
        await press(page, '#learn-next');
        await page.waitForFunction((p) => document.getElementById('learn-progress').textContent !== p
          || document.body.dataset.learn === 'done', {}, was);
      }
      assert.strictEqual(await text(page, '#learn-progress'), `${total} of ${total}`);
      await press(page, '#learn-stop');
      await page.waitForFunction(() => document.getElementById('learn-box').hidden && document.body.dataset.engine === 'analysing');
    });
  });
};
