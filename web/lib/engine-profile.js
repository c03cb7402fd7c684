// What an engine can do, read once from its answer to "uci": the shapes of
// "go" it reads, how many lines it can analyse at once (MultiPV), whether
// it plays at a level (UCI_LimitStrength and UCI_Elo), how many threads
// it takes, and whether a position set up from a FEN keeps its castling
// and en passant rights. The board asks the profile, never the engine's
// name. An engine that announces no option at all is taken for the
// classic dialect: it reads fixed token positions, ends on a line it
// cannot read, never castles from a FEN and ignores its en passant square.
'use strict';

// The levels the board offers, in UCI_Elo; null is full strength.
const LEVELS = [800, 1000, 1200, 1400, 1600, 1800];

const UCI_MOVE = '[a-h][1-8][a-h][1-8][qrbn]?';
const FEN = '[1-8pnbrqkPNBRQK/]{15,71} [wb] (-|[KQkq]{1,4}) (-|[a-h][36]) \\d{1,4} \\d{1,4}';
const CLOCKS = 'wtime \\d{1,10} btime \\d{1,10} winc \\d{1,10} binc \\d{1,10}';
const COMMON = '|uci|isready|ucinewgame|stop|quit|go infinite'
  + `|position (startpos|fen ${FEN})( moves( ${UCI_MOVE}){1,1000})?`;
// The classic dialect's lines, and those a standard engine reads besides.
const CLASSIC_SHAPES = new RegExp(`^(go ${CLOCKS}${COMMON})$`);
const UCI_SHAPES = new RegExp(`^(go ${CLOCKS}( movestogo \\d{1,4})?|go (depth|nodes|movetime) \\d{1,10}`
  + `|go depth \\d{1,2} searchmoves ${UCI_MOVE}`
  + '|setoption name (Threads|Hash|MultiPV|UCI_LimitStrength|UCI_Elo|Ponder|Move Overhead) value (\\d{1,6}|true|false)'
  + `${COMMON})$`);

// "option name Move Overhead type spin default 30 min 0 max 5000" as
// { name, type, default, min, max }, or null for another line.
function parseOption(line) {
  const m = /^option name (.+?) type (\S+)(.*)$/.exec(line);
  if (!m) return null;
  const o = { name: m[1], type: m[2] };
  const rest = m[3].trim().split(/\s+/);
  for (const key of ['default', 'min', 'max']) {
    const i = rest.indexOf(key);
    if (i >= 0 && i + 1 < rest.length) o[key] = o.type === 'spin' ? Number(rest[i + 1]) : rest[i + 1];
  }
  return o;
}

// The profile of an engine named `name` that announced `options` (a Map
// of parseOption results by name).
function profileOf(name, options = new Map()) {
  const spin = (n) => (options.get(n) && options.get(n).type === 'spin' ? options.get(n) : null);
  const classic = options.size === 0;
  const elo = spin('UCI_Elo');
  const limit = options.get('UCI_LimitStrength');
  const levels = elo && limit && limit.type === 'check' ? LEVELS.filter((l) => l >= elo.min && l <= elo.max) : [];
  return {
    name: name || null,
    classic,
    go: classic ? ['clocks', 'infinite'] : ['clocks', 'infinite', 'movestogo', 'depth', 'nodes', 'movetime', 'searchmoves'],
    multiPv: spin('MultiPV') ? spin('MultiPV').max : 1,
    levels,
    threads: spin('Threads') ? spin('Threads').max : 1,
    hash: spin('Hash') ? { min: spin('Hash').min, max: spin('Hash').max, default: spin('Hash').default } : null,
    fenRights: !classic,
    shapes: classic ? CLASSIC_SHAPES : UCI_SHAPES,
  };
}

const CLASSIC = profileOf(null);

// What the page is told of the profile.
function shownProfile(p) {
  return { name: p.name, levels: p.levels, multiPv: p.multiPv, threads: p.threads, fenRights: p.fenRights };
}

module.exports = { LEVELS, CLASSIC, CLASSIC_SHAPES, UCI_SHAPES, parseOption, profileOf, shownProfile };
