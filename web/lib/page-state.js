// What one page is shown, and the only place it changes: the mode (idle,
// a game against the engine, the analysis board), the game, its Play, where
// the board stands, whether the game has a file of its own, and the
// analysis board's own switches (engine on or off, its number of lines).
// The flows ask for a change by name; each change sets every field that
// goes with it, so no flow can leave the page half in one mode and half in
// another. The fields read from outside are
// read-only: writing one throws.
'use strict';

const { GameRecord } = require('./game-record');

const MODES = new Set(['idle', 'play', 'analysis']);

class PageState {
  #mode = 'idle';
  #game = new GameRecord();
  #play = null; // a game against the engine (kept on the analysis board of its game, for the rematch)
  #path = [0]; // where the board stands (see GameRecord.walk)
  #stored = false; // the game has a file of its own
  #analysisOn = true; // the engine searches the analysis board's position
  #analysisEnd = null; // the last analysis, when it ended by itself
  #lines = 1; // the lines (MultiPV) the analysis board asks for

  get mode() { return this.#mode; }

  get game() { return this.#game; }

  get play() { return this.#play; }

  get path() { return this.#path; }

  get stored() { return this.#stored; }

  get analysisOn() { return this.#analysisOn; }

  get analysisEnd() { return this.#analysisEnd; }

  get lines() { return this.#lines; }

  // The plies to the position on the board.
  get view() { return this.#path.reduce((n, x, i) => (i % 2 === 0 ? n + x : n), 0); }

  // A new game against the engine, from its first position.
  startPlay(game, play) {
    this.#turn('play', game, play, [0]);
  }

  // The analysis board. With a game, that game (no Play) at its last
  // position; without, the game on the page, at its last position unless
  // the board is on it already (a review started there stays where it is).
  startAnalysis(game = null) {
    const stay = !game && this.#mode === 'analysis';
    const next = game || this.#game;
    this.#turn('analysis', next, game ? null : this.#play, stay ? this.#path : [next.moves.length]);
  }

  // A stored game taken up where it stood; it keeps its file.
  restore({ game, play, mode, view, path, analysisOn }) {
    const plies = Math.min(Number.isInteger(view) ? view : game.moves.length, game.moves.length);
    this.#turn(mode === 'play' ? 'play' : 'analysis', game, play, game.walk(path) ? path : [plies]);
    this.#analysisOn = analysisOn !== false;
    this.#stored = true;
  }

  // An empty board: nothing open.
  clear() {
    this.#turn('idle', new GameRecord(), null, [0]);
    this.#stored = false;
  }

  // The analysis board goes to `path`, a position of the game.
  goTo(path) {
    if (this.#mode !== 'analysis') throw new Error(`the board cannot move to a position in mode ${this.#mode}`);
    if (!this.#game.walk(path)) throw new Error(`no position at ${JSON.stringify(path)}`);
    this.#path = [...path];
  }

  // From now on the game is kept on disk (under the id the store gave it),
  // or no longer.
  keep() { this.#stored = true; }

  unstore() { this.#stored = false; }

  setAnalysisOn(on) { this.#analysisOn = on === true; }

  setLines(count) { this.#lines = count; }

  // The engine ended its analysis by itself with `end`; null clears it.
  setAnalysisEnd(end) { this.#analysisEnd = end; }

  #turn(mode, game, play, path) {
    if (!MODES.has(mode)) throw new Error(`no page mode ${mode}`);
    this.#mode = mode;
    this.#game = game;
    this.#play = play;
    this.#path = [...path];
    this.#analysisEnd = null;
  }
}

module.exports = { PageState };
