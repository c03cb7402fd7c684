// PGN as the board reads and writes it: every header, the comments before
// and after moves, the NAGs and the variations (nested to any depth) are
// kept, so that a game imported and exported again loses nothing. The moves
// are checked by chess.js as they are read.
'use strict';

const { Chess } = require('chess.js');
const { Refused } = require('./refused');

// The suffixes that stand for the first six NAGs.
const GLYPHS = ['', '!', '?', '!!', '??', '!?', '?!'];
const LIMITS = { headers: 100, header: 1000, comment: 4000, moves: 5000, depth: 20 };
const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];

// Splits movetext into comments, NAGs, parentheses, results and moves
// (with their suffix glyphs); move numbers and escapes are dropped.
function tokens(text) {
  const out = [];
  const re = /\{([^}]*)\}?|;([^\n]*)|\$(\d{1,3})|([()])|(1-0|0-1|1\/2-1\/2|\*)|\d+\s*\.+|\d+…|([A-Za-z][A-Za-z0-9+#=-]*)([!?]{1,2})?|^%[^\n]*|(\S)/gm;
  for (const m of text.matchAll(re)) {
    if (m[1] !== undefined || m[2] !== undefined) out.push({ comment: (m[1] ?? m[2]).replace(/\s+/g, ' ').trim() });
    else if (m[3]) out.push({ nag: Number(m[3]) });
    else if (m[4]) out.push({ paren: m[4] });
    else if (m[5]) out.push({ result: m[5] });
    else if (m[6]) {
      out.push({ san: m[6] });
      if (m[7]) out.push({ nag: GLYPHS.indexOf(m[7]) });
    } else if (m[8] && !/[.…]/.test(m[8])) throw new Refused(`This PGN cannot be read: unexpected "${m[8]}".`);
  }
  return out;
}

// The headers in their order, and the movetext after them.
function splitHeaders(text) {
  const headers = {};
  const re = /^\s*\[([A-Za-z0-9_]+)\s+"((?:[^"\\]|\\.)*)"\s*\]/;
  let rest = text.replace(/^\uFEFF/, '');
  let m;
  while ((m = re.exec(rest))) {
    if (Object.keys(headers).length >= LIMITS.headers) throw new Refused(`A PGN may have at most ${LIMITS.headers} headers.`);
    headers[m[1]] = m[2].replace(/\\(["\\])/g, '$1').slice(0, LIMITS.header);
    rest = rest.slice(m[0].length);
  }
  return { headers, movetext: rest };
}

// Reads the first game of `text` from the start position `startFen` (or
// the standard one). Returns { headers, comment, moves, result } where each
// move is { uci, san, comment?, before?, nags?, variations? } and a
// variation is a line of such moves played instead of the move it hangs on.
// `play(chess, san)` plays a move or throws with a message for the user.
function readPgn(text, startFen, play) {
  const { headers, movetext } = splitHeaders(text);
  const game = { headers, comment: null, moves: [], result: null };
  // One frame per line being read: its moves, the position after them and
  // the position before its last move (where a variation of it starts).
  const root = { line: game.moves, chess: new Chess(startFen || undefined), before: null, pending: null };
  const stack = [root];
  let count = 0;
  for (const t of tokens(movetext)) {
    const top = stack[stack.length - 1];
    const last = top.line[top.line.length - 1];
    if (t.result) {
      if (stack.length === 1) { game.result = t.result; break; }
    } else if (t.comment !== undefined) {
      if (!t.comment) continue;
      const text = t.comment.slice(0, LIMITS.comment);
      if (last) last.comment = last.comment ? `${last.comment} ${text}` : text;
      else if (stack.length === 1 && game.comment === null) game.comment = text;
      else top.pending = top.pending ? `${top.pending} ${text}` : text;
    } else if (t.nag !== undefined) {
      if (last && t.nag > 0 && t.nag < 256) (last.nags ||= []).push(t.nag);
    } else if (t.paren === '(') {
      if (!last || stack.length > LIMITS.depth) throw new Refused('This PGN cannot be read: a variation with no move before it, or nested too deep.');
      const line = [];
      (last.variations ||= []).push(line);
      stack.push({ line, chess: new Chess(top.before), before: null, pending: null });
    } else if (t.paren === ')') {
      if (stack.length === 1) throw new Refused('This PGN cannot be read: a ")" closes no variation.');
      const done = stack.pop();
      if (!done.line.length) top.line[top.line.length - 1].variations.pop();
    } else if (t.san) {
      if (++count > LIMITS.moves) throw new Refused(`A PGN of more than ${LIMITS.moves} moves, variations included, is too long to import.`);
      const before = top.chess.fen();
      const played = play(top.chess, t.san);
      const move = { uci: played.lan, san: played.san };
      if (top.pending) { move.before = top.pending; top.pending = null; }
      top.line.push(move);
      top.before = before;
    }
  }
  if (stack.length > 1) throw new Refused('This PGN cannot be read: a variation is not closed.');
  return game;
}

const escape = (v) => String(v).replace(/[\\"]/g, '\\$&');

// Writes a game: `headers` in order (the seven of the roster first), the
// start comment, `moves` as readPgn gives them, with `extra(move)` adding
// commands such as [%clk] to a move's comment, and the result.
function writePgn({ headers, comment, moves, startFen, result, extra = () => '' }) {
  const keys = [...ROSTER.filter((k) => headers[k] !== undefined), ...Object.keys(headers).filter((k) => !ROSTER.includes(k))];
  const head = keys.map((k) => `[${k} "${escape(headers[k])}"]`).join('\n');
  const start = new Chess(startFen || undefined);
  const first = { number: start.moveNumber(), black: start.turn() === 'b' };
  const words = [];
  let open = '';
  const put = (w) => { words.push(open + w); open = ''; };
  const brace = (text) => `{${text.replace(/}/g, ')')}}`;
  if (comment) put(brace(comment));
  // Writes `line` whose first move is ply `ply` counted from the start.
  const line = (list, ply) => {
    let numbered = false;
    list.forEach((m, i) => {
      const slot = ply + i + (first.black ? 1 : 0);
      const number = first.number + Math.floor(slot / 2);
      if (m.before) { put(brace(m.before)); numbered = false; }
      if (slot % 2 === 0) put(`${number}.`);
      else if (!numbered) put(`${number}...`);
      numbered = true;
      const nags = m.nags || [];
      const glyph = nags.length && nags[0] < GLYPHS.length ? GLYPHS[nags[0]] : '';
      put(m.san + glyph);
      for (const n of glyph ? nags.slice(1) : nags) put(`$${n}`);
      const text = [m.comment, extra(m)].filter(Boolean).join(' ');
      if (text) { put(brace(text)); numbered = false; }
      for (const v of m.variations || []) {
        open = '(';
        line(v, ply + i);
        words[words.length - 1] += ')';
        numbered = false;
      }
    });
  };
  line(moves, 0);
  put(result || '*');
  // Lines of at most 79 characters, broken between words.
  const rows = [];
  let row = '';
  for (const w of words.join(' ').split(' ')) {
    if (row && row.length + 1 + w.length > 79) { rows.push(row); row = w; } else row = row ? `${row} ${w}` : w;
  }
  rows.push(row);
  return `${head}\n\n${rows.join('\n')}`;
}

module.exports = { readPgn, writePgn, splitHeaders };
