// Opening names from an ECO file (Debian's scid-data installs one: about
// 10,000 lines of a code, a name and SAN moves). Each line is played out
// once and its last position kept with its code and name, so a game that
// reaches a known position by another order of moves (a transposition) is
// named too; the name of a game's position is that of the last known
// position on its way there. Playing 10,000 lines out takes seconds, so
// the positions are kept in an index file, made again only when the ECO
// file changes.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { writeDurably } = require('./store');

const DEFAULT_ECO = '/usr/share/scid/data/scid.eco';
const INDEX_VERSION = 1;
// Positions further into a game than this are not looked up: the longest
// line of the file has 36 plies, and a transposition to it much later is
// rare, while each ply looked up costs a fraction of a millisecond.
const MAX_PLIES = 40;
const MEMO = 2000;

// The entries of an ECO file: { eco, name, sans }. A line may go on over
// several lines of the file; it ends with "*"; "#" starts a comment line.
function parseEco(text) {
  const body = text.split('\n').filter((l) => !l.startsWith('#')).join('\n');
  const out = [];
  for (const m of body.matchAll(/([A-E]\d\d[a-z]?\d?)\s+"([^"]*)"([^*]*)\*/g)) {
    const sans = m[3].split(/\s+/).map((t) => t.replace(/^\d+\.+/, '')).filter(Boolean);
    out.push({ eco: m[1], name: m[2].trim(), sans });
  }
  return out;
}

// A position as the index knows it: placement, side, castling, en passant.
const key = (chess) => chess.fen().split(' ').slice(0, 4).join(' ');

// Plays every entry out; the first entry to reach a position names it.
// Lines that share their first moves are played once (a tree of moves).
function buildIndex(entries) {
  const root = { next: new Map(), entry: null };
  // A line with no moves ("Start position") names nothing worth showing.
  for (const e of entries.filter((x) => x.sans.length)) {
    let node = root;
    for (const san of e.sans) {
      if (!node.next.has(san)) node.next.set(san, { next: new Map(), entry: null });
      node = node.next.get(san);
    }
    node.entry ||= e;
  }
  const positions = {};
  let skipped = 0;
  const chess = new Chess();
  const walk = (node) => {
    if (node.entry) {
      const k = key(chess);
      if (!Object.hasOwn(positions, k)) positions[k] = [node.entry.eco, node.entry.name];
    }
    for (const [san, child] of node.next) {
      try { chess.move(san); } catch { skipped++; continue; }
      walk(child);
      chess.undo();
    }
  };
  walk(root);
  return { positions, skipped };
}

class Openings {
  // `positions` maps position keys to [eco, name]; null when there are no
  // names to give.
  constructor(positions) {
    this.positions = positions;
    this.memo = new Map();
  }

  get known() { return this.positions !== null; }

  // The opening of the position after `ucis` from the start position, as
  // { eco, name }, or null (no names, a game from a FEN, an unknown line).
  at(startFen, ucis) {
    if (!this.positions || startFen) return null;
    const line = ucis.slice(0, MAX_PLIES).join(' ');
    if (this.memo.has(line)) return this.memo.get(line);
    const chess = new Chess();
    let found = this.lookup(chess);
    for (const uci of ucis.slice(0, MAX_PLIES)) {
      try { chess.move(uci); } catch { break; }
      found = this.lookup(chess) || found;
    }
    if (this.memo.size >= MEMO) this.memo.clear();
    this.memo.set(line, found);
    return found;
  }

  lookup(chess) {
    const hit = this.positions[key(chess)];
    // The file's codes carry letters and digits of their own after the
    // three of the ECO classification (A00b, B33k1): shown as the three.
    return hit ? { eco: hit[0].slice(0, 3), name: hit[1] } : null;
  }

  // The index of `ecoFile`, read from `cacheFile` when that was made from
  // the file as it is now, else built and written there. Returns the
  // openings and how they came: { openings, built, ms, error }.
  static load(ecoFile, cacheFile) {
    const t = Date.now();
    let st;
    try { st = fs.statSync(ecoFile); } catch (err) {
      return { openings: new Openings(null), error: `${ecoFile} cannot be read (${err.code || err.message})` };
    }
    const source = { file: path.resolve(ecoFile), size: st.size, mtime: st.mtimeMs };
    try {
      const j = JSON.parse(fs.readFileSync(cacheFile, 'utf8'));
      if (j.version === INDEX_VERSION && JSON.stringify(j.source) === JSON.stringify(source)) {
        return { openings: new Openings(j.positions), built: false, ms: Date.now() - t };
      }
    } catch { /* no index yet, or another one: built below */ }
    let built;
    try { built = buildIndex(parseEco(fs.readFileSync(ecoFile, 'utf8'))); } catch (err) {
      return { openings: new Openings(null), error: `${ecoFile} cannot be read (${err.message})` };
    }
    let error = null;
    try {
      writeDurably(cacheFile, JSON.stringify({ version: INDEX_VERSION, source, positions: built.positions }));
    } catch (err) { error = `the index of the openings cannot be kept in ${cacheFile} (${err.message}); it is made again at each start`; }
    return { openings: new Openings(built.positions), built: true, ms: Date.now() - t, warning: error };
  }
}

// Where the index of `ecoFile` is kept: beside the data folder, named after
// the ECO file it was made from.
function cacheFileFor(dataDir, ecoFile) {
  const tag = crypto.createHash('sha1').update(path.resolve(ecoFile)).digest('hex').slice(0, 8);
  return path.join(path.dirname(path.resolve(dataDir)), `obrix-web-openings-${tag}.json`);
}

module.exports = { Openings, parseEco, buildIndex, cacheFileFor, DEFAULT_ECO };
