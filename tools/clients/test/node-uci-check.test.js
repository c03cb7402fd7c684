// node-uci-check against obrix-plus (the binary named by OBRIX_PLUS), and
// against a fake engine with one fault at a time, which each must fail.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { spawnSync } = require('child_process');

const CHECK = path.join(__dirname, '..', 'node-uci-check.js');
const BAD = path.join(__dirname, 'bad-engine');

function check(engine, env = {}, extra = []) {
  const r = spawnSync(process.execPath, [CHECK, ...extra, engine], {
    encoding: 'utf8', timeout: 300000, env: { ...process.env, ...env },
  });
  const lines = r.stdout.split('\n').filter((l) => /^(ok  |FAIL) /.test(l));
  return { status: r.status, stdout: r.stdout, stderr: r.stderr, lines };
}

const plus = process.env.OBRIX_PLUS;

test('obrix-plus passes every node-uci check', {
  skip: !plus && 'OBRIX_PLUS is not set: set it to the obrix-plus binary to run this test',
}, () => {
  const r = check(path.resolve(plus));
  assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
  for (const name of ['uci', 'depth', 'movetime', 'nodes', 'clock', 'movestogo', 'multipv 3', 'infinite + stop']) {
    assert.ok(r.lines.some((l) => l.startsWith(`ok   ${name}: `)), `${name} not passed:\n${r.stdout}`);
  }
});

test('each fault of an engine fails the check it shows in, and the run', () => {
  // The fake passes everything without a fault, so each failure below is
  // the fault's alone.
  const good = check(BAD, { BAD_ENGINE: 'good' });
  assert.equal(good.status, 0, good.stdout);
  assert.ok(!good.lines.some((l) => l.startsWith('FAIL')), good.stdout);

  const cases = [
    { mode: 'illegal', fails: 'depth', says: /illegal bestmove a1a1/ },
    { mode: 'complain', fails: 'depth', says: /printed: info string error: hash table lost/ },
    { mode: 'exit', fails: 'depth', says: /the engine ended \(exit code 3\)/, last: true },
    { mode: 'hang', fails: 'depth', says: /no answer to depth within 1500 ms/, last: true },
    { mode: 'nomultipv', fails: 'uci', says: /MultiPV option undefined/, last: true },
  ];
  for (const c of cases) {
    const r = check(BAD, { BAD_ENGINE: c.mode }, ['--timeout', '1500']);
    assert.equal(r.status, 1, `${c.mode}: exit status\n${r.stdout}\n${r.stderr}`);
    const line = r.lines.find((l) => l.startsWith(`FAIL ${c.fails}: `));
    assert.ok(line, `${c.mode}: ${c.fails} did not fail:\n${r.stdout}`);
    assert.match(line, c.says, c.mode);
    // An engine that is gone or deaf gets no further checks.
    if (c.last) assert.equal(r.lines[r.lines.length - 1], line, `${c.mode}:\n${r.stdout}`);
    assert.match(r.stdout, /node-uci-check: \d+ failed/, c.mode);
  }
});

test('a wrong command line is told apart from a failed check', () => {
  const none = spawnSync(process.execPath, [CHECK], {
    encoding: 'utf8', env: { ...process.env, OBRIX_PLUS: '' },
  });
  assert.equal(none.status, 2, none.stderr);
  assert.equal(check(path.join(__dirname, 'no-such-engine')).status, 2);
});
