// The move list with the review's marks, the line under it that explains
// the mark of the move shown, and the evaluation graph.
import { Chess } from 'chess.js';
import { moveLabel } from './format.js';

const $ = (id) => document.getElementById(id);
export const NAG = { inaccuracy: '?!', mistake: '?', blunder: '??' };
const KIND_WORD = { inaccuracy: 'an inaccuracy', mistake: 'a mistake', blunder: 'a blunder' };

function markTitle(mark) {
  const loss = Number.isFinite(mark.loss) ? ` (loses ${(mark.loss / 100).toFixed(2)})` : '';
  return `${KIND_WORD[mark.kind] || mark.kind}${loss}${mark.best ? `; better was ${mark.best}` : ''}`;
}

// onPick(ply) when a move is clicked; `ply` is the ply shown.
export function renderMoves(state, ply, onPick) {
  const list = $('moves');
  list.replaceChildren();
  const offset = new Chess(state.startFen || undefined).turn() === 'b' ? 1 : 0;
  let li = null;
  state.moves.forEach((m, i) => {
    const slot = i + offset;
    if (slot % 2 === 0 || !li) {
      li = document.createElement('li');
      if (slot % 2 === 1) li.append(Object.assign(document.createElement('span'), { className: 'ply', textContent: '…' }));
      list.append(li);
    }
    const cell = document.createElement('span');
    cell.className = `ply${m.mark ? ` ${m.mark.kind}` : ''}`;
    const san = document.createElement('span');
    san.className = `move san${i + 1 === ply ? ' current' : ''}`;
    san.textContent = m.san;
    san.dataset.ply = String(i + 1);
    san.addEventListener('click', () => onPick(i + 1));
    cell.append(san);
    if (m.mark) {
      cell.title = markTitle(m.mark);
      cell.append(Object.assign(document.createElement('span'), { className: 'nag', textContent: NAG[m.mark.kind] || '' }));
    }
    li.append(cell);
  });
  const current = list.querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });

  const shown = state.moves[ply - 1];
  const line = $('mark-line');
  line.hidden = !(shown && shown.mark);
  if (shown && shown.mark) {
    line.className = shown.mark.kind;
    line.textContent = `${moveLabel(state.startFen, ply, shown.san)}${NAG[shown.mark.kind] || ''} is ${markTitle(shown.mark)}.`;
  }
}

// One point per move that has an evaluation, clipped to ±10 pawns; marked
// moves get the colour of their mark.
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
    + points.map((p) => `<circle cx="${p.x}" cy="${p.y}" r="1.8" class="${p.kind}"/>`).join('');
}
