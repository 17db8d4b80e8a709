// The web atlas in a real browser: Debian's chromium, headless, driven by
// puppeteer-core (npm, from the atlas's own npm ci), opens the page written
// by "ionmap atlas" from file:// and checks what a planner sees against
// ionpoint, the library's own numbers.
//
//   node browser_test.js PAGE IONPOINT COEFF_DIR SHOTS_DIR IONPATH
//
// Checks: no console error and no failure shown; the map is drawn (many
// colours); the pixel at 0 N 150 W has the colour of the scale step of
// ionpoint's foF2 there; moving the UT slider and changing the month change
// the map; the value under the pointer at three places equals ionpoint's to
// every printed digit; a click on a place gives its hours by months, as
// ionpoint gives them; in area mode a click gives the BMUF map from there,
// as ionpath gives each path, at a second UT and back at the first. A screenshot of each view is kept in SHOTS_DIR. The
// times (first map, map after a slider move) are printed, never checked.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath, ionpoint, coeffDir, shotsDir, ionpath] = process.argv.slice(2);
if (!ionpath) {
  console.error('usage: node browser_test.js PAGE IONPOINT COEFF_DIR SHOTS_DIR IONPATH');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures += 1;
}

// ionpoint's line for CHAR MONTH UT LAT LON R12 FLUX.
function ionpointLine(fields) {
  return childProcess.execFileSync(ionpoint, ['--coeff-dir', coeffDir, '-'], { input: fields.join(' ') + '\n' })
    .toString().trim();
}

async function mapDigest(page) {
  return page.evaluate(() => {
    const data = document.getElementById('field').getContext('2d').getImageData(0, 0, 960, 488).data;
    let hash = 0;
    for (let k = 0; k < data.length; k += 4) hash = (hash * 31 + data[k] * 65536 + data[k + 1] * 256 + data[k + 2]) >>> 0;
    return hash;
  });
}

async function main() {
  fs.mkdirSync(shotsDir, { recursive: true });
  // A container's small /dev/shm would end the browser: its shared memory in /tmp.
  const args = ['--disable-gpu', '--disable-dev-shm-usage'];
  // chromium refuses to start as root without it (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 820 });
    const consoleErrors = [];
    page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
    page.on('pageerror', (error) => consoleErrors.push(String(error)));

    const url = 'file://' + path.resolve(pagePath);
    await page.goto(url);
    await page.waitForFunction('window.atlas && (window.atlas.ready || window.atlas.failures.length > 0)',
                               { timeout: 60000 });
    const failuresShown = await page.evaluate(() => window.atlas.failures);
    check(failuresShown.length === 0, 'the page starts without a failure' +
          (failuresShown.length ? ': ' + failuresShown.join('; ') : ''));
    const firstMap = await page.evaluate(() => window.atlas.firstMapMs);
    await page.screenshot({ path: path.join(shotsDir, '1-opened-muf.png') });

    // foF2 (median), January, 12 UT, R12 100: the page's first values.
    await page.select('#quantity', 'fof2');
    await page.waitForFunction('window.atlas.state.quantity.key === "fof2"');
    const colours = await page.evaluate(() => {
      const data = document.getElementById('field').getContext('2d').getImageData(0, 0, 960, 488).data;
      const seen = new Set();
      for (let k = 0; k < data.length; k += 4) if (data[k + 3]) seen.add(data[k] * 65536 + data[k + 1] * 256 + data[k + 2]);
      return seen.size;
    });
    check(colours >= 8, 'the map is drawn (' + colours + ' colours)');

    const node = ionpointLine([2, 1, 12, 0, -150, 100, 0]).split(' ')[0];
    const pixel = await page.evaluate((value) => {
      const at = window.atlas.project(-150, 0);
      const data = document.getElementById('field').getContext('2d').getImageData(Math.floor(at[0]), Math.floor(at[1]), 1, 1).data;
      return { got: [data[0], data[1], data[2]], want: window.atlas.pixelColourOf(value, -150, 0) };
    }, parseFloat(node));
    const nodeShown = await page.evaluate(() => window.atlas.format9g(window.atlas.nodeValue(-150, 0)));
    check(nodeShown === node, 'the map at 0 N 150 W holds ' + nodeShown + ', ionpoint gives ' + node);
    check(pixel.got.join(',') === pixel.want.join(','),
          'the pixel at 0 N 150 W is ' + pixel.got + ', the colour of foF2 ' + node + ' MHz (' + pixel.want + ')');
    await page.screenshot({ path: path.join(shotsDir, '2-fof2-january-12ut.png') });

    // The value under the pointer at three places, against ionpoint.
    const places = [[-0.12, 51.5], [-150, 0], [18.4, -33.9]];
    for (const [lon, lat] of places) {
      const at = await page.evaluate((x, y) => {
        const p = window.atlas.project(x, y);
        const box = document.getElementById('overlay').getBoundingClientRect();
        return [box.left + p[0], box.top + p[1]];
      }, lon, lat);
      await page.mouse.move(at[0], at[1]);
      const shown = await page.evaluate(() => Object.assign({}, document.getElementById('readout').dataset));
      const want = shown.lat === undefined ? '(nothing shown)'
        : ionpointLine([2, 1, 12, shown.lat, shown.lon, 100, 0]).split(' ')[0];
      check(shown.value === want, 'the value under the pointer at ' + shown.lat + ', ' + shown.lon + ' is ' +
            shown.value + ', ionpoint gives ' + want);
    }

    // A click on a place: its hours by months, against ionpoint at 12 UT in
    // January and 3 UT in October.
    const london = await page.evaluate(() => {
      const p = window.atlas.project(-0.12, 51.5);
      const box = document.getElementById('overlay').getBoundingClientRect();
      return [box.left + p[0], box.top + p[1]];
    });
    await page.mouse.click(london[0], london[1]);
    const station = await page.evaluate(() => window.atlas.station &&
      { lat: window.atlas.station.lat, lon: window.atlas.station.lon,
        january12: window.atlas.format9g(window.atlas.station.values[0][12]),
        october3: window.atlas.format9g(window.atlas.station.values[9][3]) });
    check(station !== null, 'a click shows the place\'s hours by months');
    if (station) {
      const lat = station.lat.toFixed(2), lon = station.lon.toFixed(2);
      const january = ionpointLine([2, 1, 12, lat, lon, 100, 0]).split(' ')[0];
      const october = ionpointLine([2, 10, 3, lat, lon, 100, 0]).split(' ')[0];
      check(station.january12 === january && station.october3 === october,
            'the table at ' + lat + ', ' + lon + ': January 12 UT ' + station.january12 + ' (ionpoint ' + january +
            '), October 3 UT ' + station.october3 + ' (ionpoint ' + october + ')');
    }
    // Two places: a shift-click on New York gives the circuit's hours, as
    // ionpath's hour table (BMUF, OPMUF, FOT, HPF at 12 UT in January).
    const newYork = await page.evaluate(() => {
      const p = window.atlas.project(-74.01, 40.71);
      const box = document.getElementById('overlay').getBoundingClientRect();
      return [box.left + p[0], box.top + p[1]];
    });
    await page.keyboard.down('Shift');
    await page.mouse.click(newYork[0], newYork[1]);
    await page.keyboard.up('Shift');
    const circuit = await page.evaluate(() => window.atlas.circuit || null);
    check(circuit !== null, 'a shift-click on a second place shows the circuit between the two');
    if (circuit) {
      const rows = childProcess.execFileSync(ionpath, [circuit.from.map((v) => v.toFixed(2)).join(','),
        circuit.to.map((v) => v.toFixed(2)).join(','), '--month', '1', '--r12', '100', '--ut', '12',
        '--coeff-dir', coeffDir, '--csv', '-']).toString().split('\n');
      const header = rows.find((r) => r.startsWith('record,')).split(',');
      const hour = rows.find((r) => r.startsWith('hour,')).split(',');
      const want = ['bmuf', 'opmuf', 'fot', 'hpf'].map((name) => Math.fround(parseFloat(hour[header.indexOf(name)])));
      check(circuit.hours[12].join(' ') === want.join(' '), 'the circuit ' + circuit.from + ' to ' + circuit.to +
            ' at 12 UT: BMUF OPMUF FOT HPF ' + circuit.hours[12].join(' ') + ', ionpath gives ' + want.join(' '));
    }
    await page.screenshot({ path: path.join(shotsDir, '3-station-table.png'), fullPage: true });

    // The UT slider: a new map, and its time.
    const before = await mapDigest(page);
    const times = [];
    for (const ut of [18, 18.25, 18.5, 0, 6]) {
      await page.evaluate((value) => {
        const slider = document.getElementById('ut');
        slider.value = String(value);
        slider.dispatchEvent(new Event('input'));
      }, ut);
      times.push(await page.evaluate(() => window.atlas.times[window.atlas.times.length - 1].total));
    }
    await page.evaluate(() => {
      const slider = document.getElementById('ut');
      slider.value = '18';
      slider.dispatchEvent(new Event('input'));
    });
    const afterUt = await mapDigest(page);
    check(afterUt !== before, 'moving the UT slider to 18 UT changes the map');
    // After moves of the slider the page evaluates the places' series it
    // kept: the nodes still hold the library's values.
    for (const [lon, lat] of [[-150, 0], [20, -30], [140, 60]]) {
      const shown = await page.evaluate((x, y) => window.atlas.format9g(window.atlas.nodeValue(x, y)), lon, lat);
      const want = ionpointLine([2, 1, 18, lat, lon, 100, 0]).split(' ')[0];
      check(shown === want, 'after the slider moves, the map at ' + lat + ', ' + lon + ' holds ' + shown +
            ', ionpoint gives ' + want);
    }
    await page.screenshot({ path: path.join(shotsDir, '4-fof2-january-18ut.png') });

    // Play runs through the day: the UT moves on by itself, until stopped.
    await page.click('#play');
    await new Promise((resolve) => setTimeout(resolve, 900));
    await page.click('#play');
    const played = await page.evaluate(() => window.atlas.state.ut);
    check(played > 18 && played <= 20, 'Play moved the UT on from 18 to ' + played + ' UT in 0.9 s');
    await page.evaluate(() => {
      const slider = document.getElementById('ut');
      slider.value = '18';
      slider.dispatchEvent(new Event('input'));
    });

    await page.select('#month', '7');
    const afterMonth = await mapDigest(page);
    check(afterMonth !== afterUt, 'changing the month to July changes the map');
    await page.screenshot({ path: path.join(shotsDir, '5-fof2-july-18ut.png') });

    // The lower decile of foF2 at a flux of 150: the map's nodes against
    // ionpoint's lower decile (the second number of characteristic 2).
    await page.select('#decile', 'lower');
    await page.select('#index-kind', 'flux');
    await page.evaluate(() => {
      const input = document.getElementById('index-value');
      input.value = '150';
      input.dispatchEvent(new Event('change'));
    });
    for (const [lon, lat] of [[-150, 0], [30, 45]]) {
      const shown = await page.evaluate((x, y) => window.atlas.format9g(window.atlas.nodeValue(x, y)), lon, lat);
      const want = ionpointLine([2, 7, 18, lat, lon, 0, 150]).split(' ')[1];
      check(shown === want, 'the lower decile at flux 150, July 18 UT, at ' + lat + ', ' + lon + ' is ' + shown +
            ', ionpoint gives ' + want);
    }
    const title = await page.evaluate(() => document.getElementById('title').textContent);
    check(title.includes('lower decile') && title.includes('flux 150') && title.includes('July'),
          'the title says what, when and which index: ' + title);
    await page.screenshot({ path: path.join(shotsDir, '6-fof2-lower-decile-flux150.png') });

    // Area mode: a click makes the place the transmitter; the map's nodes
    // are the BMUF that ionpath gives for those paths (July, 18 UT, flux 150).
    await page.select('#mode', 'area');
    await page.mouse.click(london[0], london[1]);
    const tx = await page.evaluate(() => window.atlas.state.tx);
    const areaTime = await page.evaluate(() => window.atlas.times[window.atlas.times.length - 1].total);
    check(Array.isArray(tx), 'in area mode a click sets the transmitter');
    if (Array.isArray(tx)) {
      // At 18 UT, at 6 UT after a slider move, and at 18 UT again (the map
      // of a time seen before, which the module keeps).
      for (const ut of [18, 6, 18]) {
        await page.evaluate((value) => {
          const slider = document.getElementById('ut');
          slider.value = String(value);
          slider.dispatchEvent(new Event('input'));
        }, ut);
        for (const [lon, lat] of [[-74, 40], [150, -34], [18, -34]]) {
          const shown = await page.evaluate((x, y) => window.atlas.nodeValue(x, y), lon, lat);
          const rows = childProcess.execFileSync(ionpath, [tx[0].toFixed(2) + ',' + tx[1].toFixed(2), lat + ',' + lon,
            '--month', '7', '--flux', '150', '--ut', String(ut), '--coeff-dir', coeffDir, '--csv', '-']).toString()
            .split('\n');
          const header = rows.find((r) => r.startsWith('record,')).split(',');
          const hour = rows.find((r) => r.startsWith('hour,')).split(',');
          const want = Math.fround(parseFloat(hour[header.indexOf('bmuf')]));
          check(shown === want, 'the BMUF from ' + tx.join(',') + ' to ' + lat + ',' + lon + ' at ' + ut +
                ' UT on the map is ' + shown + ', ionpath gives ' + want);
        }
      }
      const title = await page.evaluate(() => document.getElementById('title').textContent);
      check(title.startsWith('BMUF from 51.67\u00b0N 0.44\u00b0W'), 'the title names the transmitter: ' + title);
    }
    await page.screenshot({ path: path.join(shotsDir, '7-area-bmuf-from-london.png') });

    check(consoleErrors.length === 0, 'no console error' + (consoleErrors.length ? ': ' + consoleErrors.join('; ') : ''));
    const size = fs.statSync(pagePath).size;
    console.log('times: first map shown ' + firstMap.toFixed(0) + ' ms after opening (target 1000 ms); ' +
                'a map after a slider move ' + times.map((t) => t.toFixed(0)).join(', ') +
                ' ms (target 100 ms); the BMUF map from a place ' + areaTime.toFixed(0) + ' ms; the page ' +
                (size / 1e6).toFixed(2) + ' MB (target 3 MB)');
  } finally {
    await browser.close();
  }
}

main().then(() => {
  if (failures) console.error('atlas browser test: ' + failures + ' checks failed');
  process.exit(failures ? 1 : 0);
}, (error) => {
  console.error('atlas browser test: ' + (error && error.stack || error));
  process.exit(1);
});
