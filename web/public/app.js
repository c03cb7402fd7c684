// The page: draws what the server reports and sends it the user's
// intentions. The server keeps the game; chess.js here only offers the legal
// targets, recognises a promotion and replays the game for the positions the
// user looks back at.
import { Chess } from 'chess.js';
import { BoardView } from './board-view.js';
import { Connection, storeGameId } from './connection.js';
import { clockText, lineAt, lineMove, moveLabel, movesText, positionAt, resultText, scoreText } from './format.js';
import { setUpKeys } from './keyboard.js';
import { renderGraph, renderMoves } from './moves-view.js';
import { renderGames, renderReview, setUpReview } from './review-view.js';
import { renderReport } from './report-view.js';
import { Lines, bestText, renderLines, renderLinesControl, setUpLines } from './lines-view.js';
import { learnHoldsBoard, renderLearn, setUpLearn } from './learn-view.js';

const $ = (id) => document.getElementById(id);
const COLOR = { w: 'white', b: 'black' };
// Engine states in which an info line can be true of the position.
const BUSY = new Set(['thinking', 'analysing']);
const STOPPED = new Set(['failed', 'hung']);

let state = null;
let stateAt = 0;
let orientation = 'white';
let info = null; // the last info line, while it is about the server's position
const lines = new Lines(); // the analysis lines after the best one
let localView = null; // during a game: the ply looked at, or null for the live position
let offlineAt = null; // performance.now() when the connection dropped
let reconnecting = null; // { attempt } while the socket is down
let resuming = null; // { id, held, timer } between a (re)connect and the stored game's state
let resumedId = null; // the stored id asked for, until the first state after it

const board = new BoardView((uci) => send({ type: 'move', uci }));
const connection = new Connection({
  onOpen: (id) => {
    reconnecting = null;
    document.body.classList.remove('offline');
    resuming = id ? { id, held: null, timer: setTimeout(() => endResume(), 2000) } : null;
    resumedId = id;
    if (state) render();
  },
  onClose: (attempt) => {
    if (offlineAt === null) offlineAt = performance.now();
    reconnecting = { attempt };
    document.body.classList.add('offline');
    if (state) render();
    else $('status').textContent = statusText(null);
  },
  onMessage: (msg) => {
    if (msg.type === 'state') onState(msg);
    else if (msg.type === 'info') onInfo(msg);
    else if (msg.type === 'pgn') showPgn(msg.pgn);
    else if (msg.type === 'games') renderGames(msg.games || []);
    else if (msg.type === 'error') $('error').textContent = msg.message;
    else if (msg.type === 'draw') Object.assign($('draw-answer'), { textContent: msg.message, hidden: false });
  },
});

function send(msg) {
  if (connection.send(msg)) return;
  $('error').textContent = 'Not connected to the server: the page is reconnecting.';
}

// After a (re)connect the server may first report an empty board before it
// answers the resume: that state waits until the stored game's state comes,
// or until a second state says the stored game is not there.
function onState(msg) {
  if (resuming && msg.id !== resuming.id && !resuming.held && msg.mode === 'idle') {
    resuming.held = msg;
    return;
  }
  if (resuming) { clearTimeout(resuming.timer); resuming = null; }
  takeState(msg);
}

function endResume() {
  if (!resuming) return;
  const held = resuming.held;
  resuming = null;
  if (held) takeState(held);
}

// The levels the engine offers, once it is known; the one chosen last is
// kept for the next games.
const LEVEL_KEY = 'obrix.level';
function offerLevels(levels) {
  const select = $('level');
  if (select.dataset.offered === levels.join()) return;
  select.dataset.offered = levels.join();
  let kept = '';
  try { kept = localStorage.getItem(LEVEL_KEY) || ''; } catch { /* full strength */ }
  select.replaceChildren(new Option('Full strength', ''), ...levels.map((l) => new Option(String(l), String(l))));
  select.value = levels.includes(Number(kept)) ? kept : '';
  select.disabled = !levels.length;
  select.title = levels.length ? 'The engine plays like a player of this rating' : 'This engine plays at full strength only';
}
$('level').addEventListener('change', () => {
  try { localStorage.setItem(LEVEL_KEY, $('level').value); } catch { /* for this page only */ }
});

function takeState(msg) {
  const prev = state;
  state = msg;
  offerLevels(state.engine.profile.levels);
  stateAt = performance.now();
  offlineAt = null; // the clocks count again from the server's figures
  storeGameId(state.id || null, prev ? prev.id : resumedId);
  resumedId = null;
  if (!linesTrue() || (info && info.fen !== state.fen)) info = null;
  if (!linesTrue() || lines.fen !== state.fen) lines.clear();
  if (!prev || prev.moves.length !== state.moves.length || prev.mode !== state.mode || prev.id !== state.id) localView = null;
  // A game that comes back (a reload, a resume) is seen from the user's
  // side, and the form shows its settings for the next game; a saved game
  // opens from the side the user played, an imported one from White's.
  if (state.play && (!prev || prev.id !== state.id)) {
    orientation = COLOR[state.play.user];
    $('color').value = state.play.user;
    if (state.play.base) $('base').value = String(state.play.base / 60000);
    if (state.play.inc !== undefined) $('inc').value = String(state.play.inc / 1000);
    if (!state.result) $('fen').value = '';
    if (state.level && $('level').querySelector(`option[value="${state.level}"]`)) $('level').value = String(state.level);
  } else if (state.mode === 'analysis' && (!prev || prev.id !== state.id || (prev.mode !== 'analysis' && !prev.play))) {
    orientation = COLOR[state.user || 'w'];
  }
  if (prev && !prev.result && state.result && $('games-box').open) send({ type: 'games' });
  if (prev && prev.id === state.id && state.moves.length > prev.moves.length) moveSound();
  render();
}

// An engine line can be true of the position only while the engine works on
// it, or, in analysis, when it ended its analysis of this very position by
// itself (a mate found); a game that is over has nothing more to think about.
const linesTrue = () => (BUSY.has(state.engine.status) && !(state.mode === 'play' && state.result))
  || (state.mode === 'analysis' && !!state.analysisEnd && state.analysisEnd.ply === state.view);

function onInfo(msg) {
  const fen = msg.fen || (state && state.fen);
  if (!state || fen !== state.fen || !linesTrue()) return;
  if (msg.multipv > 1) {
    lines.take({ ...msg, fen });
    renderEngine(shownChess());
    return;
  }
  info = { ...msg, fen };
  if (state.mode === 'analysis' && msg.main && msg.ply > 0 && state.moves[msg.ply - 1]) state.moves[msg.ply - 1].eval = msg.score;
  renderEngine(shownChess());
  renderGraph(state, shownPly());
}

// A game against the engine that goes on: the page shows nothing of the
// engine's thinking, so that it cannot help the user.
const secretGame = () => state.mode === 'play' && !state.result;

const connected = () => connection.connected && !reconnecting;
const browsing = () => state.mode !== 'analysis' && localView !== null && localView !== state.moves.length;
const shownPly = () => (state.mode === 'analysis' ? state.view : (localView ?? state.moves.length));
const shownPath = () => (state.mode === 'analysis' ? state.path : [shownPly()]);
const shownChess = () => (browsing() ? positionAt(state.startFen, state.moves, localView) : new Chess(state.fen));
const gameTurn = () => new Chess(state.fen).turn();

function userCanMove() {
  if (!connected() || browsing() || resuming) return null;
  if (state.mode === 'analysis') return STOPPED.has(state.engine.status) || learnHoldsBoard(state) ? null : gameTurn();
  if (state.mode !== 'play' || state.result || STOPPED.has(state.engine.status) || state.engine.status === 'waiting') return null;
  return gameTurn() === state.play.user ? gameTurn() : null;
}

// The engine cannot answer in this game until it is started again.
function engineNeeded() {
  const e = state.engine.status;
  if (state.mode === 'play') return !state.result && (STOPPED.has(e) || (e === 'off' && gameTurn() !== state.play.user));
  return state.mode === 'analysis' && STOPPED.has(e);
}

function render() {
  const chess = shownChess();
  const ply = shownPly();
  const last = state.moves[ply - 1];
  board.show({ chess, lastUci: last && last.uci, orientation, mover: userCanMove() });
  $('status').textContent = statusText(chess);
  renderViewing(ply);
  renderMoves(state, shownPath(), pick);
  renderGraph(state, ply);
  renderClocks();
  renderEngine(chess);
  renderReview(state, connected());
  renderReport(state);
  renderLinesControl(state, connected());
  renderLearn(state, connected(), () => orientation);
  $('fen-now').value = chess.fen();
  renderNotice();
  // The opening of the position on the board (in a game, of the game's).
  $('opening').hidden = !state.opening;
  $('opening').textContent = state.opening ? `${state.opening.eco} ${state.opening.name}` : '';
  const online = connected();
  for (const id of ['first', 'prev', 'next', 'last']) $(id).disabled = state.mode === 'idle';
  $('engine-on').disabled = state.mode !== 'analysis' || !online;
  $('engine-on').checked = state.analysisOn;
  const inGame = state.mode === 'play' && !state.result && online;
  $('resign').disabled = !inGame;
  $('draw').disabled = !inGame || state.engine.status === 'waiting';
  $('rematch').hidden = !(state.mode === 'play' && state.result && state.play);
  if (!inGame) $('draw-answer').hidden = true;
  $('takeback').disabled = !inGame;
  document.body.dataset.mode = state.mode;
  document.body.dataset.result = state.result || '';
  document.body.dataset.engine = state.engine.status;
}

// A position set up from a FEN: what of its rights the engine keeps.
function renderNotice() {
  const keeps = state.engine.profile.fenRights;
  $('notice').hidden = !state.startFen || (keeps && !state.cleared);
  $('notice').textContent = keeps
    ? 'Set up from a FEN: castling rights that the position cannot have (its king or rook is not on its square) were dropped.'
    : 'Set up from a FEN: castling rights and the en passant square are cleared, because this engine never castles '
      + `from a set-up position and ignores its en passant square.${state.cleared ? ' (This FEN had them.)' : ''}`;
}

function statusText(chess) {
  if (reconnecting) return `The connection to the server is lost: reconnecting (attempt ${reconnecting.attempt})…`;
  if (!state) return 'Connecting to the server…';
  const e = state.engine.status;
  let text;
  if (state.result) {
    text = resultText(state.result, state.reason);
    if (state.mode === 'analysis') text = `Analysis of a finished game: ${text}`;
  } else if (state.mode === 'play') {
    if (STOPPED.has(e)) text = 'The engine has stopped: restart it to go on from this position.';
    else if (e === 'waiting') text = queueText();
    else if (e === 'starting') text = 'Starting the engine…';
    else if (gameTurn() === state.play.user) text = 'Your move.';
    else if (e === 'off') text = 'No engine is running for this game: restart it to go on.';
    else text = 'Obrix is thinking…';
  } else if (state.mode === 'analysis') {
    const ply = state.view;
    const where = ply === 0 ? 'at the start' : `after ${moveLabel(state.startFen, ply, lineMove(state.moves, state.path).san)}`;
    text = `Analysis: ${COLOR[chess.turn()]} to move, ${where}; the game has ${movesText(state.moves.length)}.`;
  } else {
    text = e === 'waiting' ? queueText() : 'Choose a colour and a clock, then start a game.';
  }
  return text;
}

const queueText = () => `Waiting for a free engine: number ${state.engine.queue || 1} in the queue. The clocks are stopped.`;

function renderViewing(ply) {
  const el = $('viewing');
  el.hidden = !browsing();
  if (!browsing()) return;
  const where = ply === 0 ? 'the start position' : `the position after ${moveLabel(state.startFen, ply, state.moves[ply - 1].san)}`;
  el.textContent = `Looking at ${where}; the game goes on. End or → returns to it.`;
}

function renderEngine(chess) {
  const e = state.engine;
  let text = e.message || `Engine: ${e.status}`;
  // Over the game's end there is nothing to go on with.
  if (state.mode === 'play' && state.result && STOPPED.has(e.status)) text = 'The engine has stopped.';
  $('engine-status').textContent = text;
  $('restart').hidden = !engineNeeded();

  const secret = secretGame();
  const about = !secret && info && !browsing() && info.fen === chess.fen();
  if (about) {
    const nps = info.nps ? ` · ${(info.nps / 1e6).toFixed(2)} Mn/s` : '';
    $('info-line').textContent = `Depth ${info.depth}/${info.seldepth} · ${scoreText(info.score)} (White's view)`
      + ` · ${info.nodes.toLocaleString('en')} nodes${nps}`;
    $('pv').textContent = bestText(info, state.lines);
  } else if (secret) {
    $('info-line').textContent = e.status === 'thinking' ? 'Obrix is thinking…' : '';
    $('pv').textContent = '';
  } else {
    $('info-line').textContent = state.analysisEnd && state.mode === 'analysis' && state.analysisEnd.ply === state.view ? e.message : '';
    $('pv').textContent = '';
  }
  const others = about ? lines.others(info.fen, state.lines) : [];
  renderLines(others, state.lines);
  board.arrow(about ? bestUci(info) : (state.learn && state.learn.solutionUci) || null, others.slice(0, 2).map((l) => l.bestUci));
  // The evaluation kept with the move that led here, in a variation too.
  const stored = state.mode === 'analysis' ? lineMove(state.moves, state.path) : state.moves[shownPly() - 1];
  board.evaluation(secret ? null : (about ? info.score : (stored && stored.eval) || null));
  $('eval-bar').classList.toggle('off', secret || state.mode === 'idle');
  $('thinking').hidden = state.mode === 'idle';
  $('graph').toggleAttribute('hidden', secret || state.mode === 'idle'); // an svg has no hidden property
}

function bestUci(line) {
  if (line.bestUci) return line.bestUci;
  if (!line.pv.length) return null;
  try {
    const m = new Chess(line.fen).move(line.pv[0]);
    return m.from + m.to;
  } catch { return null; }
}

function renderClocks() {
  const p = state && state.play;
  const sides = orientation === 'white' ? ['b', 'w'] : ['w', 'b'];
  // Offline, the clocks stand where they were when the connection dropped.
  const now = offlineAt ?? performance.now();
  ['clock-top', 'clock-bottom'].forEach((id, i) => {
    const side = sides[i];
    const el = $(id);
    el.hidden = !p || state.mode !== 'play';
    if (el.hidden) {
      el.classList.remove('running');
      return;
    }
    const running = p.running === side && !state.result;
    const ms = p.clocks[side] - (running ? now - stateAt : 0);
    clockName(el.querySelector('.name'), side === p.user ? 'You' : (state.players && state.players[side]) || 'Obrix');
    el.querySelector('.time').textContent = clockText(ms);
    el.classList.toggle('running', running && offlineAt === null);
  });
}
setInterval(() => state && renderClocks(), 100);

// A clock's name; a long engine name is cut on a narrow screen, its level
// never.
function clockName(el, name) {
  if (el.dataset.name === name) return;
  el.dataset.name = name;
  const [, who, level] = /^(.*?)( \(level \d+\))?$/.exec(name);
  const part = (cls, text) => Object.assign(document.createElement('span'), { className: cls, textContent: text });
  el.replaceChildren(part('who', who), ...(level ? [part('level', level)] : []));
}

// A short click for each new move, when the user has asked for sounds.
const SOUND_KEY = 'obrix.sound';
let audio = null;
function moveSound() {
  const box = $('sound');
  if (!box.checked) return;
  box.dataset.played = String(Number(box.dataset.played || 0) + 1);
  try {
    audio ||= new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = 520;
    gain.gain.setValueAtTime(0.15, audio.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.08);
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  } catch { /* no audio here: the move stays silent */ }
}
try { $('sound').checked = localStorage.getItem(SOUND_KEY) === 'on'; } catch { /* off */ }
$('sound').addEventListener('change', () => {
  try { localStorage.setItem(SOUND_KEY, $('sound').checked ? 'on' : 'off'); } catch { /* for this page only */ }
});

function showPgn(pgn) {
  $('pgn').value = pgn;
  $('pgn-box').open = true;
  $('download').href = URL.createObjectURL(new Blob([pgn], { type: 'application/x-chess-pgn' }));
}

// In analysis the server moves the board; during a game the user only looks
// back, and the game goes on. `path` is [ply] on the main line, or a place
// in a variation (see the protocol).
function pick(path) {
  if (state.mode === 'analysis') {
    if (path.join() !== state.path.join()) send({ type: 'goto', path });
  } else if (state.mode === 'play') {
    localView = path[0] === state.moves.length ? null : path[0];
    render();
  }
}

// The arrow keys follow the line the position is in: Right goes on in it,
// Left goes back in it and then along the line it branched from.
function step(delta) {
  if (!state || state.mode === 'idle') return;
  const path = [...shownPath()];
  const last = path.length - 1;
  const length = lineAt(state.moves, path).length;
  if (delta === -Infinity) return pick([0]);
  if (delta === Infinity) path[last] = length;
  else if (path[last] + delta >= 0) path[last] = Math.min(length, path[last] + delta);
  else if (last > 0) {
    path.length = last - 1;
    path[last - 2] = Math.max(0, path[last - 2] - 1);
  }
  pick(path);
}
setUpKeys({ step, escape: () => board.cancelPromotion() });
setUpReview(send);
setUpLines(send);
setUpLearn(send, () => state, () => orientation);

async function copyFen() {
  const field = $('fen-now');
  const button = $('copy-fen');
  let copied = false;
  try {
    await navigator.clipboard.writeText(field.value);
    copied = true;
  } catch {
    // No clipboard for this page (an insecure origin, a refusal): the text
    // is selected, so that the user's own copy takes it.
    field.focus();
    field.select();
    try { copied = document.execCommand('copy'); } catch { copied = false; }
  }
  button.textContent = copied ? 'Copied' : 'Selected: copy it';
  setTimeout(() => { button.textContent = 'Copy FEN'; }, 1500);
}

$('new-game').addEventListener('submit', (ev) => {
  ev.preventDefault();
  $('error').textContent = '';
  const color = $('color').value;
  orientation = COLOR[color];
  const fen = $('fen').value.trim();
  const level = $('level').value ? Number($('level').value) : null;
  send({ type: 'new', color, base: Number($('base').value) * 60, inc: Number($('inc').value), level, ...(fen ? { fen } : {}) });
});
const click = (id, fn) => $(id).addEventListener('click', () => { $('error').textContent = ''; fn(); });
click('resign', () => { if (window.confirm('Resign this game?')) send({ type: 'resign' }); });
click('draw', () => send({ type: 'draw' }));
click('rematch', () => send({ type: 'rematch' }));
$('presets').addEventListener('click', (ev) => {
  const { base, inc } = ev.target.dataset;
  if (base === undefined) return;
  $('base').value = base;
  $('inc').value = inc;
});
click('takeback', () => send({ type: 'takeback' }));
click('flip', () => { orientation = orientation === 'white' ? 'black' : 'white'; if (state) render(); });
click('analysis', () => send({ type: 'analysis' }));
click('export', () => send({ type: 'export' }));
click('restart', () => send({ type: 'restart' }));
click('import', () => send({ type: 'import', text: $('import-text').value }));
click('first', () => step(-Infinity));
click('prev', () => step(-1));
click('next', () => step(1));
click('last', () => step(Infinity));
click('copy-fen', copyFen);
$('engine-on').addEventListener('change', () => send({ type: 'engine', on: $('engine-on').checked }));
