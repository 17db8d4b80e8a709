// The ionoplan web atlas: world maps of the monthly median ionospheric
// characteristics, computed in the page by the ionoplan library compiled to
// WebAssembly (createAtlasModule, see web/atlas_module.cpp) over the
// coefficient set embedded in the page (IONOPLAN_SET, written by
// "ionmap atlas"). A classic script: a page opened from file:// runs no
// module files and may not fetch().
//
// The map is a 1 degree grid (181 latitudes by 361 longitudes) evaluated
// for the month, UT, solar index and decile chosen, drawn on the Robinson
// projection: each pixel takes the colour step of its nearest grid node, so
// the colour of the pixel of a node is the step of the library's value
// there. In area mode the map is the basic MUF of the circuit from a
// clicked place to every node of a 2 degree grid (the library's Circuit of
// each path, as ionpath computes it), each 1 degree node taking its nearest
// 2 degree node. The value under the pointer is evaluated at the pointer's place
// (rounded to 0.01 degree) and printed as ionpoint prints it (%.9g).
(function () {
  'use strict';

  var WIDTH = 960;
  var HEIGHT = 488;
  var NLAT = 181;  // -90 .. 90
  var NLON = 361;  // -180 .. 180
  // The circuit maps (area mode) on a 2 degree grid: a path per node.
  var NLAT2 = 91;
  var NLON2 = 181;
  var MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
                'October', 'November', 'December'];
  // The amateur band edges, MHz (as ionpath --bands ham lists them), then a
  // few steps above: the colour steps of the MUF.
  var BAND_EDGES = [1.8, 3.5, 5.3, 7, 10.1, 14, 18.068, 21, 24.89, 28, 35, 42, 50];

  function range(first, last, step) {
    var list = [];
    for (var k = 0; first + k * step <= last + 1e-9; ++k) list.push(Math.round((first + k * step) * 1000) / 1000);
    return list;
  }

  // The quantities of the page: number 0 is MUF(3000)F2; the others are the
  // library's characteristic numbers. decile: how the decile control acts
  // ('part' of characteristic 2, or the foEs characteristic of each decile).
  var QUANTITIES = [
    { key: 'muf', number: 0, label: 'MUF(3000)F2', unit: 'MHz', decile: 'none', levels: BAND_EDGES },
    { key: 'fof2', number: 2, label: 'foF2', decile: 'part', levels: range(1, 16, 1) },
    { key: 'm3000', number: 3, label: 'M(3000)F2', decile: 'none', levels: range(2.2, 4.0, 0.2) },
    { key: 'record7', number: 4, label: 'map of record 7', decile: 'none', levels: range(2.2, 4.0, 0.2) },
    { key: 'hf2', number: 5, label: "h'F2", decile: 'none', levels: range(200, 550, 25) },
    { key: 'hff2', number: 6, label: "h'F,F2", decile: 'none', levels: range(200, 550, 25) },
    { key: 'foes', number: 7, label: 'foEs', decile: 'foes', levels: range(1, 12, 1) },
    { key: 'foe', number: 15, label: 'foE', decile: 'none', levels: range(0.5, 4.5, 0.25) },
    { key: 'fof1', number: 17, label: 'foF1', decile: 'none', levels: range(2.5, 6, 0.25) }
  ];

  var $ = function (id) { return document.getElementById(id); };
  var atlas = { ready: false, times: [], failures: [] };
  window.atlas = atlas;

  function showFailure(text) {
    atlas.failures.push(text);
    $('failure').textContent = text;
  }

  // ---- numbers as ionpoint prints them ------------------------------------

  // printf's %.9g of a float (held exactly in a double).
  function format9g(value) {
    if (isNaN(value)) return 'nan';
    if (!isFinite(value)) return value > 0 ? 'inf' : '-inf';
    if (value === 0) return (1 / value < 0) ? '-0' : '0';
    var exponential = value.toExponential(8);
    var exponent = parseInt(exponential.slice(exponential.indexOf('e') + 1), 10);
    var trim = function (text) { return text.indexOf('.') < 0 ? text : text.replace(/0+$/, '').replace(/\.$/, ''); };
    if (exponent < -4 || exponent >= 9) {
      var mantissa = trim(exponential.slice(0, exponential.indexOf('e')));
      var digits = String(Math.abs(exponent));
      if (digits.length < 2) digits = '0' + digits;
      return mantissa + 'e' + (exponent < 0 ? '-' : '+') + digits;
    }
    return trim(value.toFixed(8 - exponent));
  }
  atlas.format9g = format9g;

  // ---- colours --------------------------------------------------------------

  // A blue-green-yellow-red ramp, sampled for the steps of a scale.
  var RAMP = [[49, 54, 149], [69, 117, 180], [116, 173, 209], [171, 217, 233], [224, 243, 248],
              [254, 224, 144], [253, 174, 97], [244, 109, 67], [215, 48, 39], [165, 0, 38]];
  function rampColour(t) {
    var x = Math.max(0, Math.min(1, t)) * (RAMP.length - 1);
    var k = Math.min(RAMP.length - 2, Math.floor(x));
    var f = x - k;
    return [0, 1, 2].map(function (c) { return Math.round(RAMP[k][c] + f * (RAMP[k + 1][c] - RAMP[k][c])); });
  }
  // The colours of the steps of a list of levels: one below the first
  // level, one between each two, one above the last.
  function stepColours(levels) {
    var colours = [];
    for (var k = 0; k <= levels.length; ++k) colours.push(rampColour(k / levels.length));
    return colours;
  }
  function stepOf(levels, value) {
    var k = 0;
    while (k < levels.length && value >= levels[k]) ++k;
    return k;
  }

  // ---- the module -------------------------------------------------------------

  var module = null;
  var api = {};
  var buffers = {};

  function base64Bytes(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var k = 0; k < binary.length; ++k) bytes[k] = binary.charCodeAt(k);
    return bytes;
  }

  function openSet() {
    var set = window.IONOPLAN_SET;
    if (!set) throw new Error('the page holds no coefficient set');
    module.FS.mkdir('/set');
    Object.keys(set.files).forEach(function (name) {
      module.FS.writeFile('/set/' + name, base64Bytes(set.files[name]));
    });
    if (api.open('/set') < 0) throw new Error('opening the coefficient set: ' + api.message());
  }

  function bindApi() {
    var c = module.cwrap;
    api.message = c('atlas_message', 'string', []);
    api.open = c('atlas_open', 'number', ['string']);
    api.prepare = c('atlas_prepare', 'number', ['number', 'number', 'number', 'number', 'number']);
    api.r12 = c('atlas_r12', 'number', []);
    api.flux = c('atlas_flux', 'number', []);
    api.sunspot = c('atlas_sunspot_number', 'number', []);
    api.value = module._atlas_value;
    api.grid = module._atlas_grid;
    api.zenith = module._atlas_zenith_deg;
    api.night = module._atlas_night_grid;
    api.area = module._atlas_area_grid;
    api.circuitDay = module._atlas_circuit_day;
    api.dip = module._atlas_modified_dip;
    api.name = c('atlas_characteristic_name', 'string', ['number']);
    api.unit = c('atlas_characteristic_unit', 'string', ['number']);
    // The grid's axes and its values, in the module's memory once.
    buffers.lat = module._malloc(NLAT * 4);
    buffers.lon = module._malloc(NLON * 4);
    buffers.out = module._malloc(NLAT * NLON * 4);
    buffers.night = module._malloc(NLAT * NLON);
    buffers.lat2 = module._malloc(NLAT2 * 4);
    buffers.lon2 = module._malloc(NLON2 * 4);
    buffers.out2 = module._malloc(NLAT2 * NLON2 * 4);
    buffers.point = module._malloc(8);
    buffers.day = module._malloc(24 * 4 * 4);
    var heap = module.HEAPF32;
    for (var i = 0; i < NLAT; ++i) heap[buffers.lat / 4 + i] = i - 90;
    for (var k = 0; k < NLON; ++k) heap[buffers.lon / 4 + k] = k - 180;
    for (var i2 = 0; i2 < NLAT2; ++i2) heap[buffers.lat2 / 4 + i2] = 2 * i2 - 90;
    for (var k2 = 0; k2 < NLON2; ++k2) heap[buffers.lon2 / 4 + k2] = 2 * k2 - 180;
  }

  // ---- the projection and its pixels -----------------------------------------

  var projection = d3.geoRobinson().fitExtent([[4, 4], [WIDTH - 4, HEIGHT - 4]], { type: 'Sphere' });
  // For each pixel, its nearest grid node, or -1 off the globe. Robinson's y
  // depends on the latitude alone and its x is the longitude times a width
  // of that latitude: one inverse projection per row of pixels gives the
  // row's latitude, and the longitudes follow from the row's half width.
  var pixelNode = new Int32Array(WIDTH * HEIGHT);
  (function mapPixels() {
    var centre = projection([0, 0])[0];
    for (var y = 0; y < HEIGHT; ++y) {
      var row = y * WIDTH;
      var place = projection.invert([centre, y + 0.5]);
      var back = place && projection([0, place[1]]);
      var onGlobe = place && Math.abs(place[1]) <= 90 && back && Math.abs(back[1] - y - 0.5) < 0.5;
      var halfWidth = onGlobe ? projection([180, place[1]])[0] - centre : 0;
      var latRow = onGlobe ? Math.round(place[1] + 90) * NLON : 0;
      for (var x = 0; x < WIDTH; ++x) {
        var lon = halfWidth > 0 ? (x + 0.5 - centre) / halfWidth * 180 : Infinity;
        pixelNode[row + x] = Math.abs(lon) <= 180 ? latRow + Math.round(lon + 180) : -1;
      }
    }
  })();

  // ---- the page's state ----------------------------------------------------------

  var state = { quantity: QUANTITIES[0], decile: 'median', month: 1, ut: 12, kind: 'r12', index: 100,
                mode: 'world', tx: null };
  // The quantity of area mode: the basic MUF of the circuits from state.tx.
  var AREA = { key: 'bmuf', number: -1, label: 'BMUF', unit: 'MHz', decile: 'none', levels: BAND_EDGES };
  atlas.state = state;
  var available = {};  // key -> '' or the reason the set cannot give it

  function preparedNumberAndPart(quantity, decile) {
    if (quantity.decile === 'part') return [quantity.number, decile === 'lower' ? 1 : decile === 'upper' ? 2 : 0];
    if (quantity.decile === 'foes') return [decile === 'lower' ? 9 : decile === 'upper' ? 11 : 7, 0];
    return [quantity.number, 0];
  }
  function indexArguments() {
    return state.kind === 'r12' ? [state.index, 0] : [0, state.index];
  }
  function prepare(quantity, decile) {
    var np = preparedNumberAndPart(quantity, decile);
    var index = indexArguments();
    return api.prepare(np[0], np[1], state.month, index[0], index[1]);
  }

  function quantityUnit(quantity) {
    if (quantity.unit !== undefined) return quantity.unit;
    return api.unit(quantity.number);
  }
  function quantityName(quantity) {
    if (quantity === AREA) return 'BMUF from ' + placeText(state.tx[0], state.tx[1]);
    var name = quantity.label;
    if (quantity.decile !== 'none' && state.decile !== 'median') name += ', ' + state.decile + ' decile';
    return name;
  }

  // Which quantities the set holds for the month (tried at the index asked).
  function checkAvailability() {
    var notes = [];
    QUANTITIES.forEach(function (quantity) {
      var reason = prepare(quantity, 'median') < 0 ? api.message() : '';
      available[quantity.key] = reason;
      var option = $('quantity').querySelector('option[value="' + quantity.key + '"]');
      option.disabled = reason !== '';
      option.title = reason;
      if (reason) notes.push(quantity.label + ': ' + reason);
    });
    $('unavailable').textContent = notes.length ? 'Not in this set for ' + MONTHS[state.month - 1] + ': ' +
      notes.join('; ') : '';
    if (available[state.quantity.key] !== '') {
      for (var k = 0; k < QUANTITIES.length; ++k) {
        if (available[QUANTITIES[k].key] === '') { state.quantity = QUANTITIES[k]; break; }
      }
      $('quantity').value = state.quantity.key;
    }
  }

  // ---- drawing --------------------------------------------------------------------

  var fieldContext = $('field').getContext('2d');
  var image = fieldContext.createImageData(WIDTH, HEIGHT);
  var night = new Uint8Array(NLAT * NLON);
  var values = new Float32Array(NLAT * NLON);

  function timeText(hours) {
    var minutes = Math.round(((hours % 24) + 24) % 24 * 60);
    var h = Math.floor(minutes / 60) % 24, m = minutes % 60;
    return (h < 10 ? '0' : '') + h + ':' + (m < 10 ? '0' : '') + m;
  }

  // A step's colour by night (a little darker) and on the terminator.
  function shade(colour, dark, edge) {
    var factor = edge ? 0.35 : dark ? 0.8 : 1;
    return colour.map(function (c) { return Math.round(c * factor); });
  }

  function placeText(lat, lon) {
    return Math.abs(lat).toFixed(2) + '\u00b0' + (lat < 0 ? 'S' : 'N') + ' ' + Math.abs(lon).toFixed(2) + '\u00b0' +
      (lon < 0 ? 'W' : 'E');
  }

  // The basic MUF from the transmitter on the 2 degree grid, each 1 degree
  // node taking its nearest 2 degree node; or at one place (lat, lon).
  function areaGrid() {
    var index = indexArguments();
    if (api.area(state.tx[0], state.tx[1], 0, state.month, index[0], index[1], state.ut, buffers.lat2, NLAT2,
                 buffers.lon2, NLON2, buffers.out2) < 0) return false;
    var heap = module.HEAPF32, base = buffers.out2 / 4;
    for (var i = 0; i < NLAT; ++i) {
      var row = Math.round(i / 2) * NLON2;
      for (var k = 0; k < NLON; ++k) values[i * NLON + k] = heap[base + row + Math.round(k / 2)];
    }
    return true;
  }
  function areaValue(lat, lon) {
    var index = indexArguments();
    module.HEAPF32[buffers.point / 4] = lat;
    module.HEAPF32[buffers.point / 4 + 1] = lon;
    if (api.area(state.tx[0], state.tx[1], 0, state.month, index[0], index[1], state.ut, buffers.point, 1,
                 buffers.point + 4, 1, buffers.out2) < 0) return NaN;
    return module.HEAPF32[buffers.out2 / 4];
  }

  function drawMap() {
    var start = performance.now();
    if (state.mode === 'area') {
      if (!state.tx) {
        fieldContext.clearRect(0, 0, WIDTH, HEIGHT);
        $('title').textContent = 'BMUF from a place: click one on the map';
        $('status').textContent = '';
        return;
      }
      if (!areaGrid()) {
        showFailure('ionoplan atlas: computing the BMUF from ' + placeText(state.tx[0], state.tx[1]) + ': ' +
                    api.message());
        return;
      }
      prepare(QUANTITIES[1], 'median');  // for the index in the title
      finishMap(AREA, start, performance.now());
      return;
    }
    var quantity = state.quantity;
    if (prepare(quantity, state.decile) < 0) {
      showFailure('ionoplan atlas: preparing ' + quantity.label + ': ' + api.message());
      return;
    }
    if (api.grid(state.ut, buffers.lat, NLAT, buffers.lon, NLON, buffers.out) < 0) {
      showFailure('ionoplan atlas: computing the map of ' + quantity.label + ': ' + api.message());
      return;
    }
    values.set(module.HEAPF32.subarray(buffers.out / 4, buffers.out / 4 + NLAT * NLON));
    finishMap(quantity, start, performance.now());
  }

  // Night, the colours, the bar and the title of the values computed.
  function finishMap(quantity, start, computed) {
    api.night(state.month, state.ut, buffers.lat, NLAT, buffers.lon, NLON, buffers.night);
    night.set(module.HEAPU8.subarray(buffers.night, buffers.night + NLAT * NLON));
    var levels = quantity.levels;
    var colours = stepColours(levels);
    var byNight = colours.map(function (c) { return shade(c, true, false); });
    var onEdge = colours.map(function (c) { return shade(c, false, true); });
    var data = image.data;
    for (var p = 0; p < WIDTH * HEIGHT; ++p) {
      var node = pixelNode[p];
      var at = p * 4;
      if (node < 0) { data[at + 3] = 0; continue; }
      var value = values[node];
      if (isNaN(value)) { data[at] = data[at + 1] = data[at + 2] = 255; data[at + 3] = 255; continue; }
      var step = stepOf(levels, value);
      // Night: the colour a little darker; the terminator where a pixel's
      // neighbour to the right or below is on the other side.
      var dark = night[node];
      var right = p % WIDTH < WIDTH - 1 ? pixelNode[p + 1] : -1;
      var below = p + WIDTH < WIDTH * HEIGHT ? pixelNode[p + WIDTH] : -1;
      var edge = (right >= 0 && night[right] !== dark) || (below >= 0 && night[below] !== dark);
      var shaded = edge ? onEdge[step] : dark ? byNight[step] : colours[step];
      data[at] = shaded[0];
      data[at + 1] = shaded[1];
      data[at + 2] = shaded[2];
      data[at + 3] = 255;
    }
    fieldContext.putImageData(image, 0, 0);
    drawColourBar(quantity, levels, colours);
    drawTitle(quantity);
    var end = performance.now();
    atlas.times.push({ compute: computed - start, total: end - start });
    $('status').textContent = 'Map computed in ' + (computed - start).toFixed(1) + ' ms, drawn in ' +
      (end - start).toFixed(1) + ' ms (' + (quantity === AREA ? '2 degree grid, ' + NLAT2 * NLON2 + ' paths' :
      '1 degree grid, ' + NLAT * NLON + ' nodes') + '). Night is shaded; ' +
      'the dashed line is the dip equator of the model\u2019s field. Click a place for its hours by months, ' +
      'then shift-click another for the circuit between them.';
    atlas.drawCount = (atlas.drawCount || 0) + 1;
    // The place's table follows the quantity, decile and index.
    var tableKey = [quantity.key, state.decile, state.kind, state.index].join(' ');
    if (quantity !== AREA && atlas.station && atlas.station.key !== tableKey) {
      showStation(atlas.station.lat, atlas.station.lon);
    }
    if (lastPointer) showValueAt(lastPointer[0], lastPointer[1]);
  }

  function drawTitle(quantity) {
    var set = window.IONOPLAN_SET;
    var index = state.kind === 'r12'
      ? 'R12 ' + format9g(api.r12()) + ' (flux ' + api.flux().toFixed(1) + ')'
      : 'flux ' + format9g(api.flux()) + ' (R12 ' + api.r12().toFixed(1) + ')';
    var limited = api.sunspot() !== api.r12() ? ', maps at sunspot number ' + format9g(api.sunspot()) : '';
    $('title').textContent = quantityName(quantity) + ' \u2014 ' + MONTHS[state.month - 1] + ', ' +
      timeText(state.ut) + ' UT \u2014 ' + index + limited + ' \u2014 ' + set.name;
    document.title = $('title').textContent;
  }

  function drawColourBar(quantity, levels, colours) {
    var bar = $('colour-bar').getContext('2d');
    bar.clearRect(0, 0, WIDTH, 46);
    var left = 40, right = WIDTH - 150, width = (right - left) / colours.length;
    bar.font = '12px sans-serif';
    bar.fillStyle = '#222';
    bar.textAlign = 'center';
    colours.forEach(function (colour, k) {
      bar.fillStyle = 'rgb(' + colour.join(',') + ')';
      bar.fillRect(left + k * width, 4, width, 16);
    });
    bar.strokeStyle = '#444';
    bar.strokeRect(left, 4, right - left, 16);
    bar.fillStyle = '#222';
    levels.forEach(function (level, k) {
      bar.fillText(String(level), left + (k + 1) * width, 34);
    });
    bar.textAlign = 'left';
    var unit = quantityUnit(quantity);
    bar.fillText(quantity.label + (unit ? ', ' + unit : ''), right + 8, 16);
  }

  // The static layer: graticule, coastlines and borders, the dip equator.
  function drawOverlay() {
    var context = $('overlay').getContext('2d');
    var path = d3.geoPath(projection, context);
    context.clearRect(0, 0, WIDTH, HEIGHT);
    context.lineWidth = 0.5;
    context.strokeStyle = 'rgba(60,60,60,0.35)';
    context.beginPath(); path(d3.geoGraticule10()); context.stroke();
    var world = window.IONOPLAN_WORLD;
    context.strokeStyle = 'rgba(20,20,20,0.85)';
    context.lineWidth = 0.8;
    context.beginPath(); path(topojson.feature(world, world.objects.land)); context.stroke();
    context.lineWidth = 0.4;
    context.strokeStyle = 'rgba(20,20,20,0.55)';
    context.beginPath(); path(topojson.mesh(world, world.objects.countries, function (a, b) { return a !== b; }));
    context.stroke();
    context.setLineDash([6, 4]);
    context.lineWidth = 1.5;
    context.strokeStyle = 'rgba(140,0,140,0.9)';
    context.beginPath(); path(dipEquator()); context.stroke();
    context.setLineDash([]);
    context.lineWidth = 1;
    context.strokeStyle = '#333';
    context.beginPath(); path({ type: 'Sphere' }); context.stroke();
  }

  // The dip equator: for each longitude, the latitude where the model's
  // modified dip changes sign (found between -45 and 45 degrees, then halved
  // down to a thousandth of a degree).
  function dipEquator() {
    var line = [];
    for (var lon = -180; lon <= 180; lon += 1) {
      var south = -45, north = 45;
      if (!(api.dip(south, lon) < 0 && api.dip(north, lon) > 0)) continue;
      while (north - south > 1e-3) {
        var middle = (south + north) / 2;
        if (api.dip(middle, lon) < 0) south = middle; else north = middle;
      }
      line.push([lon, (south + north) / 2]);
    }
    return { type: 'LineString', coordinates: line };
  }

  // ---- the value under the pointer ------------------------------------------------

  var lastPointer = null;
  function showValueAt(x, y) {
    var place = projection.invert([x, y]);
    var readout = $('readout');
    if (!place || pixelNode[Math.floor(y) * WIDTH + Math.floor(x)] < 0) {
      readout.textContent = '\u00a0';
      delete readout.dataset.value;
      return;
    }
    var lat = Math.round(place[1] * 100) / 100;
    var lon = Math.round(place[0] * 100) / 100;
    var quantity = state.mode === 'area' && state.tx ? AREA : state.quantity;
    var value = quantity === AREA ? areaValue(lat, lon) : api.value(state.ut, lat, lon);
    var text = format9g(value);
    var unit = quantityUnit(quantity);
    readout.dataset.value = text;
    readout.dataset.lat = lat.toFixed(2);
    readout.dataset.lon = lon.toFixed(2);
    // No great circle from the transmitter to itself or to its antipode.
    var shown = isNaN(value) ? 'none (no single path to this place)' : text + (unit ? ' ' + unit : '');
    readout.textContent = quantityName(quantity) + ' ' + shown + ' at ' +
      Math.abs(lat).toFixed(2) + '\u00b0' + (lat < 0 ? 'S' : 'N') + ' ' + Math.abs(lon).toFixed(2) + '\u00b0' +
      (lon < 0 ? 'W' : 'E') + ', local time ' + timeText(state.ut + lon / 15);
  }

  // ---- a place's hours by months (as "ionmap station" tabulates it) ----------------

  // The quantity at one place for every whole UT hour 0..23 of every month,
  // at the index chosen, drawn as a table coloured by the map's scale.
  function showStation(lat, lon) {
    var quantity = state.quantity;
    var table = [];
    var reasons = [];
    for (var month = 1; month <= 12; ++month) {
      var row = [];
      var saved = state.month;
      state.month = month;
      var ok = prepare(quantity, state.decile) >= 0;
      state.month = saved;
      if (!ok) reasons.push(MONTHS[month - 1] + ': ' + api.message());
      for (var hour = 0; hour < 24; ++hour) row.push(ok ? api.value(hour, lat, lon) : NaN);
      table.push(row);
    }
    prepare(quantity, state.decile);  // the map's own month again
    markPlace(lat, lon);
    atlas.station = { lat: lat, lon: lon, values: table,
                      key: [quantity.key, state.decile, state.kind, state.index].join(' ') };
    var unit = quantityUnit(quantity);
    $('station-title').textContent = quantityName(quantity) + (unit ? ' (' + unit + ')' : '') + ' at ' +
      Math.abs(lat).toFixed(2) + '\u00b0' + (lat < 0 ? 'S' : 'N') + ' ' + Math.abs(lon).toFixed(2) + '\u00b0' +
      (lon < 0 ? 'W' : 'E') + ', every UT hour of every month' + (reasons.length ? ' (' + reasons.join('; ') + ')' : '');
    var canvas = $('station');
    var left = 40, top = 18, cellWidth = 36, cellHeight = 18;
    canvas.height = top + 12 * cellHeight + 4;
    var context = canvas.getContext('2d');
    var levels = quantity.levels;
    var colours = stepColours(levels);
    context.font = '10px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    for (var h = 0; h < 24; ++h) {
      context.fillStyle = '#222';
      context.fillText((h < 10 ? '0' : '') + h, left + (h + 0.5) * cellWidth, top / 2);
    }
    table.forEach(function (row, m) {
      context.fillStyle = '#222';
      context.textAlign = 'left';
      context.fillText(MONTHS[m].slice(0, 3), 4, top + (m + 0.5) * cellHeight);
      context.textAlign = 'center';
      row.forEach(function (value, h) {
        var x = left + h * cellWidth, y = top + m * cellHeight;
        var colour = isNaN(value) ? [255, 255, 255] : colours[stepOf(levels, value)];
        context.fillStyle = 'rgb(' + colour.join(',') + ')';
        context.fillRect(x, y, cellWidth, cellHeight);
        var light = colour[0] * 0.3 + colour[1] * 0.59 + colour[2] * 0.11 > 140;
        context.fillStyle = light ? '#111' : '#fff';
        if (!isNaN(value)) context.fillText(value.toFixed(value < 10 ? 2 : 1), x + cellWidth / 2, y + cellHeight / 2);
      });
    });
  }

  // Two places: the circuit from the first (the place clicked before) to
  // the second (shift-click), every UT hour of the month, as ionpath's hour
  // table gives it: BMUF, OPMUF, FOT and HPF, MHz.
  function showCircuit(from, to) {
    var index = indexArguments();
    if (api.circuitDay(from[0], from[1], to[0], to[1], 0, state.month, index[0], index[1], buffers.day) < 0) {
      $('circuit-title').textContent = 'The circuit from ' + placeText(from[0], from[1]) + ' to ' +
        placeText(to[0], to[1]) + ': ' + api.message();
      return;
    }
    var day = Array.from(module.HEAPF32.subarray(buffers.day / 4, buffers.day / 4 + 96));
    atlas.circuit = { from: from, to: to, month: state.month, hours: [] };
    for (var h = 0; h < 24; ++h) atlas.circuit.hours.push(day.slice(4 * h, 4 * h + 4));
    $('circuit-title').textContent = 'The circuit from ' + placeText(from[0], from[1]) + ' to ' +
      placeText(to[0], to[1]) + ', ' + MONTHS[state.month - 1] + ', MHz by UT hour';
    var canvas = $('circuit');
    var left = 52, top = 4, cellWidth = 36, cellHeight = 18;
    canvas.height = top + 5 * cellHeight + 4;
    var context = canvas.getContext('2d');
    var colours = stepColours(BAND_EDGES);
    context.font = '10px sans-serif';
    context.textBaseline = 'middle';
    ['UT', 'BMUF', 'OPMUF', 'FOT', 'HPF'].forEach(function (name, row) {
      context.fillStyle = '#222';
      context.textAlign = 'left';
      context.fillText(name, 4, top + (row + 0.5) * cellHeight);
      context.textAlign = 'center';
      for (var hour = 0; hour < 24; ++hour) {
        var x = left + hour * cellWidth, y = top + row * cellHeight;
        if (row === 0) {
          context.fillStyle = '#222';
          context.fillText((hour < 10 ? '0' : '') + hour, x + cellWidth / 2, y + cellHeight / 2);
          continue;
        }
        var value = atlas.circuit.hours[hour][row - 1];
        var colour = colours[stepOf(BAND_EDGES, value)];
        context.fillStyle = 'rgb(' + colour.join(',') + ')';
        context.fillRect(x, y, cellWidth, cellHeight);
        context.fillStyle = colour[0] * 0.3 + colour[1] * 0.59 + colour[2] * 0.11 > 140 ? '#111' : '#fff';
        context.fillText(value.toFixed(1), x + cellWidth / 2, y + cellHeight / 2);
      }
    });
  }

  // The place marked on the map (the station, or the transmitter): a ring
  // with a dot.
  function markPlace(lat, lon) {
    var marks = $('marks').getContext('2d');
    var at = projection([lon, lat]);
    marks.clearRect(0, 0, WIDTH, HEIGHT);
    marks.lineWidth = 2;
    marks.strokeStyle = '#000';
    marks.fillStyle = '#fff';
    marks.beginPath(); marks.arc(at[0], at[1], 6, 0, 2 * Math.PI); marks.fill(); marks.stroke();
    marks.fillStyle = '#000';
    marks.beginPath(); marks.arc(at[0], at[1], 2, 0, 2 * Math.PI); marks.fill();
  }

  // ---- controls ---------------------------------------------------------------------

  var playing = null;
  function setUt(ut) {
    state.ut = ut;
    $('ut').value = String(ut);
    $('ut-text').textContent = timeText(ut);
    drawMap();
  }

  function setUpControls() {
    QUANTITIES.forEach(function (quantity) {
      var option = document.createElement('option');
      option.value = quantity.key;
      option.textContent = quantity.label;
      $('quantity').appendChild(option);
    });
    MONTHS.forEach(function (name, k) {
      var option = document.createElement('option');
      option.value = String(k + 1);
      option.textContent = name;
      $('month').appendChild(option);
    });
    $('quantity').addEventListener('change', function () {
      state.quantity = QUANTITIES.filter(function (q) { return q.key === $('quantity').value; })[0];
      $('decile').disabled = state.quantity.decile === 'none';
      drawMap();
    });
    $('decile').addEventListener('change', function () { state.decile = $('decile').value; drawMap(); });
    $('month').addEventListener('change', function () {
      state.month = parseInt($('month').value, 10);
      checkAvailability();
      drawMap();
    });
    $('ut').addEventListener('input', function () { setUt(parseFloat($('ut').value)); });
    var indexChanged = function () {
      var value = parseFloat($('index-value').value);
      if (!(value >= 0)) return;
      state.kind = $('index-kind').value;
      state.index = value;
      checkAvailability();
      drawMap();
    };
    $('index-kind').addEventListener('change', indexChanged);
    $('index-value').addEventListener('change', indexChanged);
    $('play').addEventListener('click', function () {
      if (playing) {
        clearInterval(playing);
        playing = null;
        $('play').textContent = 'Play';
        return;
      }
      $('play').textContent = 'Stop';
      playing = setInterval(function () { setUt((state.ut + 0.25) % 24); }, 250);
    });
    $('overlay').addEventListener('mousemove', function (event) {
      var box = $('overlay').getBoundingClientRect();
      lastPointer = [event.clientX - box.left, event.clientY - box.top];
      showValueAt(lastPointer[0], lastPointer[1]);
    });
    $('overlay').addEventListener('click', function (event) {
      var box = $('overlay').getBoundingClientRect();
      var x = event.clientX - box.left, y = event.clientY - box.top;
      var place = projection.invert([x, y]);
      if (!place || pixelNode[Math.floor(y) * WIDTH + Math.floor(x)] < 0) return;
      var lat = Math.round(place[1] * 100) / 100, lon = Math.round(place[0] * 100) / 100;
      if (state.mode === 'area') {
        state.tx = [lat, lon];
        markPlace(lat, lon);
        drawMap();
      } else if (event.shiftKey && atlas.station) {
        showCircuit([atlas.station.lat, atlas.station.lon], [lat, lon]);
      } else {
        showStation(lat, lon);
      }
    });
    $('mode').addEventListener('change', function () {
      state.mode = $('mode').value;
      $('quantity').disabled = state.mode === 'area';
      $('decile').disabled = state.mode === 'area' || state.quantity.decile === 'none';
      if (state.mode === 'area' && state.tx) markPlace(state.tx[0], state.tx[1]);
      drawMap();
    });
    $('month').value = String(state.month);
    $('decile').disabled = state.quantity.decile === 'none';
  }

  // For the browser test: the screen position of a place, the map's value at
  // a grid node (whole degrees) and the colour a value takes in the scale.
  atlas.nodeValue = function (lon, lat) { return values[Math.round(lat + 90) * NLON + Math.round(lon + 180)]; };
  atlas.project = function (lon, lat) { return projection([lon, lat]); };
  atlas.colourOf = function (value) {
    var levels = (state.mode === 'area' ? AREA : state.quantity).levels;
    return stepColours(levels)[stepOf(levels, value)];
  };
  // The colour of a value off the terminator, by day or by night at the
  // grid node nearest to a place.
  atlas.pixelColourOf = function (value, lon, lat) {
    var dark = night[Math.round(lat + 90) * NLON + Math.round(lon + 180)] === 1;
    return shade(atlas.colourOf(value), dark, false);
  };

  // Since the page began to load: this script, the module ready, the set
  // checked, the overlay and the first map drawn (for bench/atlas_page.js).
  atlas.startup = { script: performance.now() };
  createAtlasModule().then(function (instance) {
    try {
      atlas.startup.module = performance.now();
      module = instance;
      bindApi();
      openSet();
      setUpControls();
      checkAvailability();
      atlas.startup.checked = performance.now();
      drawOverlay();
      atlas.startup.overlay = performance.now();
      drawMap();
      atlas.firstMapMs = performance.now();  // since the page began to load
      atlas.ready = true;
    } catch (error) {
      showFailure('ionoplan atlas: ' + error.message);
    }
  }, function (error) {
    showFailure('ionoplan atlas: starting the WebAssembly module: ' + error);
  });
})();
