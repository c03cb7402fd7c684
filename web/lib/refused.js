// A request the board turns down: a mistake of the page or the user, whose
// message is shown as it stands. It is not a fault of the server, so it is
// never logged with a stack trace.
'use strict';

class Refused extends Error {}

module.exports = { Refused };
