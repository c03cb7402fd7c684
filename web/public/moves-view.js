// The move list with the review's marks, the line under it that explains
// the mark of the move shown, and the evaluation graph.
import { Chess } from 'chess.js';
import { moveLabel } from './format.js';

const $ = (id) => document.getElementById(id);
export const NAG = { inaccuracy: '?!', mistake: '?', blunder: '??' };
const KIND_WORD = { inaccuracy: 'an inaccuracy', mistake: 'a mistake', blunder: 'a blunder' };

function markTitle(mark) {
  const loss = Number.isFinite(mark.loss) ? ` (loses ${(mark.loss / 100).toFixed(2)} pawns)` : '';
  return `${KIND_WORD[mark.kind] || mark.kind}${loss}${mark.best ? `; better was ${mark.best}` : ''}`;
}

const GLYPHS = ['', '!', '?', '!!', '??', '!?', '?!'];
const nagText = (nags) => (nags || []).map((n) => (n < GLYPHS.length ? GLYPHS[n] : ` $${n}`)).join('');
const span = (className, textContent) => Object.assign(document.createElement('span'), { className, textContent });
const samePath = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// A variation (and the variations inside it) as a run of text: its moves,
// numbered, with their NAGs and comments. `prefix` is the path to the line
// without its last place, `ply` the game ply of its first move.
function lineInto(el, line, prefix, ply, ctx) {
  let numbered = false;
  line.forEach((m, j) => {
    const slot = ply + j + ctx.offset;
    const number = ctx.first + Math.floor(slot / 2);
    if (m.before) { el.append(span('comment', m.before)); numbered = false; }
    if (slot % 2 === 0 || !numbered) el.append(span('number', `${number}${slot % 2 === 0 ? '.' : '…'}`));
    numbered = true;
    const path = [...prefix, j + 1];
    const move = span(`move var-move${samePath(path, ctx.path) ? ' current' : ''}`, m.san + nagText(m.nags));
    move.dataset.path = JSON.stringify(path);
    move.addEventListener('click', () => ctx.onPick(path));
    el.append(move);
    if (m.comment) { el.append(span('comment', m.comment)); numbered = false; }
    (m.variations || []).forEach((v, k) => {
      const inner = span('variation inline', '');
      lineInto(inner, v, [...prefix, j, k], ply + j, ctx);
      el.append(inner);
      numbered = false;
    });
  });
}

// onPick(path) when a move is clicked; `path` is the position shown (a
// main-line ply is [ply]). Main-line moves carry the class "san" and their
// ply; the variations stand indented under the move they replace.
export function renderMoves(state, path, onPick) {
  const list = $('moves');
  list.replaceChildren();
  const start = new Chess(state.startFen || undefined);
  const offset = start.turn() === 'b' ? 1 : 0;
  // The start of a variation is the position before its first move.
  const at = [...path];
  while (at.length > 1 && at[at.length - 1] === 0) at.length -= 2;
  const ctx = { offset, first: start.moveNumber(), path: at, onPick };
  const ply = at.length === 1 ? at[0] : -1;
  let li = null;
  if (state.comment) {
    const intro = Object.assign(document.createElement('li'), { className: 'lines intro' });
    intro.append(span('comment', state.comment));
    list.append(intro);
  }
  state.moves.forEach((m, i) => {
    const slot = i + offset;
    if (slot % 2 === 0 || !li) {
      li = document.createElement('li');
      li.value = ctx.first + Math.floor(slot / 2);
      if (slot % 2 === 1) li.append(span('ply', '…'));
      list.append(li);
    }
    const cell = document.createElement('span');
    cell.className = `ply${m.mark ? ` ${m.mark.kind}` : ''}`;
    const san = document.createElement('span');
    san.className = `move san${i + 1 === ply ? ' current' : ''}`;
    san.textContent = m.san;
    san.dataset.ply = String(i + 1);
    san.addEventListener('click', () => onPick([i + 1]));
    cell.append(san);
    if (m.nags) cell.append(span('glyph', nagText(m.nags)));
    if (m.mark) {
      cell.title = markTitle(m.mark);
      cell.append(span('nag', NAG[m.mark.kind] || ''));
    }
    li.append(cell);
    // A comment or variations break the pair of moves: they stand under it.
    if (m.comment || m.before || m.variations) {
      const lines = document.createElement('div');
      lines.className = 'lines';
      if (m.before) lines.append(span('comment', m.before));
      if (m.comment) lines.append(span('comment', m.comment));
      (m.variations || []).forEach((v, k) => {
        const el = document.createElement('div');
        el.className = 'variation';
        lineInto(el, v, [i, k], i, ctx);
        lines.append(el);
      });
      li.append(lines);
      li = null;
    }
  });
  // Only the list scrolls: the page itself stays where it is.
  const current = list.querySelector('.current');
  if (current) {
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + current.offsetHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + current.offsetHeight - list.clientHeight;
  }

  const shown = ply > 0 ? state.moves[ply - 1] : null;
  const line = $('mark-line');
  line.hidden = !(shown && shown.mark);
  if (shown && shown.mark) {
    line.className = shown.mark.kind;
    line.textContent = `${moveLabel(state.startFen, ply, shown.san)}${NAG[shown.mark.kind] || ''} is ${markTitle(shown.mark)}.`;
  }
}

// One point per move that has an evaluation, clipped to ±10 pawns; marked
// moves get a larger point in the colour of their mark.
export function renderGraph(state, ply) {
  const svg = $('graph');
  const n = Math.max(state.moves.length, 1);
  const y = (e) => {
    const cp = e.mate !== undefined ? Math.sign(e.mate) * 1000 : Math.max(-1000, Math.min(1000, e.cp));
    return 50 - cp / 20;
  };
  // The mating move needs no search: its point is at the winner's edge.
  const mated = state.reason === 'checkmate' ? { mate: state.result === '1-0' ? 1 : -1 } : null;
  const points = [];
  state.moves.forEach((m, i) => {
    const e = m.eval || (i === state.moves.length - 1 ? mated : null);
    if (e) points.push({ x: ((i + 1) / n) * 400, y: y(e), kind: m.mark ? m.mark.kind : '' });
  });
  const cursor = (ply / n) * 400;
  svg.innerHTML = '<line x1="0" y1="50" x2="400" y2="50" class="axis"/>'
    + `<line x1="${cursor}" y1="0" x2="${cursor}" y2="100" class="cursor"/>`
    + `<polyline points="${points.map((p) => `${p.x},${p.y}`).join(' ')}" class="eval"/>`
    + points.map((p) => `<circle cx="${p.x}" cy="${p.y}" r="${p.kind ? 3.2 : 1.8}" class="${p.kind}"/>`).join('');
}
