// The flow of a game against the engine on one page: it is set up, the
// clocks run for the side to move, the engine is asked for its moves and
// the user's are checked, until a mate, a draw, a flag fall or a
// resignation ends it; a move can be taken back while it goes on.
'use strict';

const rules = require('./rules');
const { Refused, seconds } = require('./refused');
const { Play } = require('./play');
const { GameRecord, engineName } = require('./game-record');

// A draw is agreed from move DRAW_FROM on, when the engine's evaluation with
// its last move is within DRAW_MARGIN centipawns of 0 (a mate never is).
const DRAW_FROM = 30;
const DRAW_MARGIN = 30;

function acceptsDraw(moveNumber, score) {
  return moveNumber >= DRAW_FROM && !!score && score.cp !== undefined && Math.abs(score.cp) <= DRAW_MARGIN;
}

// The evaluation the engine gave with its last move in `game`, or null.
function lastEval(game, engineSide) {
  for (let i = game.moves.length - 1; i >= 0; i--) if (game.turnAt(i) === engineSide) return game.moves[i].eval || null;
  return null;
}

class PlayFlow {
  // `page` is the session: its game, its Play, mode, driver and stored game.
  constructor(page) {
    this.page = page;
  }

  // `level` is one of the engine's levels (UCI_Elo), or null for full strength.
  async newGame({ color, base, inc, fen, level = null }) {
    const p = this.page;
    if (color !== 'w' && color !== 'b') throw new Refused('Choose White or Black.');
    const { levels, name } = p.driver.profile;
    if (level !== null && !levels.includes(level)) {
      throw new Refused(levels.length ? `Choose a level of ${levels.join(', ')} or full strength.` : 'This engine plays at full strength only.');
    }
    const baseMs = seconds(base, 1, 10800, 'The base time');
    const incMs = seconds(inc, 0, 600, 'The increment');
    const start = fen ? rules.setUpFen(fen, p.driver.profile.fenRights) : { fen: null, cleared: false };
    const engine = engineName(name, level);
    const players = color === 'w' ? { w: 'Player', b: engine } : { w: engine, b: 'Player' };
    const game = new GameRecord({ startFen: start.fen, cleared: start.cleared, players, timeControl: { baseMs, incMs }, user: color, level });
    // A game over at its first position needs no engine; any other waits
    // in the queue, its clocks stopped, when no engine is free.
    const over = game.settle();
    await p.saved.leave();
    p.state.startPlay(game, Play.start(color, baseMs, incMs));
    p.saved.keep();
    if (over) return p.sendState();
    await p.driver.newGame();
    return this.resume();
  }

  // Goes on with the game once it has an engine: the user's clock runs, or
  // the engine is asked.
  async resume() {
    const p = this.page;
    const engine = await p.driver.ensure();
    // The game names the engine as it names itself.
    if (p.game.moves.length === 0 && engine.name) p.game.players[p.play.user === 'w' ? 'b' : 'w'] = engineName(engine.name, p.game.level);
    if (p.position().turn() === p.play.user) return this.startClock();
    return this.engineMove();
  }

  // The clock of the side to move runs once that side has made its first
  // move: a first move costs no time, as on the popular boards.
  startClock() {
    const p = this.page;
    const side = p.position().turn();
    if (p.game.moves.length >= (p.game.turnAt(0) === side ? 1 : 2)) p.play.run(side, (s) => p.enqueue(() => this.flag(s)));
    else this.pause();
    p.sendState();
  }

  pause() { if (this.page.play) this.page.play.pause(); }

  async engineMove() {
    const p = this.page;
    await p.driver.start('play', p.position(), p.game.moves.length, p.game.startFen,
      p.game.moves.map((m) => m.uci), p.play.go(), { level: p.game.level });
    this.startClock();
  }

  enginePlayed(s, move) {
    const p = this.page;
    const side = s.chess.turn();
    if (!p.play.charge()) return this.finish(rules.flagFall(s.chess, side));
    let played;
    try {
      played = rules.legalMove(s.chess, move);
    } catch {
      return p.driver.fault(`The engine answered "bestmove ${move || '0000'}", which is not a legal move here.`);
    }
    p.play.record(p.game, played, side, s.lastScore);
    p.driver.status = 'ready';
    return this.afterMove();
  }

  afterMove() {
    const p = this.page;
    if (p.game.settle()) return this.finish();
    if (p.position().turn() === p.play.user) return this.startClock();
    p.sendState();
    // Queued, not awaited: a task waiting on the queue it runs in never ends.
    p.enqueue(() => this.engineMove());
    return undefined;
  }

  async userMove(uci) {
    const p = this.page;
    const play = p.play;
    if (p.mode !== 'play') throw new Refused('Start a game or open the analysis first.');
    if (p.game.result) throw new Refused('The game is over.');
    if (p.driver.failed) throw new Refused('Restart the engine first.');
    if (p.driver.waiting) throw new Refused('The game starts as soon as an engine is free: this page waits in the queue.');
    const chess = p.position();
    if (chess.turn() !== play.user) throw new Refused('Wait for the engine\'s move.');
    const played = rules.legalMove(chess, uci);
    if (!play.charge()) return this.finish(rules.flagFall(chess, play.user));
    play.record(p.game, played, play.user, null);
    return this.afterMove();
  }

  flag(side) {
    const p = this.page;
    if (p.mode !== 'play' || p.game.result || !p.play.flagged(side)) return;
    this.finish(rules.flagFall(p.position(), side));
  }

  finish(end) {
    const p = this.page;
    this.pause();
    if (end) p.game.finish(end);
    if (p.driver.search) p.driver.cancel().catch(() => {});
    // Nothing is left to go on with: a failed engine is only off now.
    if (p.driver.failed) p.driver.setStatus('off', 'The engine has stopped; it starts again when the analysis needs it.');
    else p.sendState();
    p.enqueue(() => this.handBack());
  }

  // A finished game needs no engine: it goes back to the pool (or leaves
  // the queue), for the pages that wait for one.
  async handBack() {
    const p = this.page;
    if (p.mode !== 'play' || !p.game.result || (p.review && p.review.running)) return;
    const had = p.driver.engine || p.driver.waiting;
    await p.driver.cancel();
    await p.driver.end(had ? 'off' : null, 'The game is over and its engine went back to the pool; it starts again when the analysis needs it.');
  }

  // The same clock again with the colours reversed, from the same start.
  rematch() {
    const p = this.page;
    if (p.mode !== 'play' || !p.game.result || !p.play) throw new Refused('A rematch is offered once a game against the engine is over.');
    const { baseMs, incMs } = p.play.clocks;
    return this.newGame({ color: p.play.user === 'w' ? 'b' : 'w', base: baseMs / 1000, inc: incMs / 1000,
      fen: p.game.startFen || undefined, level: p.game.level });
  }

  // The engine takes a draw only late in the game and when its own last
  // evaluation says the position is level (see acceptsDraw).
  offerDraw() {
    const p = this.page;
    if (p.mode !== 'play' || p.game.result) throw new Refused('There is no game in progress to offer a draw in.');
    if (p.driver.waiting || p.driver.failed) throw new Refused('The engine cannot answer a draw offer now.');
    const accepted = acceptsDraw(p.position().moveNumber(), lastEval(p.game, p.play.user === 'w' ? 'b' : 'w'));
    p.sendJson({ type: 'draw', accepted, message: accepted ? 'Obrix accepts the draw.' : 'Obrix declines the draw.' });
    if (accepted) this.finish({ result: '1/2-1/2', reason: 'draw agreed' });
  }

  resign() {
    const p = this.page;
    if (p.mode !== 'play' || p.game.result) throw new Refused('There is no game in progress to resign.');
    this.finish(p.play.resignation());
  }

  async takeback() {
    const p = this.page;
    if (p.mode !== 'play') throw new Refused('Takeback is for a game in play.');
    const keep = p.play.takeBackTo(p.game);
    await p.driver.cancel();
    p.play.takeBack(p.game, keep);
    if (!p.driver.failed) this.startClock();
    else p.sendState();
  }
}

module.exports = { PlayFlow, acceptsDraw };
