// Analysis keeps the game: a move off the line starts a variation, kept
// with the game and in its PGN; and an imported PGN keeps every header,
// comment and NAG, and stays in the saved games.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { flatPgn, withPage, fakeEngine, isState } = require('./helpers');

const SCHOLAR = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const sans = (line) => line.map((m) => m.san).join(' ');

test('a move at an earlier position starts a variation: the game and its review marks stay', async () => {
  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'import', text: SCHOLAR });
    const imported = await page.next(isState((m) => m.result === '1-0'));
    page.send({ type: 'review', seconds: 0.1 });
    const reviewed = await page.next(isState((m) => m.review && !m.review.running && m.review.done === 8), 30000);
    const marks = reviewed.moves.map((m) => m.mark);

    // 3... g6 instead of 3... Nf6, then on in that line; 3... Nf6 again
    // follows the game; 3... g6 again enters the variation.
    page.send({ type: 'goto', ply: 5 });
    await page.next(isState((m) => m.view === 5));
    page.send({ type: 'move', uci: 'g7g6' });
    let st = await page.next(isState((m) => m.path.join() === '5,0,1'));
    page.send({ type: 'move', uci: 'h5f3' });
    st = await page.next(isState((m) => m.path.join() === '5,0,2'));
    assert.strictEqual(sans(st.moves), sans(imported.moves), 'the main line stays');
    assert.deepStrictEqual(st.moves.map((m) => m.mark), marks, 'and its marks');
    assert.deepStrictEqual([st.result, st.id], ['1-0', imported.id]);
    assert.strictEqual(sans(st.moves[5].variations[0]), 'g6 Qf3');
    assert.strictEqual(st.fen, new Chess('r1bqkbnr/pppp1p1p/2n3p1/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR b KQkq - 1 4').fen());
    // A variation inside the variation, and the keys' way through it.
    page.send({ type: 'goto', path: [5, 0, 1] });
    await page.next(isState((m) => m.path.join() === '5,0,1'));
    page.send({ type: 'move', uci: 'h5e5' });
    st = await page.next(isState((m) => m.path.join() === '5,0,1,0,1'));
    assert.strictEqual(st.moves[5].variations[0][1].variations[0][0].san, 'Qxe5+');
    for (const path of [[5, 1, 1], [5, 0, 3], [9], [1, 2], 'x']) {
      page.send({ type: 'goto', path });
      assert.match((await page.next((m) => m.type === 'error')).message, /No such move/, JSON.stringify(path));
    }
    page.send({ type: 'goto', path: [5] });
    await page.next(isState((m) => m.path.join() === '5'));
    page.send({ type: 'move', uci: 'g8f6' });
    await page.next(isState((m) => m.path.join() === '6'));
    page.send({ type: 'goto', ply: 5 });
    await page.next(isState((m) => m.path.join() === '5'));
    page.send({ type: 'move', uci: 'g7g6' });
    st = await page.next(isState((m) => m.path.join() === '5,0,1'));
    assert.strictEqual(st.moves[5].variations.length, 1, 'no second copy of the variation');

    // Kept with the game (opened again from the list) and in its PGN.
    page.send({ type: 'export' });
    const { pgn } = await page.next((m) => m.type === 'pgn');
    assert.match(flatPgn(pgn), /3\. Bc4 3\.\.\. Nf6 \(3\.\.\. g6 4\. Qf3 \(4\. Qxe5\+\)\) 4\. Qxf7# 1-0/);
    page.send({ type: 'import', text: '1. d4 *' });
    await page.next(isState((m) => m.moves.length === 1));
    page.send({ type: 'open', id: imported.id });
    st = await page.next(isState((m) => m.id === imported.id));
    assert.strictEqual(sans(st.moves[5].variations[0]), 'g6 Qf3');
    page.send({ type: 'export' });
    assert.strictEqual((await page.next((m) => m.type === 'pgn')).pgn, pgn, 'the same PGN after a reopening');
  });
});

const MORPHY = `[Event "Paris"]
[Site "Paris FRA"]
[Date "1858.??.??"]
[Round "?"]
[White "Paul Morphy"]
[Black "Duke Karl / Count Isouard"]
[Result "1-0"]
[ECO "C41"]
[Annotator "Someone"]

{The opera game.} 1. e4 e5 2. Nf3 d6 {Philidor's defence.} 3. d4 Bg4?! $146 (3... exd4) 4. dxe5 Bxf3
5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3! Qe7 8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7
12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0`;

test('an imported PGN keeps its headers, comments and NAGs, exports them, and is kept in the saved games', async () => {
  await withPage([], fakeEngine(), async (page) => {
    page.send({ type: 'import', text: MORPHY });
    const st = await page.next(isState((m) => m.moves.length === 33));
    assert.strictEqual(st.comment, 'The opera game.');
    assert.deepStrictEqual([st.moves[3].comment, st.moves[5].nags, st.moves[12].nags], ['Philidor\'s defence.', [6, 146], [1]]);
    assert.strictEqual(sans(st.moves[5].variations[0]), 'exd4');
    assert.deepStrictEqual([st.headers.Event, st.headers.Date, st.headers.ECO], ['Paris', '1858.??.??', 'C41']);
    assert.match(st.id, /^[0-9a-f]{16}$/, 'the import is kept');

    page.send({ type: 'export' });
    const { pgn } = await page.next((m) => m.type === 'pgn');
    for (const part of ['[Event "Paris"]', '[Site "Paris FRA"]', '[Date "1858.??.??"]', '[Round "?"]', '[ECO "C41"]',
      '[Annotator "Someone"]', '{The opera game.} 1. e4', 'd6 {Philidor\'s defence.} 3. d4 Bg4?! $146 (3... exd4) 4. dxe5',
      '7. Qb3! Qe7']) {
      assert.ok(flatPgn(pgn).includes(part), `${part} in\n${pgn}`);
    }
    page.send({ type: 'games' });
    const { games } = await page.next((m) => m.type === 'games');
    assert.deepStrictEqual(games.map((g) => [g.id, g.white, g.black, g.event, g.date]),
      [[st.id, 'Paul Morphy', 'Duke Karl / Count Isouard', 'Paris', '1858.??.??']]);
  });
});
