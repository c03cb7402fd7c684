// The game as chess.js sees it, kept to what the engine can follow. The
// classic engine reads only the placement and side of a FEN, never castles
// from one and ignores its en passant square, so for it positions set up
// from a FEN lose those fields here too and the board and the engine agree;
// an engine whose profile keeps them gets them as the FEN has them.
'use strict';

const { Chess, validateFen } = require('chess.js');
const { Refused } = require('./refused');

const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const MAX_PLIES = 1000;

// The castling rights of `rights` that the placement can have (the king
// and that rook on their first squares); chess.js takes any.
function possibleRights(chess, rights) {
  const at = (sq, type, color) => {
    const p = chess.get(sq);
    return !!p && p.type === type && p.color === color;
  };
  const homes = { K: ['e1', 'h1', 'w'], Q: ['e1', 'a1', 'w'], k: ['e8', 'h8', 'b'], q: ['e8', 'a8', 'b'] };
  const kept = [...rights].filter((r) => homes[r] && at(homes[r][0], 'k', homes[r][2]) && at(homes[r][1], 'r', homes[r][2]));
  return kept.join('') || '-';
}

// A FEN typed by the user, checked; with `keepRights` its castling rights
// (those the placement can have) and en passant square (when a capture
// there is legal) stay, else both are cleared. `cleared` says whether a
// right the FEN gave was dropped (an en passant square no pawn can take on
// is no right). Refuses it with a message that can be shown
// as it stands.
function setUpFen(text, keepRights = false) {
  if (typeof text !== 'string' || text.length > 100) throw new Refused('A FEN must be a line of text of at most 100 characters.');
  const fields = text.trim().split(/\s+/);
  if (fields.length !== 6) throw new Refused('A FEN needs all six fields (placement, side, castling, en passant, two counters).');
  const check = validateFen(fields.join(' '));
  if (!check.ok) throw new Refused(check.error);
  if (Number(fields[4]) > 9999 || Number(fields[5]) > 9999) throw new Refused('The FEN\'s move counters must be at most 9999.');
  let chess = new Chess([fields[0], fields[1], '-', '-', fields[4], fields[5]].join(' '));
  const other = fields[1] === 'w' ? 'b' : 'w';
  const king = chess.findPiece({ type: 'k', color: other })[0];
  if (chess.isAttacked(king, fields[1])) throw new Refused('In this FEN the side not to move is in check.');
  if (keepRights) {
    // chess.js drops an en passant square no pawn can take on.
    chess = new Chess([fields[0], fields[1], possibleRights(chess, fields[2]), fields[3], fields[4], fields[5]].join(' '));
  }
  const fen = chess.fen();
  return { fen, cleared: keepRights ? fen.split(' ')[2] !== fields[2] : fields[2] !== '-' || fields[3] !== '-' };
}

// chess.js position after the first `plies` moves of a line.
function replay(startFen, moves, plies = moves.length) {
  const chess = new Chess(startFen || undefined);
  for (const m of moves.slice(0, plies)) chess.move(m.uci);
  return chess;
}

// A move string from the page, checked against the position. Returns the
// chess.js move or throws with a message for the page.
function legalMove(chess, uci) {
  if (typeof uci !== 'string' || !UCI_MOVE.test(uci)) {
    throw new Refused('A move must be given as from and to squares, like e2e4 or e7e8q.');
  }
  const legal = chess.moves({ verbose: true }).find((m) => m.lan === uci);
  if (!legal) throw new Refused(`${uci} is not a legal move here.`);
  return legal;
}

// How the game stands by the rules, or null while it goes on.
function outcome(chess) {
  const winner = chess.turn() === 'w' ? '0-1' : '1-0';
  if (chess.isCheckmate()) return { result: winner, reason: 'checkmate' };
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (chess.history().length >= MAX_PLIES) return { result: '1/2-1/2', reason: 'move limit' };
  return null;
}

// A flag fall loses, unless the other side has only its king left.
function flagFall(chess, flagged) {
  const other = flagged === 'w' ? 'b' : 'w';
  const bare = chess.board().flat().filter((p) => p && p.color === other).length === 1;
  if (bare) return { result: '1/2-1/2', reason: 'flag fall against a bare king' };
  return { result: other === 'w' ? '1-0' : '0-1', reason: `${flagged === 'w' ? 'White' : 'Black'} lost on time` };
}

// The engine's score (side to move's view) turned to White's view.
function whiteScore(score, turn) {
  const sign = turn === 'w' ? 1 : -1;
  return score.cp !== undefined ? { cp: sign * score.cp } : { mate: sign * score.mate };
}

// A principal variation in SAN, up to its first move that is not legal.
function pvSan(chess, pv) {
  const line = new Chess(chess.fen());
  const san = [];
  for (const uci of pv) {
    try { san.push(line.move(uci).san); } catch { break; }
  }
  return san;
}

module.exports = { setUpFen, replay, legalMove, outcome, flagFall, whiteScore, pvSan, MAX_PLIES };
