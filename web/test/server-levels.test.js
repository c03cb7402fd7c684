// Playing at a level: the engine is set to it for its own moves only, the
// game keeps it (its name, the PGN's Elo header, the list, the rematch),
// and an engine without levels is only offered full strength.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { engineUnderTest, withPage, isState, toMove, tmpLog, sentLines } = require('./helpers');

const options = (sent) => sent.filter((l) => /^(setoption name UCI_|go)/.test(l)).map((l) => l.replace(/ wtime .*/, ' clocks'));

test('a game at a level: the engine plays at it, analysis after it at full strength, and the game shows it', async () => {
  const log = tmpLog();
  await withPage(['--log', log], async (page) => {
    const first = await page.next(isState());
    assert.deepStrictEqual(first.engine.profile.levels, [800, 1000, 1200, 1400, 1600, 1800]);
    page.send({ type: 'new', color: 'w', base: 60, inc: 0, level: 1500 });
    assert.match((await page.next((m) => m.type === 'error')).message, /level of 800, 1000, .* or full strength/);

    page.send({ type: 'new', color: 'w', base: 60, inc: 0, level: 1200 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'e2e4' });
    const st = await page.next(isState((m) => m.moves.length === 2));
    assert.match(st.players.b, /^Obrix Plus \S+ \(level 1200\)$/);
    assert.strictEqual(st.level, 1200);
    // The game left for the analysis board: the same engine, at full strength.
    page.send({ type: 'analysis' });
    await page.next(isState((m) => m.mode === 'analysis' && m.result === '*' && m.engine.status === 'analysing'));
    page.send({ type: 'engine', on: false });
    await page.next(isState((m) => !m.analysisOn));
    assert.deepStrictEqual(options(sentLines(log)), ['setoption name UCI_LimitStrength value true',
      'setoption name UCI_Elo value 1200', 'go clocks', 'setoption name UCI_LimitStrength value false', 'go infinite']);

    page.send({ type: 'export' });
    const pgn = new Chess();
    pgn.loadPgn((await page.next((m) => m.type === 'pgn')).pgn);
    const h = pgn.getHeaders();
    assert.deepStrictEqual([h.White, h.BlackElo, h.WhiteElo], ['Player', '1200', undefined]);
    assert.match(h.Black, /\(level 1200\)$/);
    page.send({ type: 'games' });
    const [listed] = (await page.next((m) => m.type === 'games')).games;
    assert.deepStrictEqual([listed.level, /\(level 1200\)$/.test(listed.black)], [1200, true]);
  });
});

test('a rematch keeps the level; a game at full strength sets none', async () => {
  const log = tmpLog();
  await withPage(['--log', log], async (page) => {
    page.send({ type: 'new', color: 'b', base: 60, inc: 0, level: 800 });
    await page.next(toMove('b'));
    page.send({ type: 'resign' });
    await page.next(isState((m) => m.result === '1-0'));
    page.send({ type: 'rematch' });
    const again = await page.next(toMove('w'));
    assert.deepStrictEqual([again.level, again.players.w], [800, 'Player']);
    assert.match(again.players.b, /\(level 800\)$/);
    page.send({ type: 'resign' });
    await page.next(isState((m) => m.result === '0-1'));
    page.send({ type: 'new', color: 'b', base: 60, inc: 0, level: null });
    const full = await page.next(toMove('b'));
    assert.deepStrictEqual([full.level, /level/.test(full.players.w)], [null, false]);
    // Each game has an engine process of its own, which starts at full strength.
    assert.deepStrictEqual(options(sentLines(log)), ['setoption name UCI_LimitStrength value true',
      'setoption name UCI_Elo value 800', 'go clocks', 'go clocks']);
  });
});

test('the classic engine offers no level and is sent no option', async () => {
  const log = tmpLog();
  await withPage(['--log', log], engineUnderTest(true), async (page) => {
    const first = await page.next(isState());
    assert.deepStrictEqual(first.engine.profile, { name: first.engine.profile.name, levels: [], multiPv: 1, threads: 1, fenRights: false });
    assert.match(first.engine.profile.name, /^Obrix /);
    page.send({ type: 'new', color: 'w', base: 60, inc: 0, level: 1200 });
    assert.match((await page.next((m) => m.type === 'error')).message, /full strength only/);
    page.send({ type: 'new', color: 'b', base: 60, inc: 0 });
    const st = await page.next(toMove('b'));
    assert.strictEqual(st.players.w, first.engine.profile.name);
    assert.ok(!sentLines(log).some((l) => l.startsWith('setoption')));
  });
});
