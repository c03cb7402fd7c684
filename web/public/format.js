// Texts the page writes from the server's numbers: scores, clocks, lines.
import { Chess } from 'chess.js';

export function scoreText(s) {
  if (s.mate !== undefined) return `mate in ${Math.abs(s.mate)} for ${s.mate > 0 ? 'White' : 'Black'}`;
  return `${s.cp >= 0 ? '+' : ''}${(s.cp / 100).toFixed(2)}`;
}

// The short form for the evaluation bar.
export function scoreShort(s) {
  if (s.mate !== undefined) return `#${s.mate}`;
  return `${s.cp >= 0 ? '+' : ''}${(s.cp / 100).toFixed(1)}`;
}

// White's share of the evaluation bar, 0 to 1: a found mate fills it, and
// centipawns go through a logistic curve so that a pawn or two still shows.
export function whiteShare(s) {
  if (s.mate !== undefined) return s.mate > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-s.cp / 250));
}

export function clockText(ms) {
  const s = Math.max(0, ms) / 1000;
  const m = Math.floor(s / 60);
  const rest = s - m * 60;
  return s < 20 ? `${m}:${rest.toFixed(1).padStart(4, '0')}` : `${m}:${String(Math.floor(rest)).padStart(2, '0')}`;
}

// A line of SAN moves numbered from the position they start in.
export function numberedLine(fen, sans) {
  const chess = new Chess(fen);
  let n = chess.moveNumber();
  let black = chess.turn() === 'b';
  return sans.map((san, i) => {
    const num = !black ? `${n}. ` : (i === 0 ? `${n}… ` : '');
    if (black) n++;
    black = !black;
    return num + san;
  }).join(' ');
}

// "12. Nf3" or "12… Nf3" for the move that makes ply `ply` of a game that
// starts in `startFen`.
export function moveLabel(startFen, ply, san) {
  const start = new Chess(startFen || undefined);
  const slot = ply - 1 + (start.turn() === 'b' ? 1 : 0);
  const number = start.moveNumber() + Math.floor(slot / 2);
  return `${number}${slot % 2 === 0 ? '.' : '…'} ${san}`;
}

// The line (an array of moves) that the position at `path` is in.
export function lineAt(moves, path) {
  let line = moves;
  for (let i = 0; i + 1 < path.length; i += 2) line = line[path[i]].variations[path[i + 1]];
  return line;
}

// "1 move", "12 moves": a count of plies as the moves a player counts
// (a move of each side makes one), for all that the page says.
export const movesText = (plies) => {
  const n = Math.ceil(plies / 2);
  return `${n} ${n === 1 ? 'move' : 'moves'}`;
};

// The move that led to the position at `path` (the path is not at a start).
export function lineMove(moves, path) {
  const at = [...path];
  while (at.length > 1 && at[at.length - 1] === 0) at.length -= 2;
  return lineAt(moves, at)[at[at.length - 1] - 1];
}

// The position after the first `plies` moves of the game.
export function positionAt(startFen, moves, plies) {
  const chess = new Chess(startFen || undefined);
  for (const m of moves.slice(0, plies)) chess.move(m.uci);
  return chess;
}

export const RESULT_WORDS = { '1-0': 'White wins', '0-1': 'Black wins', '1/2-1/2': 'Draw', '*': 'Game stopped' };
const REASONS = { checkmate: 'by checkmate', stalemate: 'by stalemate' };

export function resultText(result, reason) {
  const why = REASONS[reason] || (reason ? `(${reason})` : '');
  return `${RESULT_WORDS[result] || result}${why ? ` ${why}` : ''}. ${result}`;
}
