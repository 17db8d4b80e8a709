// The web atlas's figures: the page written by "ionmap atlas" opened in
// headless chromium (puppeteer-core of the atlas's npm ci), the time to its
// first map and, for each quantity the set holds, the time of a new map
// after a UT slider move (computed and drawn, the page's performance.now()),
// against the targets (first map 1 s, a new 1 degree map 100 ms, the page
// 3 MB).
//
//   NODE_PATH=build/atlas-npm/node_modules node bench/atlas_page.js PAGE [MOVES]
'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath, movesText] = process.argv.slice(2);
if (!pagePath) {
  console.error('usage: node bench/atlas_page.js PAGE [MOVES]');
  process.exit(2);
}
const moves = parseInt(movesText || '24', 10);

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const args = ['--disable-gpu', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 820 });
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction('window.atlas && window.atlas.ready', { timeout: 60000 });
    const first = await page.evaluate(() => window.atlas.firstMapMs);
    const startup = await page.evaluate(() => window.atlas.startup);
    console.log('start-up: page script at ' + startup.script.toFixed(0) + ' ms, module ready ' +
                startup.module.toFixed(0) + ' ms, set checked ' + startup.checked.toFixed(0) + ' ms, overlay drawn ' +
                startup.overlay.toFixed(0) + ' ms');
    console.log('page ' + (fs.statSync(pagePath).size / 1e6).toFixed(2) + ' MB (target 3 MB); first map ' +
                first.toFixed(0) + ' ms after opening (target 1000 ms)');
    const keys = await page.evaluate(() =>
      Array.from(document.querySelectorAll('#quantity option')).filter((o) => !o.disabled).map((o) => o.value));
    for (const key of keys) {
      await page.select('#quantity', key);
      const times = await page.evaluate((count) => {
        const slider = document.getElementById('ut');
        const got = [];
        for (let k = 0; k < count; ++k) {
          slider.value = String((k * 0.25 + 0.25) % 24);
          slider.dispatchEvent(new Event('input'));
          got.push(window.atlas.times[window.atlas.times.length - 1]);
        }
        return got;
      }, moves);
      const total = times.map((t) => t.total), compute = times.map((t) => t.compute);
      console.log(key.padEnd(8) + ' a new map after a slider move: median ' + median(total).toFixed(1) + ' ms, slowest ' +
                  Math.max(...total).toFixed(1) + ' ms (computing ' + median(compute).toFixed(1) +
                  ' ms of it; target 100 ms)');
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error('atlas_page.js: ' + (error && error.stack || error));
  process.exit(1);
});
