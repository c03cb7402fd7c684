// The analysis lines after the best one (MultiPV): kept for the position
// they are about, listed under the best line with their scores, the first
// moves of the second and third as thinner arrows; the control that asks
// for them and the engine's threads and hash in the engine box.
import { numberedLine, scoreShort } from './format.js';

const $ = (id) => document.getElementById(id);

export class Lines {
  constructor() { this.fen = null; this.byRank = new Map(); }

  clear() { this.fen = null; this.byRank.clear(); }

  // An info message of line 2 or later; a new position starts afresh.
  take(msg) {
    if (msg.fen !== this.fen) this.clear();
    this.fen = msg.fen;
    this.byRank.set(msg.multipv, msg);
  }

  // Lines 2 to `count` about `fen`, best first.
  others(fen, count) {
    if (fen !== this.fen) return [];
    return [...this.byRank.values()].filter((l) => l.multipv <= count).sort((a, b) => a.multipv - b.multipv);
  }
}

// The best line's text: its score leads it when there are more lines.
export const bestText = (info, count) => `${count > 1 ? `${scoreShort(info.score)} ` : ''}${numberedLine(info.fen, info.pv)}`;

// The box keeps a height for the lines asked for, so that the controls
// below it do not move as the lines come.
export function renderLines(others, count) {
  $('thinking').style.height = `${4.2 + (count - 1) * 1.3}em`;
  $('thinking').classList.toggle('multi', count > 1);
  $('lines').replaceChildren(...others.map((l) => {
    const li = document.createElement('li');
    li.dataset.rank = String(l.multipv);
    li.append(Object.assign(document.createElement('span'), { className: 'score', textContent: scoreShort(l.score) }),
      ` ${numberedLine(l.fen, l.pv)}`);
    return li;
  }));
}

export function setUpLines(send) {
  $('lines-count').addEventListener('change', () => send({ type: 'lines', count: Number($('lines-count').value) }));
}

// The control, greyed out for an engine without MultiPV; the threads and
// hash, or why the engine has none.
export function renderLinesControl(state, connected) {
  const o = state.engine.options;
  const select = $('lines-count');
  select.value = String(state.lines || 1);
  select.disabled = !connected || (!!o && !o.multipv);
  select.title = o && !o.multipv ? 'This engine has no MultiPV option: it shows one line.' : 'Engine lines in analysis';
  const setup = $('engine-setup');
  const none = o && !o.threads && !o.hash;
  setup.classList.toggle('off', !!none);
  // A game against the engine is searched on one thread, whatever the
  // analysis gets.
  const threads = state.mode === 'play' && !state.result ? 1 : state.engine.threads;
  setup.textContent = none ? 'This engine takes no threads or hash setting.'
    : `${threads} ${threads === 1 ? 'thread' : 'threads'} · ${state.engine.hash} MiB hash`;
}
