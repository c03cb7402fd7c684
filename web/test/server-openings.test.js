// The opening of the position on the board in play and analysis, in the
// exported PGN, and a board without the ECO file.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { Chess } = require('chess.js');
const { withPage, connect, fakeEngine, isState, toMove } = require('./helpers');

const ECO = ['--eco', path.join(__dirname, 'data', 'openings.eco')];
const shown = (m) => m.opening && `${m.opening.eco} ${m.opening.name}`;

test('the opening is named by transposition, follows the analysis board into a variation, and goes into the PGN', async () => {
  await withPage(ECO, fakeEngine(), async (page) => {
    const trail = [];
    // The Italian by a transposition, then out of the book.
    page.send({ type: 'import', text: '1. Nf3 Nc6 2. e4 e5 3. Bc4 Bc5 4. a3' });
    let st = await page.next(isState((m) => m.mode === 'analysis' && m.moves.length === 7));
    trail.push(shown(st));
    for (const ply of [2, 4, 5, 6]) {
      page.send({ type: 'goto', ply });
      st = await page.next(isState((m) => m.view === ply));
      trail.push(shown(st));
    }
    assert.deepStrictEqual(trail, ['C50 Giuoco Piano', null, 'C44 King\'s Pawn Game', 'C50 Italian Game', 'C50 Giuoco Piano']);
    page.send({ type: 'goto', ply: 4 });
    await page.next(isState((m) => m.view === 4));
    page.send({ type: 'move', uci: 'd2d4' });
    st = await page.next(isState((m) => m.path.length === 3));
    assert.strictEqual(shown(st), 'C44 King\'s Pawn Game', 'a variation keeps the last name on its way');
    page.send({ type: 'export' });
    const pgn = new Chess();
    pgn.loadPgn((await page.next((m) => m.type === 'pgn')).pgn);
    assert.deepStrictEqual([pgn.getHeaders().ECO, pgn.getHeaders().Opening], ['C50', 'Giuoco Piano']);
  });
});

test('a game in play shows its opening; an imported PGN keeps an ECO header of its own', async () => {
  await withPage(ECO, async (page) => {
    page.send({ type: 'new', color: 'w', base: 120, inc: 0 });
    await page.next(toMove('w'));
    page.send({ type: 'move', uci: 'd2d4' });
    const st = await page.next(isState((m) => m.moves.length === 2));
    assert.strictEqual(shown(st), 'A40 Queen\'s Pawn');
    page.send({ type: 'import', text: '[ECO "A45"]\n[Opening "Indian"]\n\n1. d4 Nf6 *' });
    await page.next(isState((m) => m.mode === 'analysis' && m.moves.length === 2));
    page.send({ type: 'export' });
    const { pgn } = await page.next((m) => m.type === 'pgn');
    assert.match(pgn, /\[ECO "A45"\]\n\[Opening "Indian"\]/);
    assert.strictEqual(pgn.match(/\[ECO /g).length, 1);
  });
});

test('without the ECO file the board names no opening and says so once in its log', async () => {
  await withPage(['--eco', path.join(__dirname, 'data', 'no-such.eco')], fakeEngine(), async (page, server) => {
    page.send({ type: 'import', text: '1. d4 d5' });
    const st = await page.next(isState((m) => m.mode === 'analysis' && m.moves.length === 2));
    assert.strictEqual(st.opening, null);
    const other = await connect(server.url);
    other.send({ type: 'import', text: '1. e4 e5' });
    await other.next(isState((m) => m.mode === 'analysis' && m.moves.length === 2));
    other.ws.terminate();
    assert.strictEqual(server.errors().match(/no opening names: .*no-such\.eco cannot be read.*scid-data/g).length, 1, server.errors());
  });
});
