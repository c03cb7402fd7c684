// Playing at a level through the page: the form offers the engine's levels
// and keeps the last one, the level stands beside the engine's name with
// the opening under the board, and an engine without levels has the choice
// greyed out.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const fs = require('fs');
const { engineUnderTest } = require('./helpers');
const { DEFAULT_ECO } = require('../lib/openings');
const { newGame, play, statusIs, text, withPage, press } = require('./browser-helpers');

const ECO = fs.existsSync(DEFAULT_ECO); // installed by the test command as root
const levelsOffered = (page) => page.$$eval('#level option', (els) => els.map((e) => e.textContent));

module.exports = (env) => {
  test('a game at a level: offered, kept for the next game, beside the engine\'s name and in the list', { timeout: 120000 }, async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.waitForFunction(() => document.querySelectorAll('#level option').length > 1);
      assert.deepStrictEqual(await levelsOffered(page), ['Full strength', '800', '1000', '1200', '1400', '1600', '1800']);
      await page.select('#level', '1400');
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      await play(page, new Chess(), { from: 'e2', to: 'e4' });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 2, { timeout: 60000 });
      assert.match(await text(page, '#clock-top .name'), /^Obrix Plus \S+ \(level 1400\)$/);
      // Every answer to 1. e4 is in the ECO file's B and C codes.
      if (ECO) assert.match(await text(page, '#opening'), /^[BC]\d\d \S/);
      await page.click('#resign');
      await page.waitForFunction(() => document.body.dataset.result === '0-1');
      await press(page, '#analysis');
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
      if (ECO) assert.match(await text(page, '#opening'), /^[BC]\d\d \S/, 'on the analysis board too');

      // A reload keeps the choice for the next game.
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
      await page.waitForFunction(() => document.getElementById('level').value === '1400', { timeout: 30000 });
      await newGame(page, { color: 'b', minutes: 5 });
      await page.waitForFunction(() => document.querySelectorAll('#moves .san').length === 1, { timeout: 60000 });
      await page.waitForFunction(() => /\(level 1400\)$/.test(document.querySelector('#clock-top .name').textContent),
        { timeout: 30000 });
      await press(page, '#games-box summary');
      await page.waitForSelector('#games li[data-id]');
      assert.match(await text(page, '#games li[data-id]'), /Player – Obrix Plus \S+ \(level 1400\), 0-1/);
    });
  });

  test('with the classic engine the levels are greyed out and the game is at full strength', { timeout: 60000 }, async () => {
    await withPage(env.browser, { engine: engineUnderTest(true) }, async (page) => {
      await page.waitForFunction(() => document.getElementById('level').disabled);
      assert.deepStrictEqual(await levelsOffered(page), ['Full strength']);
      await newGame(page, { color: 'w', minutes: 5 });
      await statusIs(page, 'Your move.');
      assert.match(await text(page, '#clock-top .name'), /^Obrix \S+$/);
    });
  });
};
