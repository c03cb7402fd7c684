// The store's index of the saved games: the list comes from it, and it is
// never believed over the files it describes.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { Store } = require('../lib/store');
const { scratch } = require('./helpers');

const opts = { summarize: (doc) => ({ result: doc.game.result }), summaryVersion: 1 };
const doc = (id, result, updated) => ({ id, updated, game: { result } });
const listed = (store) => store.list().map((g) => `${g.id.slice(0, 2)}:${g.result}`);
const ids = ['aa00000000000000', 'bb00000000000000', 'cc00000000000000'];

test('a save is in the list at once, the last changed first, and leaves no temporary file', () => {
  const dir = scratch('store');
  const store = new Store(dir, opts);
  ids.forEach((id, i) => store.save(doc(id, '1-0', 1000 + i)));
  store.save(doc(ids[0], '0-1', 2000));
  assert.deepStrictEqual(listed(store), ['aa:0-1', 'cc:1-0', 'bb:1-0']);
  assert.deepStrictEqual(listed(store), listed(new Store(dir, opts)), 'the same list after a restart');
  assert.deepStrictEqual(fs.readdirSync(dir).filter((n) => n.includes('tmp')), []);
});

test('at start-up the files win over an index that does not match them', () => {
  const cases = [
    ['a game rewritten after the index was', (dir) => fs.writeFileSync(path.join(dir, `${ids[1]}.json`),
      JSON.stringify(doc(ids[1], '1/2-1/2', 1500)))],
    ['a game whose file is gone', (dir) => fs.rmSync(path.join(dir, `${ids[2]}.json`))],
    ['a game the index never saw', (dir) => fs.writeFileSync(path.join(dir, 'dd00000000000000.json'),
      JSON.stringify(doc('dd00000000000000', '0-1', 3000)))],
    ['an index cut short', (dir) => fs.writeFileSync(path.join(dir, 'index.json'), '{"version":')],
    ['an index of another summary', (dir) => {
      const j = JSON.parse(fs.readFileSync(path.join(dir, 'index.json'), 'utf8'));
      fs.writeFileSync(path.join(dir, 'index.json'), JSON.stringify({ ...j, version: 'old' }));
    }],
    ['a file that is not a game', (dir) => fs.writeFileSync(path.join(dir, `${ids[0]}.json`), 'not json')],
  ];
  for (const [what, change] of cases) {
    const dir = scratch('store');
    const store = new Store(dir, opts);
    ids.forEach((id, i) => store.save(doc(id, '1-0', 1000 + i)));
    store.flush();
    change(dir);
    const files = fs.readdirSync(dir).filter((n) => /^[0-9a-f]{16}\.json$/.test(n)).map((n) => n.slice(0, -5));
    const truth = files.map((id) => store.load(id)).filter(Boolean).sort((a, b) => b.updated - a.updated)
      .map((d) => `${d.id.slice(0, 2)}:${d.game.result}`);
    assert.deepStrictEqual(listed(new Store(dir, opts)), truth, what);
  }
});
