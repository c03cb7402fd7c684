// The two clocks of a game against the engine. Only one runs at a time; its
// time is charged when it stops, so the stored figures are always the time
// left at the last stop.
'use strict';

class Clocks {
  constructor(baseMs, incMs, left = { w: baseMs, b: baseMs }) {
    this.baseMs = baseMs;
    this.incMs = incMs;
    this.left = { ...left };
    this.running = null;
    this.since = null;
    this.timer = null;
  }

  // Runs `side`'s clock; `onFlag` is called once its time is gone.
  start(side, onFlag) {
    this.halt();
    this.running = side;
    this.since = Date.now();
    this.timer = setTimeout(() => onFlag(side), Math.max(0, this.left[side]) + 1);
  }

  // Stops the running clock. With `charge` its side pays for the time it
  // ran; without, that time is given back (an aborted engine search).
  // Returns false when the side's time ran out.
  stop(charge = true) {
    const side = this.running;
    if (side && charge) this.left[side] -= Date.now() - this.since;
    this.halt();
    return side ? this.left[side] >= 0 : true;
  }

  halt() {
    clearTimeout(this.timer);
    this.timer = null;
    this.running = null;
    this.since = null;
  }

  // A flag fell: the side's clock shows zero.
  flagged(side) {
    this.halt();
    this.left[side] = 0;
  }

  addIncrement(side) { this.left[side] += this.incMs; }

  set(left) { this.left = { ...left }; }

  // The time left now, the running clock's current figure included.
  now() {
    const left = { ...this.left };
    if (this.running) left[this.running] -= Date.now() - this.since;
    return left;
  }

  toJSON() { return { baseMs: this.baseMs, incMs: this.incMs, left: { ...this.left } }; }

  static fromJSON(j) { return new Clocks(j.baseMs, j.incMs, j.left); }
}

module.exports = { Clocks };
