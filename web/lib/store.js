// The board's games on disk: one JSON file a game in the data folder,
// written whole to a temporary file, flushed to the disk and renamed over
// the old one, and the folder flushed after the rename, so that a crash or
// a power cut leaves either the old game or the new one, never half of it.
//
// The list of games comes from an index (index.json in the same folder) of
// each game's summary with its file's size and time: reading thousands of
// games to list them takes seconds. The index is only a cache: it is
// written a moment after the games change, and at start-up every file whose
// size or time differs from its entry (a crash between the two writes) is
// read again, so it never lists a game other than it is on disk.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ID = /^[0-9a-f]{16}$/;
const INDEX = 'index.json';
const INDEX_VERSION = 1;
const INDEX_DELAY_MS = 2000;

// The board's own folder under the user's data directory.
function defaultDir(env = process.env) {
  const base = env.XDG_DATA_HOME && path.isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME : path.join(os.homedir(), '.local', 'share');
  return path.join(base, 'obrix-web');
}

// Writes `text` to `file` so that it survives a power cut: flushed before
// the rename, and the folder's entry flushed after it.
function writeDurably(file, text) {
  const tmp = `${file}.${process.pid}.tmp`;
  const fd = fs.openSync(tmp, 'w', 0o600);
  try {
    fs.writeSync(fd, text);
    fs.fsyncSync(fd);
  } finally { fs.closeSync(fd); }
  fs.renameSync(tmp, file);
  const dir = fs.openSync(path.dirname(file), 'r');
  try { fs.fsyncSync(dir); } finally { fs.closeSync(dir); }
}

class Store {
  // `summarize(doc)` is what the list shows of a game (kept in the index),
  // `summaryVersion` changes whenever it does, so an old index is rebuilt.
  constructor(dir, { summarize = () => ({}), summaryVersion = 0 } = {}) {
    this.dir = dir;
    this.summarize = summarize;
    this.version = `${INDEX_VERSION}.${summaryVersion}`;
    this.timer = null;
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    this.entries = this.readIndex();
  }

  static newId() { return crypto.randomBytes(8).toString('hex'); }

  static validId(id) { return typeof id === 'string' && ID.test(id); }

  file(id) { return path.join(this.dir, `${id}.json`); }

  save(doc) {
    const file = this.file(doc.id);
    writeDurably(file, JSON.stringify(doc));
    this.entries.set(doc.id, this.entry(doc, fs.statSync(file)));
    this.indexLater();
  }

  entry(doc, st) {
    return { size: st.size, mtime: st.mtimeMs, updated: doc.updated || 0, summary: this.summarize(doc) };
  }

  // The stored document, or null when there is none (or it cannot be read).
  load(id) {
    if (!Store.validId(id)) return null;
    try {
      const doc = JSON.parse(fs.readFileSync(this.file(id), 'utf8'));
      return doc && doc.id === id && doc.game ? doc : null;
    } catch { return null; }
  }

  // The summaries that pass `keep`, each with its id and time, the last
  // changed first.
  list(keep = () => true) {
    const out = [];
    for (const [id, e] of this.entries) if (keep(e.summary)) out.push({ id, updated: e.updated, ...e.summary });
    return out.sort((a, b) => b.updated - a.updated);
  }

  // The index as it was written, checked against the folder: entries of
  // files that are gone are dropped, files new or changed since are read.
  readIndex() {
    let old = {};
    try {
      const j = JSON.parse(fs.readFileSync(path.join(this.dir, INDEX), 'utf8'));
      if (j && j.version === this.version && j.games && typeof j.games === 'object') old = j.games;
    } catch { /* none yet, or unreadable: built again */ }
    const entries = new Map();
    let changed = false;
    let names = [];
    try { names = fs.readdirSync(this.dir); } catch { /* an empty list */ }
    for (const n of names) {
      const id = n.slice(0, -5);
      if (!n.endsWith('.json') || !ID.test(id)) continue;
      let st;
      try { st = fs.statSync(path.join(this.dir, n)); } catch { continue; }
      const e = Object.hasOwn(old, id) ? old[id] : null;
      if (e && e.size === st.size && e.mtime === st.mtimeMs) {
        entries.set(id, e);
        continue;
      }
      changed = true;
      const doc = this.load(id);
      if (doc) entries.set(id, this.entry(doc, st));
    }
    if (changed || entries.size !== Object.keys(old).length) this.writeIndex(entries);
    return entries;
  }

  writeIndex(entries = this.entries) {
    clearTimeout(this.timer);
    this.timer = null;
    try {
      writeDurably(path.join(this.dir, INDEX), JSON.stringify({ version: this.version, games: Object.fromEntries(entries) }));
    } catch { /* a cache: read again from the games at the next start */ }
  }

  // The index follows a burst of saves (one a move) once, shortly after.
  indexLater() {
    if (this.timer) return;
    this.timer = setTimeout(() => this.writeIndex(), INDEX_DELAY_MS);
    this.timer.unref();
  }

  // Writes what is pending; the server calls it when it ends.
  flush() { if (this.timer) this.writeIndex(); }
}

module.exports = { Store, defaultDir, writeDurably };
