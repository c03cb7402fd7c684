// The page's socket to the server, opened again with a growing pause after
// it drops. Each time it opens, the page's stored game is resumed first.
const KEY = 'obrix.gameId';
const PAUSES_MS = [250, 500, 1000, 2000, 4000];

export const storedGameId = () => { try { return localStorage.getItem(KEY); } catch { return null; } };
// `id` is this page's game now, `was` the one it had: a page whose game
// ended (or was taken over by another tab) forgets only its own id, not one
// another tab of the board stored since.
export function storeGameId(id, was) {
  try {
    if (id) localStorage.setItem(KEY, id);
    else if (localStorage.getItem(KEY) === was) localStorage.removeItem(KEY);
  } catch { /* storage refused: the game only lives as long as the tab */ }
}

export class Connection {
  // onMessage(msg), onOpen(), onClose(attempt, pauseMs)
  constructor(handlers) {
    this.handlers = handlers;
    this.socket = null;
    this.failures = 0;
    this.open();
  }

  get connected() { return !!this.socket && this.socket.readyState === WebSocket.OPEN; }

  open() {
    const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/socket`);
    this.socket = socket;
    socket.addEventListener('open', () => {
      this.failures = 0;
      const id = storedGameId();
      if (id) this.send({ type: 'resume', id });
      this.handlers.onOpen(id);
    });
    socket.addEventListener('message', (ev) => {
      let msg;
      try { msg = JSON.parse(ev.data); } catch { return; }
      this.handlers.onMessage(msg);
    });
    socket.addEventListener('close', () => {
      if (this.socket !== socket) return;
      const pause = PAUSES_MS[Math.min(this.failures, PAUSES_MS.length - 1)];
      this.failures++;
      this.handlers.onClose(this.failures, pause);
      setTimeout(() => this.open(), pause);
    });
  }

  // False when the message could not go out (no connection).
  send(msg) {
    if (!this.connected) return false;
    this.socket.send(JSON.stringify(msg));
    return true;
  }
}
