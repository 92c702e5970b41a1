// The browser side of the web tests: serves the site on 127.0.0.1, drives Debian's headless
// Chromium through playwright-core, and answers a test program's commands, one line each on stdin,
// with one line on stdout: "ok" and the answer, or "fail" and why. One browser for the whole run;
// each `open` makes a fresh page in a fresh context (one start of a program), without the site's
// service worker.
//
// Usage: node browser_bridge.mjs SITE_FOLDER. The first line out is "ready PORT".
//
// Commands (numbers in the game's 640x480 coordinates unless told otherwise):
//   open W H FLAGS PATH   a new page of W x H CSS pixels at the site's PATH; FLAGS is "-" or a
//                         comma list of: nowasm (no WebAssembly object), abortwasm (every .wasm
//                         request aborted), stillatpicture (the tab hidden, its program
//                         standing still, right after the canvas's first picture that is not
//                         all black), touch (a phone's context: touch and a mobile viewport), pad
//                         (a scripted gamepad, see touch_and_pad.mjs, connected once the document is
//                         parsed). Answers once the page's document is parsed.
//   shot                  the canvas's pixels: "W H RUNS", the runs of pixels (see shot())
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
//   finger down|move X Y  a finger put on, or moved to, game pixel (X, Y) of the canvas
//   finger up             that finger lifted
//   fingers cancel        every finger down cancelled at once (touchcancel)
//                         The fingers are touch points of one touch screen, several down at once,
//                         each with its own id as long as it is down.
//   pad-key down|up CODE  the scripted pad's button for the data-pad of the control of CODE
//                         (up, down, left, right: the d-pad; a: the bottom face; back)
//   pad axis N V          the pad's axis N set to V (-1 to 1)
//   pad button N V        the pad's button N set to value V (0 to 1; pressed above a half)
//   status                the page's visible text, on one line
//   text SELECTOR         the visible text of the elements the CSS selector picks, " | " between
//   errors                the console's errors so far (and the page's uncaught ones), " | " between
//   eval JS               the JSON of the expression's value in the page
//   busy                  "SECONDS TASK_SECONDS": the page's main-thread clock and its busy time
//   hide | show           the tab hidden or shown again (see visibility() for how)
//   show-for MS COUNTER   the tab shown again; answers "[COUNTED, ELAPSED_MS]": how much
//                         Module.arcadeStats.COUNTER grew in the MS ms after, by the page's clock
//   hold PATH             requests for the site's PATH are answered "204 No Content" from now on,
//                         which leaves the page where it is, and kept
//   held                  answers the URL of the first request kept, once one came
//   release               requests for the held PATH go to the server again
//   url PATH              answers the page's URL once it is the site's PATH (a navigation done)
//   close                 closes the page
import { createInterface } from 'node:readline';
import { launchChromium } from './chromium.mjs';
import { serveSite } from '../serve.mjs';
import { PAD_BUTTONS, TouchScreen, addScriptedPad, connectPad, setPad } from './touch_and_pad.mjs';

// The longest any one command may take before it fails, and the page's load.
const COMMAND_MS = 20000;
const LOAD_MS = 30000;
// Bytes of pixels turned into text at a time in the page.
const SHOT_CHUNK = 0x8000;

const site = process.argv[2];
if (!site) {
  process.stdout.write('fail usage: node browser_bridge.mjs SITE_FOLDER\n');
  process.exit(2);
}

let browser = null;
let context = null;
let page = null;
let cdp = null;
let errors = [];
// The open page's fingers, named "control CODE" or "canvas".
let touch = null;
// The pad's buttons pressed by `pad-key`, by code.
let padPressed = new Map();
// The requests held by `hold`, and the calls waiting for the first of them.
let held = [];
let heldWaiters = [];

// Writes one answer line.
function answer(ok, text) {
  process.stdout.write(`${ok ? 'ok' : 'fail'}${text === '' ? '' : ' ' + String(text).replace(/\s*\n\s*/g, ' ')}\n`);
}

// Runs a promise with a time limit, failing with what did not finish in time.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took more than ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The page of the current start, or a failure when none is open.
function current() {
  if (!page) throw new Error('no page is open');
  return page;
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

// Closes the open page and its context.
async function closePage() {
  const old = context;
  page = null;
  context = null;
  cdp = null;
  touch = null;
  if (old) await old.close().catch(() => {});
}

// Opens a fresh context and page, with the failures asked for, and loads the path.
async function open(w, h, flags, where) {
  await closePage();
  errors = [];
  held = [];
  heldWaiters = [];
  padPressed = new Map();
  // No service worker: each start is a first visit, and the site's worker, which would keep the
  // whole site meanwhile, is tested on its own (offline.test.mjs).
  const phone = flags.includes('touch') ? { hasTouch: true, isMobile: true } : {};
  context = await browser.newContext({ viewport: { width: w, height: h }, serviceWorkers: 'block', ...phone });
  const p = await context.newPage();
  page = p;
  p.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  p.on('pageerror', (e) => errors.push(`uncaught: ${e.message}`));
  if (flags.includes('nowasm')) await p.addInitScript(() => { delete globalThis.WebAssembly; });
  if (flags.includes('abortwasm')) await p.route('**/*.wasm', (route) => route.abort());
  if (flags.includes('stillatpicture')) await p.addInitScript(hideAtFirstPicture);
  if (flags.includes('pad')) await addScriptedPad(p);
  cdp = await context.newCDPSession(p);
  touch = new TouchScreen(cdp);
  await cdp.send('Performance.enable');
  await p.goto(`http://127.0.0.1:${port}/${where}`, { waitUntil: 'domcontentloaded', timeout: LOAD_MS });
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

// The touch screen of the open page.
function screen() {
  if (!touch) throw new Error('no page is open');
  return touch;
}

// The middle of the shown control of the code, in CSS pixels.
async function controlMiddle(code) {
  const r = await current().evaluate((c) => {
    const control = document.querySelector(`#stage .control[data-code="${c}"]`);
    if (!control) return null;
    const b = control.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, shown: b.width > 0 && b.height > 0 };
  }, code);
  if (!r) throw new Error(`the page has no on-screen control of ${code} (#stage .control[data-code="${code}"])`);
  if (!r.shown) throw new Error(`the page's control of ${code} is not shown`);
  return r;
}

// The CSS point of the middle of game pixel (x, y).
async function gamePoint(x, y) {
  const b = await canvasBox();
  return { x: b.left + (x + 0.5) * b.width / b.w, y: b.top + (y + 0.5) * b.height / b.h };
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

// Moves the pointer to the middle of game pixel (x, y) through the canvas's CSS box.
async function pointer(x, y) {
  const b = await canvasBox();
  const sx = b.width / b.w;
  const sy = b.height / b.h;
  await current().mouse.move(b.left + (x + 0.5) * sx, b.top + (y + 0.5) * sy);
  return `${sx} ${sy}`;
}

// Moves the pointer to the first place of the viewport around the canvas that lies outside it.
async function pointerOut() {
  const b = await canvasBox();
  const v = current().viewportSize();
  const places = [[b.left + b.width + 4, b.top + b.height / 2], [b.left - 4, b.top + b.height / 2],
    [b.left + b.width / 2, b.top + b.height + 4], [b.left + b.width / 2, b.top - 4]];
  const out = places.find(([x, y]) => x >= 0 && y >= 0 && x < v.width && y < v.height);
  if (!out) throw new Error('the canvas covers the whole viewport: there is no place outside it');
  await current().mouse.move(out[0], out[1]);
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

// The page's main-thread clock and busy time, in seconds, from Chromium's own counters.
async function busy() {
  if (!cdp) throw new Error('no page is open');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const get = (name) => (metrics.find((m) => m.name === name) || { value: NaN }).value;
  return `${get('Timestamp')} ${get('TaskDuration')}`;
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
async function hold(where) {
  await current().route(`http://127.0.0.1:${port}/${where}`, (route) => {
    held.push(route.request().url());
    heldWaiters.splice(0).forEach((wake) => wake());
    return route.fulfill({ status: 204 });
  });
  return '';
}

// The URL of the first request held, once one came.
async function firstHeld() {
  if (!held.length) await new Promise((wake) => heldWaiters.push(wake));
  return held[0];
}

// Lets the requests held go to the server again.
async function release() {
  await current().unrouteAll({ behavior: 'ignoreErrors' });
  return '';
}

// The page's URL once it is the site's path.
async function urlOnceAt(where) {
  const p = current();
  await p.waitForURL(`http://127.0.0.1:${port}/${where}`, { timeout: COMMAND_MS });
  return p.url();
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
    case 'key': {
      const [dir, key] = rest;
      if (dir === 'down') await current().keyboard.down(key);
      else await current().keyboard.up(key);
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
      if (rest[0] === 'down') await current().mouse.down();
      else await current().mouse.up();
      return '';
    case 'control': {
      const [dir, code] = rest;
      if (dir === 'up') await screen().up(`control ${code}`);
      else if (screen().has(`control ${code}`)) throw new Error(`a finger is down on the control of ${code} already`);
      else {
        const m = await controlMiddle(code);
        await screen().at(`control ${code}`, m.x, m.y);
      }
      return '';
    }
    case 'finger': {
      if (rest[0] === 'up') {
        await screen().up('canvas');
        return '';
      }
      if ((rest[0] === 'down') === screen().has('canvas'))
        throw new Error(rest[0] === 'down' ? 'a finger is down on the canvas already' : 'no finger is down on the canvas');
      const at = await gamePoint(Number(rest[1]), Number(rest[2]));
      await screen().at('canvas', at.x, at.y);
      return '';
    }
    case 'fingers':
      await screen().cancel();
      return '';
    case 'pad-key': return padKey(rest[0] === 'down', rest[1]);
    case 'pad': return padSet(rest[0], Number(rest[1]), Number(rest[2]));
    case 'hold': return hold(arg);
    case 'held': return firstHeld();
    case 'release': return release();
    case 'url': return urlOnceAt(arg);
    case 'pointer': return pointer(Number(rest[0]), Number(rest[1]));
    case 'pointer-out': return pointerOut();
    case 'status': return status();
    case 'text': return text(arg);
    case 'errors': return errors.join(' | ');
    case 'eval': return JSON.stringify(await current().evaluate(arg));
    case 'busy': return busy();
    case 'hide': return visibility(true);
    case 'show': return visibility(false);
    case 'show-for': return visibility(false, Number(rest[0]), rest[1]);
    case 'close': await closePage(); return '';
    default: throw new Error(`unknown command "${name}"`);
  }
}

// Closes the browser (Playwright removes the fresh profile it launched it with) and ends.
async function finish(code) {
  if (browser) await browser.close().catch(() => {});
  process.exit(code);
}

let port = 0;
try {
  port = (await serveSite(site, 0)).port;
  browser = await launchChromium();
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
  queue = queue.then(() => within(limit, `"${line.slice(0, 40)}"`, run(line.trim()))
    .then((text) => answer(true, text), (e) => answer(false, e.message)));
});
input.on('close', () => queue.then(() => finish(0)));
