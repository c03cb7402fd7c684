// Learning from one's mistakes after a review, with obrix-plus: the side's
// marked moves oldest first, each try judged by a short search of it
// against the engine's choice at the same depth, the solution on request.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { Chess } = require('chess.js');
const { withPage, isState, tmpLog, sentLines, plusEngine, engineUnderTest } = require('./helpers');
const { DEPTH } = require('../lib/learn');

// 3... Nf6?? allows 4. Qxf7#; 3... g6 (or a queen to e7 or f6) holds.
const SCHOLAR = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const DEFENCES = ['g6', 'Qe7', 'Qf6'];

const errorOf = (page) => page.next((m) => m.type === 'error').then((m) => m.message);
const learnIs = (pred) => isState((m) => m.learn && pred(m.learn));

async function reviewed(page) {
  page.send({ type: 'import', text: SCHOLAR });
  await page.next(isState((m) => m.result === '1-0'));
  page.send({ type: 'review', seconds: 0.2 });
  return page.next(isState((m) => m.review && !m.review.running), 60000, 'the end of the review');
}

test('the lessons walk through Black\'s marked moves: a wrong try, a right one, the solution, and the way out', async () => {
  const log = tmpLog();
  await withPage(['--log', log], plusEngine(), async (page) => {
    const done = await reviewed(page);
    const own = done.moves.map((m, i) => i).filter((i) => i % 2 === 1 && done.moves[i].mark);
    assert.ok(own.includes(5), `Nf6 is marked: ${JSON.stringify(done.moves.map((m) => m.mark))}`);

    page.send({ type: 'learn' });
    assert.match(await errorOf(page), /whose mistakes/, 'an imported game says no side of its own');
    page.send({ type: 'learn', side: 'b' });
    let st = await page.next(learnIs((l) => l.status === 'try'));
    assert.deepStrictEqual([st.learn.index, st.learn.total, st.learn.ply], [0, own.length, own[0]]);
    assert.strictEqual(st.engine.status, 'ready', 'no analysis runs to give the answer away');

    // On to the blunder, the oldest first.
    for (let k = 1; k <= own.indexOf(5); k++) {
      page.send({ type: 'learn-next' });
      st = await page.next(learnIs((l) => l.index === k));
      assert.strictEqual(st.learn.ply, own[k]);
    }
    const before = new Chess();
    for (const m of done.moves.slice(0, 5)) before.move(m.uci);
    assert.deepStrictEqual([st.learn.played, st.learn.kind, st.fen, st.path], ['Nf6', done.moves[5].mark.kind, before.fen(), [5]]);
    assert.strictEqual(st.learn.solution, null, 'the solution stays hidden until asked for');
    assert.deepStrictEqual(st.moves[5].mark, { ...done.moves[5].mark, best: null }, 'the mark of the move on view too');

    // The game's own move, then one that allows the same mate: both wrong.
    page.send({ type: 'move', uci: 'g8f6' });
    st = await page.next(learnIs((l) => l.status === 'wrong'));
    assert.deepStrictEqual([st.learn.tried, st.learn.loss], ['Nf6', done.moves[5].mark.loss]);
    page.send({ type: 'move', uci: 'a7a6' });
    await page.next(learnIs((l) => l.status === 'checking' && l.tried === 'a6'));
    st = await page.next(learnIs((l) => l.status === 'wrong' && l.tried === 'a6'), 30000);
    assert.ok(st.learn.loss > 200 && st.learn.mated, `a6 allows the mate: ${JSON.stringify(st.learn)}`);
    assert.deepStrictEqual([st.moves.length, st.fen], [7, before.fen()], 'a try leaves the game as it was');

    // The defences, each searched but the review's own choice: a try is
    // right exactly when it gives away 50 centipawns or less, and one of
    // them is. Then the engine's choice at the search's depth, which the
    // log shows, is its choice whatever the review had.
    const best = done.moves[5].mark.best;
    const judged = [];
    for (const san of DEFENCES) {
      page.send({ type: 'move', uci: new Chess(before.fen()).move(san).lan });
      st = await page.next(learnIs((l) => l.tried === san && l.status !== 'checking'), 30000, `the judgement of ${san}`);
      const right = ['best', 'good'].includes(st.learn.status);
      assert.strictEqual(right, st.learn.loss <= 50, JSON.stringify(st.learn));
      if (st.learn.status === 'best') assert.strictEqual(st.learn.loss, 0, 'the engine\'s choice gives away nothing');
      assert.strictEqual(st.learn.solution, right ? best : null, 'a right try shows the engine\'s choice, a wrong one does not');
      judged.push(right);
    }
    assert.ok(judged.some(Boolean), 'a defence is right');
    const log1 = fs.readFileSync(log, 'utf8').split('\n');
    const asked = log1.findIndex((l) => l.endsWith(`> go depth ${DEPTH}`));
    const choice = log1.slice(asked).find((l) => / < bestmove /.test(l)).split(' ')[3];
    page.send({ type: 'move', uci: choice });
    st = await page.next(learnIs((l) => l.tried === new Chess(before.fen()).move(choice).san && l.status !== 'checking'));
    assert.deepStrictEqual([st.learn.status, st.learn.loss], ['best', 0]);

    page.send({ type: 'learn-solution' });
    st = await page.next(learnIs((l) => l.status === 'solution'));
    assert.deepStrictEqual(st.moves[5].mark, done.moves[5].mark);
    assert.strictEqual(before.move(st.learn.solution).lan, st.learn.solutionUci);
    const searches = sentLines(log).filter((l) => l.startsWith(`go depth ${DEPTH}`));
    assert.ok(searches.includes(`go depth ${DEPTH}`) && searches.includes(`go depth ${DEPTH} searchmoves a7a6`), searches.join(' | '));

    // After the last one the lessons are done; the way out goes back to
    // the analysis at that position.
    for (let k = own.indexOf(5) + 1; k <= own.length; k++) page.send({ type: 'learn-next' });
    st = await page.next(learnIs((l) => l.status === 'done'));
    assert.deepStrictEqual([st.learn.index, st.learn.total], [own.length, own.length]);
    page.send({ type: 'learn-stop' });
    st = await page.next(isState((m) => m.learn === null && m.engine.status === 'analysing'));
    assert.strictEqual(st.mode, 'analysis');
  });
});

test('the lessons need a review, a marked move of the side, and an engine that judges a single move', async () => {
  await withPage([], engineUnderTest(true), async (page) => {
    page.send({ type: 'import', text: SCHOLAR });
    await page.next(isState((m) => m.result === '1-0'));
    page.send({ type: 'learn', side: 'b' });
    assert.match(await errorOf(page), /needs a finished review/);
    await reviewed(page);
    page.send({ type: 'learn', side: 'b' });
    assert.match(await errorOf(page), /cannot judge a single move/);
    page.send({ type: 'learn-next' });
    assert.match(await errorOf(page), /Start learning/);
  });
});
