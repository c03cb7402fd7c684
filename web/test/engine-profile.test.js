// The capability profile read from an engine's answer to "uci".
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { parseOption, profileOf } = require('../lib/engine-profile');

// obrix-plus's option lines, as it announces them.
const PLUS = `option name Threads type spin default 1 min 1 max 1024
option name Hash type spin default 128 min 1 max 32768
option name Clear Hash type button
option name Ponder type check default false
option name MultiPV type spin default 1 min 1 max 256
option name Move Overhead type spin default 30 min 0 max 5000
option name UCI_LimitStrength type check default false
option name UCI_Elo type spin default 1500 min 800 max 2000`;

const options = (text) => new Map(text.split('\n').map(parseOption).filter(Boolean).map((o) => [o.name, o]));
const can = ({ levels, multiPv, threads, fenRights, classic }) => ({ levels, multiPv, threads, fenRights, classic });

test('what an engine can do follows from the options it announces', () => {
  const cases = [
    ['the classic dialect: no option at all', '', { levels: [], multiPv: 1, threads: 1, fenRights: false, classic: true }],
    ['obrix-plus', PLUS, { levels: [800, 1000, 1200, 1400, 1600, 1800], multiPv: 256, threads: 1024, fenRights: true, classic: false }],
    ['levels only within the engine\'s range', 'option name UCI_LimitStrength type check default false\n'
      + 'option name UCI_Elo type spin default 1500 min 1320 max 3190', { levels: [1400, 1600, 1800], multiPv: 1, threads: 1, fenRights: true, classic: false }],
    ['an Elo without the switch to limit strength is no level', 'option name UCI_Elo type spin default 1500 min 800 max 2000',
      { levels: [], multiPv: 1, threads: 1, fenRights: true, classic: false }],
  ];
  for (const [what, text, want] of cases) assert.deepStrictEqual(can(profileOf('E', options(text))), want, what);
  assert.deepStrictEqual(parseOption('option name Move Overhead type spin default 30 min 0 max 5000'),
    { name: 'Move Overhead', type: 'spin', default: 30, min: 0, max: 5000 });
  assert.strictEqual(parseOption('info string option name X'), null);
});

test('each profile lets through only the lines its engine reads', () => {
  const classic = profileOf('E').shapes;
  const plus = profileOf('E', options(PLUS)).shapes;
  const cases = [
    ['go wtime 1000 btime 1000 winc 0 binc 0', true, true],
    ['position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1', true, true],
    ['setoption name UCI_Elo value 1400', false, true],
    ['setoption name UCI_LimitStrength value true', false, true],
    ['go wtime 1000 btime 1000 winc 0 binc 0 movestogo 20', false, true],
    ['go depth 5', false, true],
    ['setoption name Clear Hash', false, false],
    ['setoption name UCI_Elo value 1400\nquit', false, false],
    ['setoption name Debug Log File value /etc/passwd', false, false],
    ['go infinite searchmoves e2e4', false, false],
  ];
  for (const [line, c, p] of cases) assert.deepStrictEqual([classic.test(line), plus.test(line)], [c, p], line);
});
