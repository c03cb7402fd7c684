// The game as it is kept: where it started, its moves with their clocks,
// evaluations and review marks, who played it, its time control and how it
// ended. It is what goes to disk, what a page resumes, and what PGN is
// written from and read into.
'use strict';

const { Chess } = require('chess.js');
const rules = require('./rules');
const { Refused } = require('./refused');

const SIDE_NAME = { w: 'White', b: 'Black' };

function clockText(ms) {
  const s = Math.max(0, Math.round(ms / 1000));
  const pad = (n) => String(n).padStart(2, '0');
  return `${Math.floor(s / 3600)}:${pad(Math.floor(s / 60) % 60)}:${pad(s % 60)}`;
}

function evalText(e) {
  return e.mate !== undefined ? `#${e.mate}` : (e.cp / 100).toFixed(2);
}

// The [%clk] and [%eval] of a move's comment, as the board writes them.
function readComment(comment, move) {
  const clk = /\[%clk (\d+):(\d\d):(\d\d(?:\.\d+)?)\]/.exec(comment);
  if (clk) move.clock = Math.round(((Number(clk[1]) * 60 + Number(clk[2])) * 60 + Number(clk[3])) * 1000);
  const ev = /\[%eval (?:#(-?\d+)|(-?\d+(?:\.\d+)?))\]/.exec(comment);
  if (ev) move.eval = ev[1] !== undefined ? { mate: Number(ev[1]) } : { cp: Math.round(Number(ev[2]) * 100) };
  return move;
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

  // PGN with a [%clk] and [%eval] comment on every move that has them.
  toPgn() {
    const chess = new Chess(this.startFen || undefined);
    const headers = { Event: 'Obrix web board', Site: 'localhost', Date: this.date, White: this.players.w, Black: this.players.b };
    const tc = this.timeControl;
    if (tc) headers.TimeControl = `${tc.baseMs / 1000}+${tc.incMs / 1000}`;
    if (this.reason) headers.Termination = this.reason;
    for (const [k, v] of Object.entries(headers)) chess.setHeader(k, v);
    if (this.startFen) {
      chess.setHeader('SetUp', '1');
      chess.setHeader('FEN', this.startFen);
    }
    for (const m of this.moves) {
      chess.move(m.uci);
      const parts = [];
      if (m.clock !== undefined) parts.push(`[%clk ${clockText(m.clock)}]`);
      if (m.eval) parts.push(`[%eval ${evalText(m.eval)}]`);
      if (parts.length) chess.setComment(parts.join(' '));
    }
    chess.setHeader('Result', this.result || '*');
    return chess.pgn();
  }

  toJSON() {
    const { id, startFen, cleared, moves, result, reason, players, date, timeControl, review } = this;
    return { id, startFen, cleared, moves, result, reason, players, date, timeControl, review };
  }
}

// A PGN or a FEN pasted into the page: the start position (castling and en
// passant cleared, see rules.setUpFen) and the moves.
function importText(text) {
  if (typeof text !== 'string' || text.trim() === '') throw new Refused('Paste a PGN or a FEN to import.');
  if (/^[1-8pnbrqkPNBRQK/]+ [wb] /.test(text.trim())) {
    const start = rules.setUpFen(text);
    const game = new GameRecord({ startFen: start.fen, cleared: start.cleared });
    game.settle();
    return game;
  }
  const pgn = new Chess();
  try { pgn.loadPgn(text); } catch (err) { throw new Refused(`This PGN cannot be read: ${err.message}`); }
  const headers = pgn.getHeaders();
  let start = { fen: null, cleared: false };
  if (headers.FEN) start = rules.setUpFen(headers.FEN);
  const chess = new Chess(start.fen || undefined);
  const comments = new Map(pgn.getComments().map((c) => [c.fen, c.comment]));
  const moves = [];
  for (const m of pgn.history({ verbose: true })) {
    let played;
    try { played = chess.move(m.lan); } catch {
      throw new Refused(`${m.san} cannot be played once castling and en passant are cleared from the PGN's FEN.`);
    }
    moves.push(readComment(comments.get(m.after) || '', { uci: played.lan, san: played.san }));
  }
  if (moves.length > rules.MAX_PLIES) throw new Refused(`A game of more than ${rules.MAX_PLIES} plies is too long to import.`);
  const name = (v) => (v && v !== '?' ? v.slice(0, 100) : '?');
  const tc = /^(\d{1,5})\+(\d{1,3})$/.exec(headers.TimeControl || '');
  const game = new GameRecord({
    startFen: start.fen, cleared: start.cleared, moves, players: { w: name(headers.White), b: name(headers.Black) },
    date: /^\d{4}\.\d\d\.\d\d$/.test(headers.Date || '') ? headers.Date : undefined,
    timeControl: tc ? { baseMs: Number(tc[1]) * 1000, incMs: Number(tc[2]) * 1000 } : null,
  });
  // The position's own end comes first; else the result the PGN gives.
  if (!game.settle() && RESULTS.has(headers.Result)) {
    game.finish({ result: headers.Result, reason: (headers.Termination || 'result given in the PGN').slice(0, 100) });
  }
  return game;
}

module.exports = { GameRecord, importText, SIDE_NAME };
