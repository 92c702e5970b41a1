// The browser side of the web tests: serves the site on 127.0.0.1, drives one of Debian's browser
// engines through engines.mjs (Chromium, Firefox ESR or WebKitGTK), and answers a test program's
// commands, one line each on stdin, with one line on stdout: "ok" and the answer, or "fail" and
// why (a thing the engine cannot do names it: "webkit cannot …"). One browser for the whole run;
// each `open` makes a fresh page (one start of a program), without the site's service worker,
// which the server does not serve. The server also carries out `hold` and `abortwasm`, and, for an
// engine without init scripts, puts the page's test scripts at the start of each HTML page's head.
//
// Usage: node browser_bridge.mjs SITE_FOLDER [chromium|firefox|webkit] (chromium when left out).
// The first line out is "ready PORT".
//
// Commands (numbers in the game's 640x480 coordinates unless told otherwise):
//   open W H FLAGS PATH   a new page of W x H CSS pixels at the site's PATH; FLAGS is "-" or a
//                         comma list of: nowasm (no WebAssembly object), abortwasm (every .wasm
//                         request aborted), stillatpicture (the tab hidden, its program
//                         standing still, right after the canvas's first picture that is not
//                         all black), touch (a phone's context: touch and a mobile viewport), pad
//                         (a scripted gamepad, see touch_and_pad.mjs, connected once the document is
//                         parsed), breakcontext (the canvas's context asked with options, as the
//                         program asks at its start, cannot be had: an error thrown in the
//                         program before it ever slept), breakpictures (see `break pictures`).
//                         Answers once the page's document is parsed (WebKit: loaded).
//   shot                  the canvas's pixels: "W H RUNS", the runs of pixels (see shot())
//   click SELECTOR        the left mouse button pressed and released at the middle of the first
//                         element the CSS selector picks
//   key down|up NAME      a key by Playwright's name (Enter, ArrowLeft, Numpad4, d, Tab, Meta), to
//                         the element that has the focus
//   tap CODE              a key's press and release (KeyboardEvent.code) in one task of the page,
//                         to the element that has the focus
//   mouse down|up         the left mouse button, where the pointer is
//   pointer X Y           the pointer to game pixel (X, Y) of the canvas, however it is scaled;
//                         answers the canvas's CSS scale
//   pointer-out           the pointer to a place of the page outside the canvas
//   control down|up CODE  a finger put on (at its middle) or lifted from the shown on-screen
//                         control of the KeyboardEvent.code (`#stage .control[data-code=CODE]`)
//   control-label down|up LABEL  a finger put on (at its middle) or lifted from the shown
//                         on-screen control whose text is LABEL (Fire, ▲), whatever key it gives
//   finger down|move X Y  a finger put on, or moved to, game pixel (X, Y) of the canvas
//   finger up             that finger lifted
//   fingers cancel        every finger down cancelled at once (touchcancel)
//                         The fingers are touch points of one touch screen, several down at once,
//                         each with its own id as long as it is down.
//   pad-key down|up CODE  the scripted pad's button for the data-pad of the control of CODE
//                         (up, down, left, right: the d-pad; a: the bottom face; back)
//   pad axis N V          the pad's axis N set to V (-1 to 1)
//   pad button N V        the pad's button N set to value V (0 to 1; pressed above a half)
//   break pictures        from now on a picture put on a canvas throws an error instead, in the
//                         program that puts it (a failure in play)
//   status                the page's visible text, on one line
//   text SELECTOR         the visible text of the elements the CSS selector picks, " | " between
//   errors                the console's errors so far (and the page's uncaught ones), " | " between
//   eval JS               the JSON of the expression's value in the page
//   busy                  "SECONDS TASK_SECONDS": the page's main-thread clock and its busy time
//                         (Chromium only)
//   hide | show           the tab hidden or shown again (see visibility() for how)
//   show-for MS COUNTER   the tab shown again; answers "[COUNTED, ELAPSED_MS]": how much
//                         Module.arcadeStats.COUNTER grew in the MS ms after, by the page's clock
//   hold PATH             requests for the site's PATH are answered "204 No Content" from now on
//                         (until the next open), which leaves the page where it is, and kept
//   held                  answers the URL of the first request kept, once one came
//   release               requests for the held PATH go to the server again
//   url PATH              answers the page's URL once it is the site's PATH (a navigation done)
//   close                 closes the page
import { createInterface } from 'node:readline';
import { HeadScripts, launchEngine, waitForUrl, within } from './engines.mjs';
import { serveSite } from '../serve.mjs';
import { PAD_BUTTONS, addScriptedPad, connectPad, setPad } from './touch_and_pad.mjs';

// The longest any one command may take before it fails, and the page's load.
const COMMAND_MS = 20000;
const LOAD_MS = 30000;
// The longest wait for a navigation (within a command's limit, so that its failure says where the
// page is).
const URL_MS = COMMAND_MS - 3000;
// The longest the engine may take to start (a browser, or an X server, a driver and a browser).
const ENGINE_START_MS = 90000;
// The longest wait for a page to finish loading before a click, looking this often.
const LOADED_MS = COMMAND_MS - 5000;
const LOADED_POLL_MS = 50;
// Bytes of pixels turned into text at a time in the page.
const SHOT_CHUNK = 0x8000;
// The site's service worker, which the server does not serve to the tests' pages.
const SERVICE_WORKER = '/service-worker.js';

// Standard output carries the answers alone: what the drivers' modules log goes to the errors.
for (const level of ['log', 'info', 'warn', 'debug']) console[level] = (...args) => process.stderr.write(`${args.join(' ')}\n`);

const site = process.argv[2];
const engineName = process.argv[3] || 'chromium';
if (!site) {
  process.stdout.write('fail usage: node browser_bridge.mjs SITE_FOLDER [chromium|firefox|webkit]\n');
  process.exit(2);
}

let engine = null;
let page = null;
// The page's fingers, by name ("control CODE" or "canvas").
let fingers = new Set();
// The pad's buttons pressed by `pad-key`, by code.
let padPressed = new Map();
// The path whose requests are held (or null), those kept, and the calls waiting for the first.
let holdPath = null;
let held = [];
let heldWaiters = [];
// Whether the server fails every request for a .wasm file.
let abortWasm = false;
// The test scripts the server puts in each page's head (engines without init scripts).
const headScripts = new HeadScripts();

// Writes one answer line.
function answer(ok, text) {
  process.stdout.write(`${ok ? 'ok' : 'fail'}${text === '' ? '' : ' ' + String(text).replace(/\s*\n\s*/g, ' ')}\n`);
}

// The page of the current start, or a failure when none is open.
function current() {
  if (!page) throw new Error('no page is open');
  return page;
}

// The server's own answers for the tests: no service worker, the held path's 204, the .wasm
// requests failed, and the page's test scripts; true when it answered.
function answerForTests(request, response, path) {
  if (path === SERVICE_WORKER) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('no service worker in the tests\n');
  } else if (holdPath !== null && path === holdPath) {
    held.push(`http://127.0.0.1:${port}${request.url}`);
    heldWaiters.splice(0).forEach((wake) => wake());
    response.writeHead(204);
    response.end();
  } else if (abortWasm && path && path.endsWith('.wasm')) {
    response.destroy();
  } else {
    return headScripts.answer(path, response);
  }
  return true;
}

// The canvas's box in the page's CSS pixels, and its pixel size.
async function canvasBox() {
  const box = await current().evaluate(() => {
    const c = document.getElementById('screen');
    if (!c) return null;
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, w: c.width, h: c.height };
  });
  if (!box) throw new Error('the page has no <canvas id="screen">');
  return box;
}

// Closes the open page.
async function closePage() {
  const old = page;
  page = null;
  fingers = new Set();
  holdPath = null;
  abortWasm = false;
  if (old) await old.close();
}

// Opens a fresh page, with the failures asked for, and loads the path.
async function open(w, h, flags, where) {
  await closePage();
  held = [];
  heldWaiters = [];
  padPressed = new Map();
  const p = await engine.newPage({ width: w, height: h, touch: flags.includes('touch') });
  page = p;
  if (flags.includes('nowasm')) await p.addInitScript(() => { delete globalThis.WebAssembly; });
  abortWasm = flags.includes('abortwasm');
  if (flags.includes('stillatpicture')) await p.addInitScript(hideAtFirstPicture);
  await p.addInitScript(breakCanvas, flags.includes('breakcontext'));
  if (flags.includes('breakpictures')) await p.addInitScript(() => { window.arcadeBreakPictures = true; });
  if (flags.includes('pad')) await addScriptedPad(p);
  await p.goto(`http://127.0.0.1:${port}/${where}`);
  if (flags.includes('pad')) await connectPad(p);
  return '';
}

// Sets one of the scripted pad's buttons or axes.
function padSet(kind, n, value) {
  return setPad(current(), kind, n, value).then(() => '');
}

// Presses or lets go of the pad's button that stands for the control of the code (the one pressed
// for it, on its release, whatever the page shows by then).
async function padKey(down, code) {
  if (!down && padPressed.has(code)) {
    const button = padPressed.get(code);
    padPressed.delete(code);
    return padSet('button', button, 0);
  }
  const part = await current().evaluate((c) => {
    const control = document.querySelector(`#stage .control[data-code="${c}"]`);
    return control ? control.dataset.pad || '' : null;
  }, code);
  if (part === null) throw new Error(`the page has no control of ${code}, so no pad button for it`);
  if (!(part in PAD_BUTTONS)) throw new Error(`the control of ${code} has no pad button (data-pad "${part}")`);
  if (down) padPressed.set(code, PAD_BUTTONS[part]);
  return padSet('button', PAD_BUTTONS[part], down ? 1 : 0);
}

// The middle of the first element the selector picks, in CSS pixels, once it is shown (scrolled
// into the viewport first, when asked).
async function middleOf(selector, what, scroll = false) {
  const r = await current().evaluate(([sel, into]) => {
    const e = document.querySelector(sel);
    if (!e) return null;
    if (into) e.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
    const b = e.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, shown: b.width > 0 && b.height > 0 };
  }, [selector, scroll]);
  if (!r) throw new Error(`the page has no ${what} (${selector})`);
  if (!r.shown) throw new Error(`the page's ${what} is not shown`);
  return r;
}

// The middle of the shown control whose text is the label, in CSS pixels.
async function labelledControlMiddle(label) {
  const r = await current().evaluate((l) => {
    const control = [...document.querySelectorAll('#stage .control')].find((e) => e.textContent.trim() === l);
    if (!control) return null;
    const b = control.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, shown: b.width > 0 && b.height > 0 };
  }, label);
  if (!r) throw new Error(`the page has no on-screen control labelled ${label}`);
  if (!r.shown) throw new Error(`the page's control labelled ${label} is not shown`);
  return r;
}

// The middle of the shown control of the code, in CSS pixels.
function controlMiddle(code) {
  return middleOf(`#stage .control[data-code="${code}"]`, `on-screen control of ${code}`);
}

// A CSS coordinate inside the span of a game pixel that begins at start and is size long: its
// middle, or, where the engine gives whole CSS pixels only, the whole one nearest it inside (a
// span shorter than a CSS pixel may hold none: then the nearest, in the next game pixel).
function inPixel(start, size, whole) {
  const middle = start + size / 2;
  if (!whole) return middle;
  const near = Math.round(middle);
  if (near >= start && near < start + size) return near;
  return Math.ceil(start) < start + size ? Math.ceil(start) : near;
}

// The CSS point of game pixel (x, y) for the pointer, or for a finger, and the canvas's CSS scale.
async function gamePoint(x, y, finger = false) {
  const b = await canvasBox();
  const sx = b.width / b.w;
  const sy = b.height / b.h;
  const whole = finger ? current().wholeFingers : current().wholePointer;
  return { x: inPixel(b.left + x * sx, sx, whole), y: inPixel(b.top + y * sy, sy, whole), sx, sy };
}

// Puts the named finger down at the CSS point.
async function fingerDown(name, at) {
  if (fingers.has(name)) throw new Error(`a finger is down on ${name === 'canvas' ? 'the canvas' : `the ${name}`} already`);
  await current().fingerDown(name, at.x, at.y);
  fingers.add(name);
}

// Lifts the named finger.
async function fingerUp(name) {
  if (!fingers.has(name)) throw new Error(`no finger is down on ${name === 'canvas' ? 'the canvas' : `the ${name}`}`);
  fingers.delete(name);
  await current().fingerUp(name);
}

// In the page before its scripts: the first picture put on a canvas that is not all black hides
// the tab (as visibility() does) once the task that put it ends, before the page's next task, so
// that the program stands still at it however late the bridge would have been.
function hideAtFirstPicture() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let seen = false;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    if (seen || !image.data.some((v, i) => i % 4 !== 3 && v !== 0)) return;
    seen = true;
    queueMicrotask(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
  };
}

// In the page before its scripts: the canvas's context asked with options throws, and, once
// window.arcadeBreakPictures is set, so does putting a picture on a canvas.
function breakCanvas(context) {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options) {
    if (context && options) throw new Error('the test broke the canvas');
    return get.call(this, kind, options);
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (window.arcadeBreakPictures) throw new Error('the test broke the pictures');
    return put.apply(this, args);
  };
}

// Reads the canvas's pixels and sends them run-length coded, which keeps a shot of a game's
// picture (large areas of one colour) to a few milliseconds: pairs of little-endian 32-bit words,
// a run's length and its pixel's red, green, blue and alpha bytes, as base64.
async function shot() {
  const r = await current().evaluate((chunk) => {
    const c = document.getElementById('screen');
    if (!c) return null;
    const px = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
    const runs = [];
    let length = 0;
    let colour = px[0];
    for (let i = 0; i < px.length; i++) {
      if (px[i] === colour) {
        length++;
      } else {
        runs.push(length, colour);
        colour = px[i];
        length = 1;
      }
    }
    runs.push(length, colour);
    const bytes = new Uint8Array(Uint32Array.from(runs).buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += chunk) text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    return `${c.width} ${c.height} ${btoa(text)}`;
  }, SHOT_CHUNK);
  if (!r) throw new Error('the page has no <canvas id="screen">');
  return r;
}

// Moves the pointer onto game pixel (x, y) through the canvas's CSS box.
async function pointer(x, y) {
  const at = await gamePoint(x, y);
  await current().mouseMove(at.x, at.y);
  return `${at.sx} ${at.sy}`;
}

// Moves the pointer to the first place of the viewport around the canvas that lies outside it.
async function pointerOut() {
  const b = await canvasBox();
  const [vw, vh] = await current().evaluate(() => [innerWidth, innerHeight]);
  const places = [[b.left + b.width + 4, b.top + b.height / 2], [b.left - 4, b.top + b.height / 2],
    [b.left + b.width / 2, b.top + b.height + 4], [b.left + b.width / 2, b.top - 4]];
  const out = places.find(([x, y]) => x >= 0 && y >= 0 && x < vw && y < vh);
  if (!out) throw new Error('the canvas covers the whole viewport: there is no place outside it');
  await current().mouseMove(out[0], out[1]);
  return '';
}

// Presses and releases the left mouse button at the middle of the element, once the page has
// loaded (its layout may change until then).
async function click(selector) {
  const end = Date.now() + LOADED_MS;
  while (await current().evaluate(() => document.readyState) !== 'complete') {
    if (Date.now() >= end) throw new Error(`the page did not finish loading within ${LOADED_MS} ms`);
    await new Promise((done) => setTimeout(done, LOADED_POLL_MS));
  }
  const m = await middleOf(selector, 'element to click', true);
  await current().mouseMove(m.x, m.y);
  await current().mouseDown();
  await current().mouseUp();
  return '';
}

// The page's visible text (status line and messages).
async function status() {
  return current().evaluate(() => document.body ? document.body.innerText.replace(/\s+/g, ' ').trim() : '');
}

// The visible text of the elements the selector picks.
async function text(selector) {
  return current().evaluate((sel) => Array.from(document.querySelectorAll(sel))
    .map((e) => e.innerText.replace(/\s+/g, ' ').trim()).filter((t) => t).join(' | '), selector);
}

// The page's main-thread clock and busy time, in seconds, from the engine's own counters.
async function busy() {
  const [clock, task] = await current().busy();
  return `${clock} ${task}`;
}

// Hides or shows the tab. Headless Chromium keeps every page visible whatever is done to it (a
// second page brought to the front, Target.activateTarget, a minimised or moved window,
// Emulation.setFocusEmulationEnabled, Page.setWebLifecycleState: document.hidden stayed false in
// each), so the page is told as a browser tells it: document.hidden and visibilityState are
// redefined on the document and a visibilitychange event is sent.
// With ms and a counter, the tab is shown and the counter's growth over the next ms is measured
// in the page itself, so that a burst of catch-up right after the return is seen whatever the
// bridge's own delays.
async function visibility(hidden, ms = 0, counter = '') {
  const counted = await current().evaluate(async ([h, wait, name]) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
    if (!name) return null;
    const read = () => Module.arcadeStats[name];
    const from = read();
    const start = performance.now();
    await new Promise((done) => setTimeout(done, wait));
    return [read() - from, performance.now() - start];
  }, [hidden, ms, counter]);
  return counted ? JSON.stringify(counted) : '';
}

// Answers the page's requests for the site's path with no content, keeping them, until `release`.
function hold(where) {
  current();
  holdPath = `/${where}`;
  return '';
}

// The URL of the first request held, once one came.
async function firstHeld() {
  if (!held.length) await new Promise((wake) => heldWaiters.push(wake));
  return held[0];
}

// Lets the requests held go to the server again.
function release() {
  holdPath = null;
  return '';
}

// Carries out one command line and gives its answer.
async function run(line) {
  const [name, ...rest] = line.split(' ');
  const arg = rest.join(' ');
  switch (name) {
    case 'open': {
      const [w, h, flags, where] = rest;
      return open(Number(w), Number(h), flags === '-' ? [] : flags.split(','), where);
    }
    case 'shot': return shot();
    case 'click': return click(arg);
    case 'key': {
      const [dir, key] = rest;
      if (dir === 'down') await current().keyDown(key);
      else await current().keyUp(key);
      return '';
    }
    case 'tap': {
      // A press and its release in one task of the page: they reach the program together.
      await current().evaluate((code) => {
        const to = document.activeElement || document.body;
        for (const type of ['keydown', 'keyup']) to.dispatchEvent(new KeyboardEvent(type, { code, key: code, bubbles: true }));
      }, rest[0]);
      return '';
    }
    case 'mouse':
      if (rest[0] === 'down') await current().mouseDown();
      else await current().mouseUp();
      return '';
    case 'control': {
      const [dir, code] = rest;
      if (dir === 'up') await fingerUp(`control ${code}`);
      else await fingerDown(`control ${code}`, await controlMiddle(code));
      return '';
    }
    case 'control-label': {
      const [dir, ...words] = rest;
      const label = words.join(' ');
      if (dir === 'up') await fingerUp(`control labelled ${label}`);
      else await fingerDown(`control labelled ${label}`, await labelledControlMiddle(label));
      return '';
    }
    case 'finger': {
      if (rest[0] === 'up') {
        await fingerUp('canvas');
        return '';
      }
      const at = await gamePoint(Number(rest[1]), Number(rest[2]), true);
      if (rest[0] === 'down') await fingerDown('canvas', at);
      else if (!fingers.has('canvas')) throw new Error('no finger is down on the canvas');
      else await current().fingerMove('canvas', at.x, at.y);
      return '';
    }
    case 'fingers':
      fingers = new Set();
      await current().fingersCancel();
      return '';
    case 'break':
      if (rest[0] !== 'pictures') throw new Error(`nothing called ${rest[0]} to break`);
      await current().evaluate(() => { window.arcadeBreakPictures = true; });
      return '';
    case 'pad-key': return padKey(rest[0] === 'down', rest[1]);
    case 'pad': return padSet(rest[0], Number(rest[1]), Number(rest[2]));
    case 'hold': return hold(arg);
    case 'held': return firstHeld();
    case 'release': return release();
    case 'url': return waitForUrl(current(), `http://127.0.0.1:${port}/${arg}`, URL_MS);
    case 'pointer': return pointer(Number(rest[0]), Number(rest[1]));
    case 'pointer-out': return pointerOut();
    case 'status': return status();
    case 'text': return text(arg);
    case 'errors': return (await current().errors()).join(' | ');
    case 'eval': return JSON.stringify(await current().evaluate(arg));
    case 'busy': return busy();
    case 'hide': return visibility(true);
    case 'show': return visibility(false);
    case 'show-for': return visibility(false, Number(rest[0]), rest[1]);
    case 'close': await closePage(); return '';
    default: throw new Error(`unknown command "${name}"`);
  }
}

// Closes the page and the browser (which removes the fresh profile it was launched with) and ends.
async function finish(code) {
  await within(COMMAND_MS, 'the page\'s close', closePage()).catch(() => {});
  if (engine) await engine.close();
  process.exit(code);
}

let port = 0;
try {
  // An engine without init scripts has its test scripts put first in each page's head.
  port = (await serveSite(site, 0, { answer: answerForTests, headHtml: HeadScripts.headHtml(engineName) })).port;
  engine = await within(ENGINE_START_MS, `${engineName}'s start`, launchEngine(engineName, { headScripts }));
} catch (e) {
  answer(false, `the browser or the server could not start: ${e.message}`);
  await finish(1);
}
process.stdout.write(`ready ${port}\n`);

// Commands run one after another, in the order they came.
let queue = Promise.resolve();
const input = createInterface({ input: process.stdin });
input.on('line', (line) => {
  const limit = line.startsWith('open') ? LOAD_MS + COMMAND_MS : COMMAND_MS;
  queue = queue.then(() => within(limit, `"${line.slice(0, 40)}" in ${engineName}`, run(line.trim()))
    .then((text) => answer(true, text), (e) => answer(false, e.message)));
});
input.on('close', () => queue.then(() => finish(0)));
