// The page's state changes only through its named changes, each of which
// leaves the mode, the game, its Play and the board's place consistent.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { PageState } = require('../lib/page-state');
const { GameRecord } = require('../lib/game-record');
const { Session } = require('../lib/session');

const game = (...ucis) => new GameRecord({ moves: ucis.map((uci) => ({ uci, san: uci })) });
const seen = (s) => ({ mode: s.mode, plies: s.game.moves.length, play: s.play, path: s.path, stored: s.stored, end: s.analysisEnd });

test('each change sets every field that goes with it', () => {
  const play = { user: 'w' };
  const cases = [
    ['a new game starts at its first position, any end of analysis forgotten', (s) => {
      s.startAnalysis(game('e2e4'));
      s.setAnalysisEnd({ ply: 1 });
      s.startPlay(game(), play);
    }, { mode: 'play', plies: 0, play, path: [0], stored: false, end: null }],
    ['the game in play opens on the analysis board at its end, its Play kept', (s) => {
      s.startPlay(game('e2e4', 'e7e5'), play);
      s.startAnalysis();
    }, { mode: 'analysis', plies: 2, play, path: [2], stored: false, end: null }],
    ['a review started on the analysis board leaves it where it stands', (s) => {
      s.startAnalysis(game('e2e4', 'e7e5'));
      s.goTo([1]);
      s.startAnalysis();
    }, { mode: 'analysis', plies: 2, play: null, path: [1], stored: false, end: null }],
    ['an imported game drops the Play of the last one', (s) => {
      s.startPlay(game(), play);
      s.startAnalysis(game('d2d4'));
    }, { mode: 'analysis', plies: 1, play: null, path: [1], stored: false, end: null }],
    ['a stored game with a path that is not in it stands at its view', (s) => {
      s.restore({ game: game('e2e4', 'e7e5'), play: null, mode: 'analysis', view: 1, path: [0, 3, 1] });
    }, { mode: 'analysis', plies: 2, play: null, path: [1], stored: true, end: null }],
    ['a stored view past the end is held to the end', (s) => {
      s.restore({ game: game('e2e4'), play, mode: 'play', view: 9 });
    }, { mode: 'play', plies: 1, play, path: [1], stored: true, end: null }],
    ['clearing leaves nothing open and no file', (s) => {
      s.restore({ game: game('e2e4'), play, mode: 'play', view: 1 });
      s.clear();
    }, { mode: 'idle', plies: 0, play: null, path: [0], stored: false, end: null }],
  ];
  for (const [what, change, want] of cases) {
    const s = new PageState();
    change(s);
    assert.deepStrictEqual(seen(s), want, what);
  }
});

test('the board moves only on the analysis board and only to a position of the game', () => {
  const s = new PageState();
  s.startPlay(game('e2e4'), { user: 'w' });
  assert.throws(() => s.goTo([0]), /mode play/);
  s.startAnalysis();
  for (const path of [[2], [0, 0, 1], [-1], 'x']) assert.throws(() => s.goTo(path), /no position/, JSON.stringify(path));
  s.goTo([0]);
  assert.strictEqual(s.view, 0);
});

test('no flow can set the page\'s fields behind the state\'s back', () => {
  const hub = { pool: { place: () => 0 }, store: null, attached: new Map() };
  const session = new Session(() => {}, hub, { idleMs: 60000 });
  clearInterval(session.idleTimer);
  for (const field of ['mode', 'game', 'play', 'path', 'view', 'stored', 'analysisOn', 'analysisEnd']) {
    assert.throws(() => { session[field] = null; }, TypeError, field);
    assert.throws(() => { session.state[field] = null; }, TypeError, `state.${field}`);
  }
});
