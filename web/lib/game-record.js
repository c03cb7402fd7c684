// The game as it is kept: where it started, its moves with their clocks,
// evaluations and review marks, who played it, its time control and how it
// ended. It is what goes to disk, what a page resumes, and what PGN is
// written from and read into.
'use strict';

const { Chess } = require('chess.js');
const rules = require('./rules');
const { Refused } = require('./refused');
const { readPgn, writePgn, splitHeaders } = require('./pgn');

const SIDE_NAME = { w: 'White', b: 'Black' };

function clockText(ms) {
  const s = Math.max(0, Math.round(ms / 1000));
  const pad = (n) => String(n).padStart(2, '0');
  return `${Math.floor(s / 3600)}:${pad(Math.floor(s / 60) % 60)}:${pad(s % 60)}`;
}

function evalText(e) {
  return e.mate !== undefined ? `#${e.mate}` : (e.cp / 100).toFixed(2);
}

const CLK = /\[%clk (\d+):(\d\d):(\d\d(?:\.\d+)?)\]/;
const EVAL = /\[%eval (?:#(-?\d+)|(-?\d+(?:\.\d+)?))\]/;

// The [%clk] and [%eval] of a move's comment, as the board writes them,
// taken out of the comment; what is left stays the move's comment.
function readComment(move) {
  const comment = move.comment || '';
  const clk = CLK.exec(comment);
  if (clk) move.clock = Math.round(((Number(clk[1]) * 60 + Number(clk[2])) * 60 + Number(clk[3])) * 1000);
  const ev = EVAL.exec(comment);
  if (ev) move.eval = ev[1] !== undefined ? { mate: Number(ev[1]) } : { cp: Math.round(Number(ev[2]) * 100) };
  const rest = comment.replace(CLK, '').replace(EVAL, '').replace(/\s+/g, ' ').trim();
  if (rest) move.comment = rest;
  else delete move.comment;
  for (const v of move.variations || []) v.forEach(readComment);
  return move;
}

// The [%clk] and [%eval] commands of a move, for its comment.
function commands(m) {
  const parts = [];
  if (m.clock !== undefined) parts.push(`[%clk ${clockText(m.clock)}]`);
  if (m.eval) parts.push(`[%eval ${evalText(m.eval)}]`);
  return parts.join(' ');
}

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2']);

class GameRecord {
  constructor(fields = {}) {
    this.id = fields.id || null;
    this.startFen = fields.startFen || null;
    this.cleared = fields.cleared || false;
    this.moves = fields.moves || [];
    this.result = fields.result || null;
    this.reason = fields.reason || null;
    this.players = fields.players || { w: '?', b: '?' };
    this.date = fields.date || new Date().toISOString().slice(0, 10).replaceAll('-', '.');
    this.timeControl = fields.timeControl || null; // { baseMs, incMs }
    this.review = fields.review || null; // { seconds, done, total } of the last review
    this.headers = fields.headers || null; // an imported game's headers, all of them in order
    this.comment = fields.comment || null; // the comment before the first move
    this.imported = fields.imported || false;
    this.level = fields.level || null; // the engine's level (UCI_Elo) in a game against it, null at full strength
    // The side the user played in a game against the engine (named "You"
    // or "Player" in games saved before the side was kept).
    this.user = fields.user || (this.imported ? null : ['w', 'b'].find((c) => this.players[c] === 'You' || this.players[c] === 'Player') || null);
    this.line = 0; // bumped whenever the moves change, for the position cache
    this.cached = null;
  }

  // chess.js position after the first `plies` moves, to be read and not
  // changed: the last one is kept, so a flood of requests about the same
  // position replays the game once.
  position(plies = this.moves.length) {
    const c = this.cached;
    if (c && c.line === this.line && c.plies === plies) return c.chess;
    const chess = rules.replay(this.startFen, this.moves, plies);
    this.cached = { line: this.line, plies, chess };
    return chess;
  }

  // Where `path` leads: a path is [plies] on the main line, or [a, v, b]
  // for b moves into the v-th variation of the main line's move a (a move
  // played instead of it), and so on for variations of variations. Returns
  // { moves, line, at } (the moves that lead there, the line the position
  // is in and its place in that line), or null for a path that is no
  // position of this game.
  walk(path) {
    if (!Array.isArray(path) || path.length % 2 !== 1 || path.length > 41 || !path.every(Number.isInteger)) return null;
    let line = this.moves;
    const moves = [];
    for (let i = 0; ; i += 2) {
      const at = path[i];
      if (at < 0 || at > line.length) return null;
      if (i === path.length - 1) {
        moves.push(...line.slice(0, at));
        return { moves, line, at };
      }
      const v = line[at] && line[at].variations && line[at].variations[path[i + 1]];
      if (!v) return null;
      moves.push(...line.slice(0, at));
      line = v;
    }
  }

  // chess.js position at `path`, cached like position().
  positionAt(path) {
    if (path.length === 1) return this.position(path[0]);
    const key = path.join(' ');
    const c = this.cachedAt;
    if (c && c.line === this.line && c.key === key) return c.chess;
    const chess = rules.replay(this.startFen, this.walk(path).moves);
    this.cachedAt = { line: this.line, key, chess };
    return chess;
  }

  // `move` goes in as a variation of line[at], or as the next one of the
  // variation that begins with it; returns the path there.
  branch(path, move) {
    const { line, at } = this.walk(path);
    const vars = (line[at].variations ||= []);
    let v = vars.findIndex((x) => x[0].uci === move.uci);
    if (v < 0) {
      vars.push([move]);
      v = vars.length - 1;
      this.line++;
    }
    return [...path, v, 1];
  }

  push(move) {
    this.moves.push(move);
    this.line++;
  }

  truncate(plies) {
    this.moves.length = plies;
    this.line++;
  }

  // The side to move after `plies` plies.
  turnAt(plies) {
    const first = this.position(0).turn();
    return plies % 2 === 0 ? first : (first === 'w' ? 'b' : 'w');
  }

  finish(end) {
    this.result = end.result;
    this.reason = end.reason;
  }

  reopen() {
    this.result = null;
    this.reason = null;
  }

  // Ends the game when its position is over by the rules; true when it is.
  settle() {
    if (this.result) return true;
    const end = rules.outcome(this.position());
    if (end) this.finish(end);
    return end !== null;
  }

  // PGN with a [%clk] and [%eval] comment on every move that has them, the
  // variations, comments and NAGs, and an imported game's own headers;
  // `opening` ({ eco, name } of the main line) gives ECO and Opening
  // where the game has none of its own.
  toPgn(opening = null) {
    const headers = this.headers ? { ...this.headers } : { Event: 'Obrix web board', Site: 'localhost', Date: this.date, Round: '-' };
    Object.assign(headers, { White: this.players.w, Black: this.players.b, Result: this.result || '*' });
    const tc = this.timeControl;
    if (tc) headers.TimeControl = `${tc.baseMs / 1000}+${tc.incMs / 1000}`;
    if (this.reason && this.reason !== GIVEN) headers.Termination = this.reason;
    if (this.startFen) Object.assign(headers, { SetUp: '1', FEN: this.startFen });
    if (opening && !headers.ECO && !headers.Opening) Object.assign(headers, { ECO: opening.eco, Opening: opening.name });
    if (this.level && this.user) headers[`${SIDE_NAME[this.user === 'w' ? 'b' : 'w']}Elo`] = String(this.level);
    return writePgn({ headers, comment: this.comment, moves: this.moves, startFen: this.startFen, result: this.result, extra: commands });
  }

  toJSON() {
    const { id, startFen, cleared, moves, result, reason, players, date, timeControl, review, headers, comment, imported, user, level } = this;
    return { id, startFen, cleared, moves, result, reason, players, date, timeControl, review, headers, comment, imported, user, level };
  }
}

const GIVEN = 'result given in the PGN';

// A PGN or a FEN pasted into the page: the start position (its castling and
// en passant rights kept when `keepRights`, see rules.setUpFen) and the moves.
function importText(text, keepRights = false) {
  if (typeof text !== 'string' || text.trim() === '') throw new Refused('Paste a PGN or a FEN to import.');
  if (/^[1-8pnbrqkPNBRQK/]+ [wb] /.test(text.trim())) {
    const start = rules.setUpFen(text, keepRights);
    const game = new GameRecord({ startFen: start.fen, cleared: start.cleared });
    game.settle();
    return game;
  }
  const found = splitHeaders(text).headers;
  let start = { fen: null, cleared: false };
  if (found.FEN) start = rules.setUpFen(found.FEN, keepRights);
  const read = readPgn(text, start.fen, (chess, san) => {
    try { return chess.move(san, { strict: false }); } catch {
      throw new Refused(start.fen && start.cleared ? `${san} cannot be played once castling and en passant are cleared from the PGN's FEN.`
        : `This PGN cannot be read: ${san} is not a legal move.`);
    }
  });
  const { headers, moves } = read;
  moves.forEach(readComment);
  if (moves.length > rules.MAX_PLIES) throw new Refused(`A game of more than ${rules.MAX_PLIES / 2} moves is too long to import.`);
  const name = (v) => (v && v !== '?' ? v.slice(0, 100) : '?');
  const tc = /^(\d{1,5})\+(\d{1,3})$/.exec(headers.TimeControl || '');
  const game = new GameRecord({
    startFen: start.fen, cleared: start.cleared, moves, players: { w: name(headers.White), b: name(headers.Black) },
    date: headers.Date ? headers.Date.slice(0, 20) : undefined, headers, comment: read.comment, imported: true,
    timeControl: tc ? { baseMs: Number(tc[1]) * 1000, incMs: Number(tc[2]) * 1000 } : null,
  });
  const result = read.result || headers.Result;
  // The position's own end comes first; else the result the PGN gives.
  if (!game.settle() && RESULTS.has(result)) {
    game.finish({ result, reason: (headers.Termination || GIVEN).slice(0, 100) });
  }
  return game;
}

// The engine's name as a game shows it: with its level when it played at one.
const engineName = (name, level) => `${name || 'Obrix'}${level ? ` (level ${level})` : ''}`;

module.exports = { GameRecord, importText, engineName, SIDE_NAME };
