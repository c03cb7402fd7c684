// The game review with the real engine: every position searched for the
// set time, each move judged by the evaluation it gave away.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { withPage, isState, tmpLog, sentLines, toMove } = require('./helpers');
const { judge, held } = require('../lib/review');

const SCHOLAR = '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';

test('a review searches every position for its time and marks the move that allowed mate as a blunder', async () => {
  const log = tmpLog();
  await withPage(['--log', log], async (page) => {
    page.send({ type: 'import', text: SCHOLAR });
    await page.next(isState((m) => m.result === '1-0'));
    page.send({ type: 'review', seconds: 0.3 });
    const running = await page.next(isState((m) => m.review && m.review.running));
    assert.deepStrictEqual([running.review.total, running.review.seconds], [8, 0.3]);
    const done = await page.next(isState((m) => m.review && !m.review.running), 60000, 'the end of the review');
    assert.strictEqual(done.review.done, 8);
    const nf6 = done.moves[5];
    assert.strictEqual(nf6.san, 'Nf6');
    assert.strictEqual(nf6.mark.kind, 'blunder');
    const before = new Chess();
    for (const m of done.moves.slice(0, 5)) before.move(m.uci);
    assert.ok(before.moves().includes(nf6.mark.best) && nf6.mark.best !== 'Nf6', nf6.mark.best);
    assert.strictEqual(done.moves[6].mark, null, 'the mate itself is the best move');
    assert.ok(done.moves.slice(0, 6).every((m) => m.eval), 'every searched position has its evaluation');
    assert.deepStrictEqual(done.moves[6].eval, { mate: 0, winner: 'w' });
    // Seven positions searched (the last is mate), each with go infinite;
    // all but the mate in one, which the engine ends by itself, stopped.
    // The report counts each side's marks and has its figures in range.
    const { report } = done.review;
    for (const [side, first] of [['w', 0], ['b', 1]]) {
      const own = done.moves.filter((m, i) => i % 2 === first && m.mark);
      for (const kind of ['inaccuracy', 'mistake', 'blunder']) {
        assert.strictEqual(report[side][kind], own.filter((m) => m.mark.kind === kind).length, `${side} ${kind}`);
      }
      assert.ok(report[side].accuracy >= 0 && report[side].accuracy <= 100, JSON.stringify(report));
    }
    assert.deepStrictEqual([report.w.moves, report.b.moves], [4, 3]);
    assert.ok(report.b.blunder >= 1 && report.b.acpl > report.w.acpl && report.b.accuracy < report.w.accuracy, JSON.stringify(report));
    const searches = sentLines(log).filter((l) => /^(go|stop)/.test(l)).join(' ');
    assert.strictEqual(searches.slice(0, 113), `${'go infinite stop '.repeat(6)}go infinite`);

    // The review is kept with the game, which the list now holds.
    page.send({ type: 'games' });
    const { games } = await page.next((m) => m.type === 'games');
    assert.deepStrictEqual(games.map((g) => [g.id, g.white, g.result]), [[done.id, 'Ann', '1-0']]);
    page.send({ type: 'import', text: '4k3/8/8/8/8/8/8/4KQ2 w - - 0 1' });
    await page.next(isState((m) => m.moves.length === 0));
    page.send({ type: 'open', id: done.id });
    const opened = await page.next(isState((m) => m.id === done.id));
    assert.deepStrictEqual(opened.moves.map((m) => m.mark), done.moves.map((m) => m.mark));
    assert.deepStrictEqual(opened.review, { ...done.review, running: false });
  });
});

test('a stopped review keeps what it has done; a review is refused where there is nothing to judge', async () => {
  await withPage([], async (page) => {
    page.send({ type: 'review', seconds: 1 });
    assert.match((await page.next((m) => m.type === 'error')).message, /no game to review/);
    page.send({ type: 'new', color: 'w', base: 300, inc: 0 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'e2e4' });
    await page.next(isState((m) => m.moves.length === 2));
    page.send({ type: 'review', seconds: 1 });
    assert.match((await page.next((m) => m.type === 'error')).message, /reviewed once it is over/);
    page.send({ type: 'import', text: SCHOLAR });
    await page.next(isState((m) => m.result === '1-0'));
    for (const seconds of [0, 61, '1']) {
      page.send({ type: 'review', seconds });
      assert.match((await page.next((m) => m.type === 'error')).message, /time per position must be a number of seconds from 0.1 to 60/);
    }
    page.send({ type: 'review', seconds: 0.5 });
    await page.next(isState((m) => m.review && m.review.running && m.review.done >= 2), 30000);
    page.send({ type: 'review-stop' });
    const stopped = await page.next(isState((m) => m.review && !m.review.running));
    assert.ok(stopped.review.done >= 2 && stopped.review.done < 8, `${stopped.review.done} done`);
    assert.ok(stopped.moves[0].eval, 'the first move keeps its evaluation');
    page.send({ type: 'goto', ply: 3 });
    await page.next(isState((m) => m.view === 3 && m.engine.status === 'analysing'), 10000, 'the analysis going on');
  });
});

test('marks follow the loss from the mover\'s view, with mates held to the same scale', () => {
  const cases = [
    // before, after (White's view), mover, expected mark
    [30, -20, 'w', 'inaccuracy'],
    [30, -80, 'w', 'mistake'],
    [30, -200, 'w', 'blunder'],
    [-30, 200, 'b', 'blunder'],
    [30, 200, 'w', null],
    [held({ mate: 3 }), held({ cp: 1500 }), 'w', null],
    [held({ cp: -400 }), held({ mate: -2 }), 'w', 'blunder'],
    [held({ mate: 2 }), held({ cp: 0 }), 'w', 'blunder'],
  ];
  for (const [before, after, mover, kind] of cases) {
    const mark = judge(before, after, mover, 'e2e4', 'd2d4', 'd4');
    assert.strictEqual(mark && mark.kind, kind, `${before} -> ${after}, ${mover}`);
  }
  assert.strictEqual(judge(30, -500, 'w', 'd2d4', 'd2d4', 'd4'), null, 'the engine\'s own move is never marked');
});
