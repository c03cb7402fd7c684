// The page: draws what the server reports and sends it the user's
// intentions. The server keeps the game; chess.js here only offers the legal
// targets and recognises a promotion.
import { Chessground } from 'chessground';
import { Chess } from 'chess.js';

const $ = (id) => document.getElementById(id);
const COLOR = { w: 'white', b: 'black' };
let state = null;
let stateAt = 0;
let orientation = 'white';
let pendingPromotion = null;

const ground = Chessground($('board'), {
  movable: { free: false, showDests: true, events: { after: onUserMove } },
  premovable: { enabled: false },
  animation: { enabled: true, duration: 250 },
  highlight: { lastMove: true, check: true },
});

const socket = new WebSocket(`ws://${location.host}/socket`);
const send = (msg) => socket.send(JSON.stringify(msg));
socket.addEventListener('message', (ev) => {
  const msg = JSON.parse(ev.data);
  if (msg.type === 'state') { state = msg; stateAt = performance.now(); render(); }
  else if (msg.type === 'info') showInfo(msg);
  else if (msg.type === 'pgn') showPgn(msg.pgn);
  else if (msg.type === 'error') $('error').textContent = msg.message;
});
socket.addEventListener('close', () => {
  $('status').textContent = 'The connection to the server is lost: start it again and reload the page.';
  document.body.classList.add('offline');
});

function userCanMove() {
  if (!state || state.result && state.mode === 'play') return null;
  if (state.mode === 'analysis') return new Chess(state.fen).turn();
  if (state.mode !== 'play' || state.engine.status === 'failed') return null;
  const turn = new Chess(state.fen).turn();
  return turn === state.play.user ? turn : null;
}

function dests(chess) {
  const map = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!map.has(m.from)) map.set(m.from, []);
    map.get(m.from).push(m.to);
  }
  return map;
}

function onUserMove(from, to) {
  $('error').textContent = '';
  const chess = new Chess(state.fen);
  const promotion = chess.moves({ verbose: true }).some((m) => m.from === from && m.to === to && m.promotion);
  if (!promotion) return send({ type: 'move', uci: from + to });
  pendingPromotion = from + to;
  $('promotion').hidden = false;
  return undefined;
}

$('promotion').addEventListener('click', (ev) => {
  const piece = ev.target.dataset.piece;
  if (!piece || !pendingPromotion) return;
  $('promotion').hidden = true;
  send({ type: 'move', uci: pendingPromotion + piece });
  pendingPromotion = null;
});

function render() {
  const chess = new Chess(state.fen);
  const mover = userCanMove();
  const last = state.moves[state.view - 1];
  ground.set({
    fen: state.fen,
    orientation,
    turnColor: COLOR[chess.turn()],
    check: chess.inCheck(),
    lastMove: last ? [last.uci.slice(0, 2), last.uci.slice(2, 4)] : undefined,
    movable: { color: mover ? COLOR[mover] : undefined, dests: mover ? dests(chess) : new Map() },
  });
  $('promotion').hidden = true;
  renderStatus(chess);
  renderMoves();
  renderGraph();
  renderClocks();
  const e = state.engine;
  $('engine-status').textContent = e.message || `Engine: ${e.status}`;
  $('restart').hidden = e.status !== 'failed';
  if (state.analysisEnd) $('info-line').textContent = e.message;
  $('notice').hidden = !state.startFen;
  $('notice').textContent = 'Set up from a FEN: castling rights and the en passant square are cleared, because the '
    + `engine never castles from a set-up position and ignores its en passant square.${state.cleared ? ' (This FEN had them.)' : ''}`;
  for (const id of ['first', 'prev', 'next', 'last', 'engine-on']) $(id).disabled = state.mode !== 'analysis';
  $('engine-on').checked = state.analysisOn;
  $('resign').disabled = state.mode !== 'play' || !!state.result;
  $('takeback').disabled = state.mode !== 'play';
  document.body.dataset.mode = state.mode;
  document.body.dataset.result = state.result || '';
}

const REASONS = { checkmate: 'by checkmate' };
function renderStatus(chess) {
  let text;
  if (state.result) {
    const who = { '1-0': 'White wins', '0-1': 'Black wins', '1/2-1/2': 'Draw', '*': 'Game stopped' }[state.result];
    text = `${who} ${REASONS[state.reason] || `(${state.reason})`}. ${state.result}`;
  } else if (state.mode === 'play') {
    text = chess.turn() === state.play.user ? 'Your move.' : 'Obrix is thinking…';
  } else if (state.mode === 'analysis') {
    text = `Analysis: ${COLOR[chess.turn()]} to move, after ${state.view} of ${state.moves.length} plies.`;
  } else {
    text = 'Choose a colour and a clock, then start a game.';
  }
  if (state.mode === 'analysis' && state.result) text = `Analysis of a finished game: ${text}`;
  $('status').textContent = text;
}

function renderMoves() {
  const list = $('moves');
  list.replaceChildren();
  const first = new Chess(state.startFen || undefined).turn();
  const offset = first === 'b' ? 1 : 0;
  let li = null;
  state.moves.forEach((m, i) => {
    const slot = i + offset;
    if (slot % 2 === 0 || !li) {
      li = document.createElement('li');
      if (slot % 2 === 1) li.append(Object.assign(document.createElement('span'), { className: 'move', textContent: '…' }));
      list.append(li);
    }
    const span = document.createElement('span');
    span.className = `move san${i + 1 === state.view ? ' current' : ''}`;
    span.textContent = m.san;
    span.dataset.ply = String(i + 1);
    span.addEventListener('click', () => state.mode === 'analysis' && send({ type: 'goto', ply: i + 1 }));
    li.append(span);
  });
}

function scoreText(s) {
  if (s.mate !== undefined) return s.mate > 0 ? `White mates in ${s.mate}` : `Black mates in ${-s.mate}`;
  return `${s.cp >= 0 ? '+' : ''}${(s.cp / 100).toFixed(2)}`;
}

function showInfo(info) {
  const nps = info.nps ? ` · ${(info.nps / 1e6).toFixed(2)} Mn/s` : '';
  $('info-line').textContent = `Depth ${info.depth}/${info.seldepth} · ${scoreText(info.score)} (White's view)`
    + ` · ${info.nodes.toLocaleString('en')} nodes${nps}`;
  const chess = new Chess(state.fen);
  let n = chess.moveNumber();
  let black = chess.turn() === 'b';
  const words = info.pv.map((san, i) => {
    const num = !black ? `${n}. ` : (i === 0 ? `${n}… ` : '');
    if (black) n++;
    black = !black;
    return num + san;
  });
  $('pv').textContent = words.join(' ');
  if (state.mode === 'analysis' && info.ply > 0 && state.moves[info.ply - 1]) {
    state.moves[info.ply - 1].eval = info.score;
    renderGraph();
  }
}

// One point per move that has an evaluation, clipped to ±10 pawns.
function renderGraph() {
  const svg = $('graph');
  const n = Math.max(state.moves.length, 1);
  const y = (e) => {
    const cp = e.mate !== undefined ? Math.sign(e.mate) * 1000 : Math.max(-1000, Math.min(1000, e.cp));
    return 50 - cp / 20;
  };
  const points = state.moves.map((m, i) => (m.eval ? `${((i + 1) / n) * 400},${y(m.eval)}` : null)).filter(Boolean);
  const cursor = (state.view / n) * 400;
  svg.innerHTML = '<line x1="0" y1="50" x2="400" y2="50" class="axis"/>'
    + `<line x1="${cursor}" y1="0" x2="${cursor}" y2="100" class="cursor"/>`
    + `<polyline points="${points.join(' ')}" class="eval"/>`
    + points.map((p) => `<circle cx="${p.split(',')[0]}" cy="${p.split(',')[1]}" r="1.8"/>`).join('');
}

function clockText(ms) {
  const s = Math.max(0, ms) / 1000;
  const m = Math.floor(s / 60);
  const rest = s - m * 60;
  return s < 20 ? `${m}:${rest.toFixed(1).padStart(4, '0')}` : `${m}:${String(Math.floor(rest)).padStart(2, '0')}`;
}

function renderClocks() {
  const p = state && state.play;
  const sides = orientation === 'white' ? ['b', 'w'] : ['w', 'b'];
  ['clock-top', 'clock-bottom'].forEach((id, i) => {
    const side = sides[i];
    const el = $(id);
    el.hidden = !p || state.mode !== 'play';
    if (!p) return;
    const running = p.running === side && !state.result;
    const ms = p.clocks[side] - (running ? performance.now() - stateAt : 0);
    el.querySelector('.name').textContent = side === p.user ? 'You' : 'Obrix';
    el.querySelector('.time').textContent = clockText(ms);
    el.classList.toggle('running', running);
  });
}
setInterval(() => state && renderClocks(), 100);

function showPgn(pgn) {
  $('pgn').value = pgn;
  $('pgn-box').open = true;
  $('download').href = URL.createObjectURL(new Blob([pgn], { type: 'application/x-chess-pgn' }));
}

$('new-game').addEventListener('submit', (ev) => {
  ev.preventDefault();
  $('error').textContent = '';
  const color = $('color').value;
  orientation = COLOR[color];
  const fen = $('fen').value.trim();
  send({ type: 'new', color, base: Number($('base').value) * 60, inc: Number($('inc').value), ...(fen ? { fen } : {}) });
});
const click = (id, fn) => $(id).addEventListener('click', () => { $('error').textContent = ''; fn(); });
click('resign', () => send({ type: 'resign' }));
click('takeback', () => send({ type: 'takeback' }));
click('flip', () => { orientation = orientation === 'white' ? 'black' : 'white'; if (state) render(); });
click('analysis', () => send({ type: 'analysis' }));
click('export', () => send({ type: 'export' }));
click('restart', () => send({ type: 'restart' }));
click('import', () => send({ type: 'import', text: $('import-text').value }));
click('first', () => send({ type: 'goto', ply: 0 }));
click('prev', () => send({ type: 'goto', ply: Math.max(0, state.view - 1) }));
click('next', () => send({ type: 'goto', ply: Math.min(state.moves.length, state.view + 1) }));
click('last', () => send({ type: 'goto', ply: state.moves.length }));
$('engine-on').addEventListener('change', () => send({ type: 'engine', on: $('engine-on').checked }));
