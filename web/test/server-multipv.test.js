// Several engine lines in analysis (MultiPV), and the server's threads and
// hash: sent only to an engine that announces those options, so that the
// classic edition, which announces none, goes on as before.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { withPage, isState, tmpLog, sentLines, plusEngine, engineUnderTest } = require('./helpers');
const { machineDefaults, parseArgs } = require('../server');

const OPENING = '1. e4 e5 2. Nf3 Nc6';
const infoOf = (fen, rank) => (m) => m.type === 'info' && m.fen === fen && m.multipv === rank && m.pv.length > 0;

test('obrix-plus: the hash at start, threads and three lines for the analysis, one line for the review, one thread for a game', async () => {
  const log = tmpLog();
  await withPage(['--log', log, '--threads', '2', '--hash', '32'], plusEngine(), async (page) => {
    const first = await page.next(isState());
    assert.deepStrictEqual([first.engine.threads, first.engine.hash, first.engine.options, first.lines],
      [2, 32, { multipv: true, threads: true, hash: true, searchmoves: true }, 1]);
    page.send({ type: 'import', text: OPENING });
    const st = await page.next(isState((m) => m.engine.status === 'analysing'));
    assert.deepStrictEqual(st.engine.options, { multipv: true, threads: true, hash: true, searchmoves: true });
    await page.next(infoOf(st.fen, 1));

    page.send({ type: 'lines', count: 3 });
    await page.next(isState((m) => m.lines === 3 && m.engine.status === 'analysing'));
    // The three lines of one iteration (lines of different depths may
    // share a first move).
    const byDepth = new Map();
    let three = null;
    while (!three) {
      const l = await page.next((m) => m.type === 'info' && m.fen === st.fen && m.pv.length > 0, 20000, 'a line');
      const lines = byDepth.get(l.depth) || [];
      lines[l.multipv - 1] = l;
      byDepth.set(l.depth, lines);
      if (lines.filter(Boolean).length === 3) three = lines;
    }
    assert.ok(three.every((l) => l.multipv <= 3), 'no more lines than asked for');
    assert.strictEqual(new Set(three.map((l) => l.bestUci)).size, 3, 'three lines with three first moves');
    for (const l of three) assert.ok(l.score && (l.score.cp !== undefined || l.score.mate !== undefined), JSON.stringify(l));

    page.send({ type: 'review', seconds: 0.1 });
    await page.next(isState((m) => m.review && !m.review.running), 30000, 'the end of the review');
    const sent = sentLines(log);
    const setup = sent.filter((l) => l.startsWith('setoption'));
    assert.deepStrictEqual(setup.slice(0, 2), ['setoption name Hash value 32', 'setoption name Threads value 2']);
    assert.ok(sent.indexOf('setoption name Threads value 2') < sent.indexOf('go infinite'), 'the analysis searches on two threads');
    // Three lines for the analysis; the review's positions get one each.
    const three3 = sent.indexOf('setoption name MultiPV value 3');
    assert.ok(three3 > 0 && sent[three3 + 2] === 'go infinite', sent.slice(three3, three3 + 3).join(' | '));
    // The review's five positions with one line; the analysis after it
    // goes on with three.
    const one = sent.indexOf('setoption name MultiPV value 1', three3);
    const again = sent.indexOf('setoption name MultiPV value 3', one);
    assert.ok(one > three3, 'the review asks for one line');
    const reviewed = sent.slice(one, again < 0 ? undefined : again).filter((l) => l === 'go infinite').length;
    assert.strictEqual(reviewed, 5, 'every position of the review with one line');

    // A game against the engine is played on one thread.
    page.send({ type: 'new', color: 'b', base: 60, inc: 0 });
    await page.next(isState((m) => m.mode === 'play' && m.moves.length === 1), 30000, 'the engine\'s first move');
    const played = sentLines(log);
    const go = played.findIndex((l) => l.startsWith('go wtime'));
    assert.strictEqual(played.slice(0, go).filter((l) => l.startsWith('setoption name Threads')).pop(), 'setoption name Threads value 1');
  });
});

test('the classic engine gets no setoption, shows one line, and more are refused', async () => {
  const log = tmpLog();
  await withPage(['--log', log], engineUnderTest(true), async (page) => {
    page.send({ type: 'import', text: OPENING });
    const st = await page.next(isState((m) => m.engine.status === 'analysing'));
    assert.deepStrictEqual(st.engine.options, { multipv: false, threads: false, hash: false, searchmoves: false });
    await page.next(infoOf(st.fen, 1));
    page.send({ type: 'lines', count: 2 });
    assert.match((await page.next((m) => m.type === 'error')).message, /one line only/);
    for (const count of [0, 6, '2', 2.5]) {
      page.send({ type: 'lines', count });
      assert.match((await page.next((m) => m.type === 'error')).message, /whole number from 1 to 5/, String(count));
    }
    page.send({ type: 'lines', count: 1 });
    await page.next(isState((m) => m.lines === 1 && m.engine.status === 'analysing'));
    await page.next(infoOf(st.fen, 1));
    assert.deepStrictEqual(sentLines(log).filter((l) => l.startsWith('setoption')), []);
  });
});

test('threads and hash default to what the machine can spare among the engines', () => {
  const GiB = 2 ** 30;
  const cases = [
    // engines, cores, memory, threads, hash (MiB)
    [2, 15, 64 * GiB, 3, 256],
    [1, 16, 8 * GiB, 8, 256],
    [2, 4, 2 * GiB, 1, 64],
    [4, 2, GiB, 1, 16],
    [1, 1, 512 * 2 ** 20, 1, 32],
  ];
  for (const [engines, cores, memory, threads, hash] of cases) {
    assert.deepStrictEqual(machineDefaults(engines, cores, memory), { threads, hash }, `${engines} engines, ${cores} cores`);
  }
  const o = parseArgs(['--threads', '2', '--hash', '64']);
  assert.deepStrictEqual([o.threads, o.hash], [2, 64]);
  assert.ok(parseArgs([]).threads >= 1);
  assert.throws(() => parseArgs(['--threads', '0']), /--threads takes a whole number from 1 to 1024/);
});
