// The board's games on disk: one JSON file a game in the data folder,
// written whole to a temporary file and renamed over the old one, so a
// crash leaves either the old game or the new one, never half of it.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ID = /^[0-9a-f]{16}$/;

// The board's own folder under the user's data directory.
function defaultDir(env = process.env) {
  const base = env.XDG_DATA_HOME && path.isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME : path.join(os.homedir(), '.local', 'share');
  return path.join(base, 'obrix-web');
}

class Store {
  constructor(dir) {
    this.dir = dir;
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  }

  static newId() { return crypto.randomBytes(8).toString('hex'); }

  static validId(id) { return typeof id === 'string' && ID.test(id); }

  file(id) { return path.join(this.dir, `${id}.json`); }

  save(doc) {
    const file = this.file(doc.id);
    const tmp = `${file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(doc));
    fs.renameSync(tmp, file);
  }

  // The stored document, or null when there is none (or it cannot be read).
  load(id) {
    if (!Store.validId(id)) return null;
    try {
      const doc = JSON.parse(fs.readFileSync(this.file(id), 'utf8'));
      return doc && doc.id === id && doc.game ? doc : null;
    } catch { return null; }
  }

  // Every stored game that passes `keep`, the last changed first.
  list(keep) {
    let names;
    try { names = fs.readdirSync(this.dir); } catch { return []; }
    return names.filter((n) => ID.test(n.slice(0, -5)) && n.endsWith('.json'))
      .map((n) => this.load(n.slice(0, -5))).filter((d) => d && keep(d))
      .sort((a, b) => (b.updated || 0) - (a.updated || 0));
  }
}

module.exports = { Store, defaultDir };
