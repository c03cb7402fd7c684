// One page's side of the stored games: the game it has open is written out
// as it changes, taken over from another page, left for another, resumed
// when the page comes back, and opened again from the list of games.
'use strict';

const { Refused } = require('./refused');
const { Play } = require('./play');
const { GameRecord } = require('./game-record');
const { Store } = require('./store');

// What the list of games shows of a stored game, kept in the store's index;
// SUMMARY_VERSION goes up whenever it changes, so old indexes are rebuilt.
const SUMMARY_VERSION = 2;
function summarize({ game }) {
  return {
    listed: !!(game.result || game.review || game.imported), white: game.players.w, black: game.players.b,
    result: game.result, reason: game.reason, date: game.date, event: (game.headers && game.headers.Event) || null,
    imported: !!game.imported, plies: game.moves.length, level: game.level || null,
  };
}

class SavedGames {
  // `page` is the session; `hub` holds the store and the map of game ids to
  // the page that has each game open.
  constructor(page, hub) {
    this.page = page;
    this.hub = hub;
  }

  // A game that cannot be written (a full disk) goes on in memory; the
  // page is told once, the log at most every ten seconds.
  save() {
    const p = this.page;
    if (!p.stored) return;
    try {
      this.hub.store.save({
        version: 1, id: p.game.id, updated: Date.now(), mode: p.mode, view: p.view, path: p.path, analysisOn: p.analysisOn,
        game: p.game.toJSON(), play: p.play ? p.play.toJSON() : null,
      });
      p.unsaved = false;
    } catch (err) {
      p.logFault(err);
      if (!p.unsaved) p.sendJson({ type: 'error', message: `The game could not be saved: ${err.message}` });
      p.unsaved = true;
    }
  }

  // From now on the game is kept on disk under an id of its own, and this
  // page is the one that has it open.
  keep() {
    const p = this.page;
    if (!p.stored) {
      p.game.id = Store.newId();
      p.state.keep();
    }
    const other = this.hub.attached.get(p.game.id);
    if (other && other !== p) other.saved.detach();
    this.hub.attached.set(p.game.id, p);
  }

  release() {
    const p = this.page;
    if (p.stored && this.hub.attached.get(p.game.id) === p) this.hub.attached.delete(p.game.id);
  }

  // The page turns to another game: the one it had is saved as it stands,
  // a game in play as left unfinished.
  async leave() {
    const p = this.page;
    await p.driver.cancel();
    p.stopClocks();
    if (p.mode === 'play' && !p.game.result) p.game.finish({ result: '*', reason: 'game left unfinished' });
    this.save();
    this.release();
    p.state.unstore();
    p.state.setAnalysisEnd(null);
    // Its engine goes to a page that waits for one; this page queues again.
    if (this.hub.pool.queue.length) await p.driver.end('off');
  }

  // Another page took this game over.
  detach() {
    const p = this.page;
    p.stopClocks();
    this.save();
    p.state.clear();
    p.driver.end('off', 'This game was opened in another page.').catch(() => {});
  }

  load(doc) {
    this.page.state.restore({ ...doc, game: new GameRecord(doc.game), play: doc.play ? Play.fromJSON(doc.play) : null });
    this.keep();
  }

  // A page that comes back takes up its game where it stood: its clock
  // runs again, or the engine is asked again for its move.
  async resume(id) {
    const p = this.page;
    const doc = this.hub.store.load(id);
    if (!doc) {
      if (p.stored && p.game.id === id) return p.sendState();
      p.state.clear();
      return p.sendState(); // id null: the page forgets it
    }
    if (p.stored && p.game.id === id) return p.sendState(); // it is here already
    await this.leave();
    this.load(doc);
    return p.resumeEngine();
  }

  async open(id) {
    const doc = this.hub.store.load(id);
    if (!doc) throw new Refused('There is no saved game with this id.');
    if (doc.mode === 'play' && !doc.game.result) return this.resume(id); // still in play: it goes on
    await this.leave();
    this.load({ ...doc, mode: 'analysis', view: doc.game.moves.length, path: null, play: null });
    return this.page.analysis.analyse();
  }

  list() {
    const games = this.hub.store.list((g) => g.listed).map(({ listed, ...g }) => g);
    this.page.sendJson({ type: 'games', games });
  }

  // The PGN of the game on the page, or of a saved game by its id.
  exportPgn(id) {
    const p = this.page;
    let game = p.game;
    if (id !== undefined && !(p.stored && id === p.game.id)) {
      const doc = this.hub.store.load(id);
      if (!doc) throw new Refused('There is no saved game with this id.');
      game = new GameRecord(doc.game);
    }
    p.sendJson({ type: 'pgn', pgn: game.toPgn(p.openings.at(game.startFen, game.moves.map((m) => m.uci))) });
  }
}

module.exports = { SavedGames, summarize, SUMMARY_VERSION };
