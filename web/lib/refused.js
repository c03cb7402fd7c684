// A request the board turns down: a mistake of the page or the user, whose
// message is shown as it stands. It is not a fault of the server, so it is
// never logged with a stack trace.
'use strict';

class Refused extends Error {}

// A time in a request, in seconds, as milliseconds; refused outside its range.
function seconds(value, min, max, what) {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < min || value > max) {
    throw new Refused(`${what} must be a number of seconds from ${min} to ${max}.`);
  }
  return Math.round(value * 1000);
}

module.exports = { Refused, seconds };
