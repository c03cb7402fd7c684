// The page in Debian's chromium, headless, used as a player uses it. One
// browser serves all the tests; each test has a server and a browser
// context of its own, so that independent tests run side by side.
'use strict';

const { describe, before, after } = require('node:test');
const { launchBrowser } = require('./browser-helpers');

const env = { browser: null };

describe('the page in chromium', { concurrency: 4, timeout: 280000 }, () => {
  let close;
  before(async () => { ({ browser: env.browser, close } = await launchBrowser()); });
  after(async () => { if (close) await close(); });

  require('./browser-game')(env);
  require('./browser-faults')(env);
  require('./browser-analysis')(env);
  require('./browser-review')(env);
  require('./browser-resume')(env);
  require('./browser-lines')(env);
  require('./browser-flow')(env);
  require('./browser-levels')(env);
  require('./browser-report')(env);
  require('./browser-multipv')(env);
  require('./browser-learn')(env);
});
