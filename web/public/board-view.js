// The board with its evaluation bar and the promotion dialog. The board
// only offers legal targets (from chess.js); what a move does is the
// server's to say.
import { Chessground } from 'chessground';
import { whiteShare, scoreShort } from './format.js';

const $ = (id) => document.getElementById(id);
const COLOR = { w: 'white', b: 'black' };
const NAMES = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' };

function dests(chess) {
  const map = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!map.has(m.from)) map.set(m.from, []);
    map.get(m.from).push(m.to);
  }
  return map;
}

export class BoardView {
  // onMove(uci) is called with a complete move, promotion piece included.
  constructor(onMove) {
    this.onMove = onMove;
    this.fen = null;
    this.pending = null; // { uci, fen } while the promotion dialog is open
    this.ground = Chessground($('board'), {
      movable: { free: false, showDests: true, events: { after: (from, to) => this.userMove(from, to) } },
      premovable: { enabled: false },
      animation: { enabled: true, duration: 250 },
      highlight: { lastMove: true, check: true },
      drawable: { enabled: true, visible: true },
    });
    $('promotion').addEventListener('click', (ev) => {
      const button = ev.target.closest('[data-piece]');
      const piece = button && button.dataset.piece;
      if (piece && this.pending) {
        const { uci } = this.pending;
        this.closePromotion();
        this.onMove(uci + piece);
      }
    });
    $('promotion-cancel').addEventListener('click', () => this.cancelPromotion());
    // The board measures itself once; a new width needs a new drawing.
    let queued = false;
    const redraw = () => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => { queued = false; this.ground.redrawAll(); });
    };
    window.addEventListener('resize', redraw);
    new ResizeObserver(redraw).observe(document.querySelector('.board-wrap'));
  }

  get promotionOpen() { return this.pending !== null; }

  userMove(from, to) {
    const promotion = this.chess.moves({ verbose: true }).some((m) => m.from === from && m.to === to && m.promotion);
    if (!promotion) return this.onMove(from + to);
    this.pending = { uci: from + to, fen: this.fen };
    const color = COLOR[this.chess.turn()];
    for (const button of $('promotion').querySelectorAll('[data-piece]')) {
      button.querySelector('piece').className = `${color} ${NAMES[button.dataset.piece]}`;
    }
    $('promotion').hidden = false;
    return undefined;
  }

  closePromotion() {
    this.pending = null;
    $('promotion').hidden = true;
  }

  // The pawn goes back where it stood and the user may choose again.
  cancelPromotion() {
    if (!this.pending) return;
    this.closePromotion();
    this.key = null;
    this.show(this.shown);
  }

  // view: { chess, lastUci, orientation, mover ('w'|'b'|null) }
  show(view) {
    this.shown = view;
    const fen = view.chess.fen();
    // A redraw of the same position keeps an open promotion choice.
    if (this.pending && this.pending.fen === fen) return;
    this.closePromotion();
    // Setting the same position again would drop a piece the user has
    // picked up, so an unchanged board is left alone.
    const key = [fen, view.orientation, view.mover, view.lastUci].join(' ');
    if (key === this.key) return;
    this.key = key;
    this.chess = view.chess;
    this.fen = fen;
    const last = view.lastUci;
    this.ground.set({
      fen,
      orientation: view.orientation,
      turnColor: COLOR[view.chess.turn()],
      check: view.chess.inCheck(),
      lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : undefined,
      movable: { color: view.mover ? COLOR[view.mover] : undefined, dests: view.mover ? dests(view.chess) : new Map() },
    });
    $('eval-bar').classList.toggle('flipped', view.orientation === 'black');
  }

  // The engine's best move as an arrow, or none; the first moves of its
  // next lines (`more`, best first) as thinner, paler ones.
  arrow(uci, more = []) {
    const ok = (u) => u && /^[a-h][1-8][a-h][1-8]/.test(u);
    const shapes = ok(uci) ? [{ orig: uci.slice(0, 2), dest: uci.slice(2, 4), brush: 'blue' }] : [];
    more.forEach((u, i) => {
      if (ok(u) && u.slice(0, 4) !== (uci || '').slice(0, 4)) {
        shapes.push({ orig: u.slice(0, 2), dest: u.slice(2, 4), brush: 'paleBlue', modifiers: { lineWidth: 7 - 2 * i } });
      }
    });
    this.ground.setAutoShapes(shapes);
  }

  // score: White's view, or null when nothing is known of this position.
  evaluation(score) {
    const bar = $('eval-bar');
    const share = score ? whiteShare(score) : 0.5;
    bar.classList.toggle('empty', !score);
    bar.classList.toggle('black-leads', share < 0.5);
    $('eval-white').style.height = `${share * 100}%`;
    $('eval-text').textContent = score ? scoreShort(score) : '';
    bar.dataset.score = score ? JSON.stringify(score) : '';
  }
}
