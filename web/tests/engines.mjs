// The browser engines the web tests drive, all Debian's, behind one interface: Chromium over the
// Chrome DevTools Protocol (playwright-core), Firefox ESR over WebDriver BiDi (puppeteer-core) and
// WebKitGTK's MiniBrowser over classic W3C WebDriver (the `webdriver` package, WebKitWebDriver, on
// a private Xvfb). No browser is ever downloaded.
//
//   const engine = await launchEngine(name, { headScripts });
//   const page = await engine.newPage({ width, height, dpr, touch });
//   page.addInitScript(fn, arg)   before the page's own scripts, in every document it loads
//   page.goto(url), page.url(), page.evaluate(fnOrExpression, arg)
//   page.keyDown(name), page.keyUp(name)          Playwright's key names (Enter, ArrowLeft, Numpad4, d)
//   page.mouseMove(x, y), page.mouseDown(), page.mouseUp()   CSS pixels of the viewport
//   page.fingerDown(name, x, y), fingerMove(name, x, y), fingerUp(name), fingersCancel()
//   page.errors()                 the console's errors and the uncaught ones so far
//   page.wholePointer, page.wholeFingers   true when the pointer, or the fingers, go to whole CSS
//                                 pixels only
//   page.busy()                   [clock s, main-thread busy s] (Chromium only)
//   page.close(), engine.close()
//   const profile = await engine.newProfile();   pages that share one browser profile (storage,
//                                 caches, service workers), which a page's newPage never does:
//   profile.newPage({ width, height }), profile.setOffline(on), profile.close()
// A thing an engine cannot do fails naming the engine ("webkit cannot …").
//
// Engines without init scripts of their own (WebKit over classic WebDriver) need the site's server
// to put a script at the start of each HTML page's <head>: headScripts, a HeadScripts the server
// asks for that script (see browser_bridge.mjs).
import { spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { launchChromium } from './chromium.mjs';
import { TouchScreen } from './touch_and_pad.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

const FIREFOX = '/usr/bin/firefox-esr';
// Firefox gives touch points to pages only with these.
const FIREFOX_PREFS = { 'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5 };
// The touch points a touch screen's page is told of.
const TOUCH_POINTS = 5;
const WEBKIT_DRIVER = 'WebKitWebDriver';
// Where Debian's WebKitGTK packages put MiniBrowser: <libdir>/<triplet>/webkit2gtk-4.1 (Debian
// 12), webkitgtk-6.0 (Debian 13).
const MINIBROWSER_ROOTS = ['/usr/lib', '/usr/libexec'];
const MINIBROWSER_FOLDER = /^webkit(2)?gtk-[0-9.]+$/;
// MiniBrowser's window is never narrower than this.
const WEBKIT_LEAST_WIDTH = 447;
// The private X server's screen: room for the largest viewport and the browser's toolbar.
const XVFB_SCREEN = '2200x1600x24';
// Bounded waits: the X server's display, the driver's first answer, a session, a page's load.
const XVFB_MS = 20000;
const DRIVER_MS = 20000;
const DRIVER_POLL_MS = 100;
const SESSION_MS = 60000;
const LOAD_MS = 30000;
// MiniBrowser's window: the longest its viewport may take to reach the size asked, and how often
// the size is asked for again meanwhile.
const VIEWPORT_MS = 15000;
const RESIZE_AGAIN_MS = 1000;
// How often a page's URL is looked at while waiting for a navigation.
const URL_POLL_MS = 50;
// The WebDriver key values (U+E000 and on) of Playwright's key names. Enter is Return (U+E006):
// Firefox takes WebDriver's Enter (U+E007) for the keypad's.
const WEBDRIVER_KEYS = {
  Enter: '\uE006', Escape: '\uE00C', Space: ' ', Tab: '\uE004', Meta: '\uE03D', Shift: '\uE008',
  Control: '\uE009', Alt: '\uE00A', Backspace: '\uE003', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', Numpad0: '\uE01A', Numpad1: '\uE01B', Numpad2: '\uE01C',
  Numpad3: '\uE01D', Numpad4: '\uE01E', Numpad5: '\uE01F', Numpad6: '\uE020', Numpad7: '\uE021',
  Numpad8: '\uE022', Numpad9: '\uE023',
};

// The engine's failure for a thing it cannot do.
function cannot(engine, what) {
  return new Error(`${engine} cannot ${what}`);
}

// The WebDriver key value of a Playwright key name: a listed name, or one character.
function webdriverKey(engine, name) {
  if (name in WEBDRIVER_KEYS) return WEBDRIVER_KEYS[name];
  if ([...name].length === 1) return name;
  throw cannot(engine, `press the key "${name}" (no WebDriver key value for it)`);
}

// Runs a promise with a time limit, failing with what did not finish in time.
export function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took more than ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The source of a call of the function with the argument, as a statement list's expression.
function callSource(fn, arg) {
  return `(${fn.toString()})(${arg === undefined ? '' : JSON.stringify(arg)});`;
}

// Where the site's server serves the head's test scripts.
const HEAD_SCRIPT_PATH = '/arcade-test-head.js';

// The scripts an engine without init scripts has the site's server put at the start of each HTML
// page's <head>, in order; set anew for each page.
export class HeadScripts {
  // Starts with none.
  constructor() {
    this.scripts = [];
  }

  // The scripts' source, one after another, each in its own try so that one failing spares the rest.
  source() {
    return this.scripts.map((s) => `try { ${s} } catch (e) { console.error('test script: ' + e); }`).join('\n');
  }

  // For the site's server (its headHtml option): the tag that puts the scripts first in each page's
  // head, for an engine that needs it (one without init scripts), or null.
  static headHtml(engineName) {
    return engineName === 'webkit' ? () => `<script src="${HEAD_SCRIPT_PATH}"></script>` : null;
  }

  // For the site's server (its answer option): answers the request for the scripts and returns true,
  // or returns false for any other.
  answer(path, response) {
    if (path !== HEAD_SCRIPT_PATH) return false;
    response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
    response.end(this.source());
    return true;
  }
}

// In the page before its scripts (engines without console events): keeps the console's errors and
// the uncaught ones in window.arcadeTestErrors.
function recordErrors() {
  const errors = [];
  window.arcadeTestErrors = errors;
  const error = console.error;
  console.error = function (...args) {
    errors.push(`console: ${args.map(String).join(' ')}`);
    return error.apply(this, args);
  };
  window.addEventListener('error', (e) => {
    if (e.target && e.target !== window && e.target.tagName) errors.push(`console: could not load ${e.target.src || e.target.href}`);
    else errors.push(`uncaught: ${e.message}`);
  }, true);
  window.addEventListener('unhandledrejection', (e) => errors.push(`uncaught: ${e.reason && e.reason.message || e.reason}`));
}

// In the page before its scripts: tells the page of as many touch points as asked (none: no touch
// screen), whatever the browser says.
function tellTouchPoints(n) {
  Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { configurable: true, get: () => n });
}

// In the page before its scripts (engines that cannot touch): window.arcadeTestFingers puts
// fingers down, moves and lifts them as a touch screen's browser tells a page, with pointer events
// of pointerType "touch" at the element under each finger, by CSS point.
function scriptFingers() {
  const fingers = new Map();
  let nextId = 100;
  const send = (type, f, target, extra = {}) => target.dispatchEvent(new PointerEvent(type, {
    pointerId: f.id, pointerType: 'touch', isPrimary: f.primary, clientX: f.x, clientY: f.y, width: 8, height: 8,
    pressure: extra.pressure ?? (f.down ? 0.5 : 0), buttons: f.down ? 1 : 0, button: extra.button ?? -1,
    bubbles: !['pointerenter', 'pointerleave'].includes(type), cancelable: true, composed: true,
  }));
  const under = (x, y) => document.elementFromPoint(x, y) || document.documentElement;
  const enter = (f, target) => {
    send('pointerover', f, target);
    send('pointerenter', f, target);
    f.target = target;
  };
  const leave = (f) => {
    send('pointerout', f, f.target);
    send('pointerleave', f, f.target);
  };
  window.arcadeTestFingers = {
    down(name, x, y) {
      const f = { id: nextId++, x, y, down: true, primary: fingers.size === 0 };
      fingers.set(name, f);
      enter(f, under(x, y));
      send('pointerdown', f, f.target, { button: 0 });
    },
    move(name, x, y) {
      const f = fingers.get(name);
      Object.assign(f, { x, y });
      const target = under(x, y);
      if (target !== f.target) {
        leave(f);
        enter(f, target);
      }
      send('pointermove', f, f.target);
    },
    up(name) {
      const f = fingers.get(name);
      fingers.delete(name);
      f.down = false;
      send('pointerup', f, f.target, { button: 0 });
      leave(f);
    },
    cancel() {
      for (const f of fingers.values()) {
        f.down = false;
        send('pointercancel', f, f.target);
        leave(f);
      }
      fingers.clear();
    },
  };
}

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });
}

// The children an engine started, ended when this process ends however it ends.
const children = new Set();
process.on('exit', () => children.forEach((c) => c.kill('SIGKILL')));
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(1));

// Starts a child process that ends with this one.
function startChild(command, args, options) {
  const child = spawn(command, args, options);
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

// Ends a child process and waits for it, for a bounded time.
async function endChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  await within(5000, `the end of ${child.spawnfile}`, ended).catch(() => child.kill('SIGKILL'));
}

// Starts a private X server (24-bit) on the first free display; resolves to { display, child }.
export async function startXvfb() {
  const child = startChild('Xvfb', ['-displayfd', '3', '-screen', '0', XVFB_SCREEN, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await within(XVFB_MS, 'the private X server\'s start', new Promise((done, fail) => {
    let said = '';
    child.stdio[3].on('data', (d) => {
      said += d;
      if (said.includes('\n')) done(`:${said.trim()}`);
    });
    child.once('error', (e) => fail(new Error(`Xvfb could not start: ${e.message}`)));
    child.once('exit', (code) => fail(new Error(`Xvfb ended at its start (status ${code})`)));
  }));
  return { display, child };
}

// MiniBrowser's path: the first <root>/<triplet>/webkit*gtk-<version>/MiniBrowser.
export function findMiniBrowser() {
  for (const root of MINIBROWSER_ROOTS) {
    if (!existsSync(root)) continue;
    for (const triplet of ['', ...readdirSync(root)]) {
      const dir = `${root}/${triplet}`;
      let names;
      try {
        names = readdirSync(dir);
      } catch {
        continue;
      }
      for (const name of names.filter((n) => MINIBROWSER_FOLDER.test(n)).sort().reverse()) {
        const path = `${dir}/${name}/MiniBrowser`.replace('//', '/');
        if (existsSync(path)) return path;
      }
    }
  }
  throw new Error('no MiniBrowser found (Debian\'s package libwebkit2gtk-4.1-0 or libwebkitgtk-6.0-4 has it)');
}

// Chromium through playwright-core: a fresh context for each page.
class ChromiumEngine {
  name = 'chromium';

  // Launches headless Chromium.
  async launch() {
    this.browser = await launchChromium();
  }

  // A page in a fresh context of its own, without service workers.
  async newPage({ width, height, dpr = 1, touch = false }) {
    const phone = touch ? { hasTouch: true, isMobile: true } : {};
    const context = await this.browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr,
      serviceWorkers: 'block', ...phone });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    return new ChromiumPage(context, page, cdp);
  }

  // A profile of its own (a context, service workers allowed) whose pages close alone; offline is
  // Playwright's switch for the context, its pages and its service workers.
  async newProfile() {
    const context = await this.browser.newContext();
    return {
      newPage: async ({ width, height }) => {
        const page = await context.newPage();
        await page.setViewportSize({ width, height });
        return new ChromiumPage(context, page, await context.newCDPSession(page), false);
      },
      setOffline: (on) => context.setOffline(on),
      close: () => context.close().catch(() => {}),
    };
  }

  // Closes the browser, which removes its fresh profile.
  async close() {
    await this.browser?.close().catch(() => {});
  }
}

// The list that gathers a page's console errors and uncaught ones, as Playwright and puppeteer
// both tell them.
function collectErrors(page) {
  const list = [];
  page.on('console', (m) => {
    if (m.type() === 'error') list.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => list.push(`uncaught: ${e.message}`));
  return list;
}

// A page of Chromium.
class ChromiumPage {
  // Keeps the page's context (closed with the page when it is the page's own), the page and its CDP
  // session, and collects its errors.
  constructor(context, page, cdp, ownsContext = true) {
    Object.assign(this, { engine: 'chromium', context, page, cdp, ownsContext });
    this.touch = new TouchScreen(cdp);
    this.errorList = collectErrors(page);
  }

  // The interface's calls, each Playwright's own; fingers by DevTools touch events.
  addInitScript(fn, arg) { return this.page.addInitScript(fn, arg); }
  goto(url) { return this.page.goto(url, { waitUntil: 'domcontentloaded', timeout: LOAD_MS }); }
  url() { return this.page.url(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  keyDown(name) { return this.page.keyboard.down(name); }
  keyUp(name) { return this.page.keyboard.up(name); }
  mouseMove(x, y) { return this.page.mouse.move(x, y); }
  mouseDown() { return this.page.mouse.down(); }
  mouseUp() { return this.page.mouse.up(); }
  fingerDown(name, x, y) { return this.touch.at(name, x, y); }
  fingerMove(name, x, y) { return this.touch.at(name, x, y); }
  fingerUp(name) { return this.touch.up(name); }
  fingersCancel() { return this.touch.cancel(); }
  errors() { return this.errorList; }

  // Chromium's own counters of the page's clock and its main thread's busy time.
  async busy() {
    const { metrics } = await this.cdp.send('Performance.getMetrics');
    const get = (name) => (metrics.find((m) => m.name === name) || { value: NaN }).value;
    return [get('Timestamp'), get('TaskDuration')];
  }

  // Closes the page, with its context when it is its own.
  close() { return (this.ownsContext ? this.context : this.page).close().catch(() => {}); }
}

// Firefox ESR through puppeteer-core over WebDriver BiDi: a fresh user context for each page.
class FirefoxEngine {
  name = 'firefox';

  // Launches headless Firefox ESR with touch points for the pages that ask for them.
  async launch() {
    const { default: puppeteer } = await import('puppeteer-core');
    this.browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true,
      extraPrefsFirefox: FIREFOX_PREFS, protocolTimeout: SESSION_MS });
  }

  // A page in a fresh user context; a page without touch is told of no touch points (Firefox's
  // are the browser's, not the page's).
  async newPage({ width, height, dpr = 1, touch = false }) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch });
    const p = new FirefoxPage(context, page);
    if (!touch) await p.addInitScript(tellTouchPoints, 0);
    return p;
  }

  // A profile of its own (a user context) whose pages close alone; offline is each page's switch
  // (WebDriver BiDi's is a browsing context's), set on its pages and on each new one.
  async newProfile() {
    const context = await this.browser.createBrowserContext();
    const pages = new Set();
    let offline = false;
    return {
      newPage: async ({ width, height }) => {
        const page = await context.newPage();
        await page.setViewport({ width, height });
        if (offline) await page.setOfflineMode(true);
        pages.add(page);
        page.once('close', () => pages.delete(page));
        return new FirefoxPage(context, page, false);
      },
      setOffline: async (on) => {
        offline = on;
        for (const page of pages) await page.setOfflineMode(on);
      },
      close: () => context.close().catch(() => {}),
    };
  }

  // Closes the browser, which removes its fresh profile.
  async close() {
    await this.browser?.close().catch(() => {});
  }
}

// A page of Firefox.
class FirefoxPage {
  // Keeps the context (closed with the page when it is the page's own) and the page, and collects
  // the page's errors.
  constructor(context, page, ownsContext = true) {
    // Its pointer and fingers are at whole CSS pixels (puppeteer rounds the pointer's; Firefox
    // rounds a touch's).
    Object.assign(this, { engine: 'firefox', context, page, ownsContext, wholePointer: true, wholeFingers: true });
    this.fingers = new Map();
    this.errorList = collectErrors(page);
  }

  // The interface's calls through puppeteer; keys by their WebDriver values (Enter as Return).
  addInitScript(fn, arg) { return this.page.evaluateOnNewDocument(fn, arg); }
  goto(url) { return this.page.goto(url, { waitUntil: 'domcontentloaded', timeout: LOAD_MS }); }
  url() { return this.page.url(); }
  evaluate(fn, arg) { return typeof fn === 'string' ? this.page.evaluate(fn) : this.page.evaluate(fn, arg); }
  keyDown(name) { return this.page.keyboard.down(webdriverKey(this.engine, name)); }
  keyUp(name) { return this.page.keyboard.up(webdriverKey(this.engine, name)); }
  mouseMove(x, y) { return this.page.mouse.move(x, y); }
  mouseDown() { return this.page.mouse.down(); }
  mouseUp() { return this.page.mouse.up(); }

  // Puts the named finger down: a touch point of its own for each finger.
  async fingerDown(name, x, y) {
    if (this.fingers.has(name)) throw new Error(`a finger is down on ${name} already`);
    this.fingers.set(name, await this.page.touchscreen.touchStart(x, y));
  }

  // Moves the named finger (puts it down when it is not).
  async fingerMove(name, x, y) {
    if (!this.fingers.has(name)) return this.fingerDown(name, x, y);
    return this.fingers.get(name).move(x, y);
  }

  // Lifts the named finger.
  async fingerUp(name) {
    const f = this.fingers.get(name);
    if (!f) throw new Error(`no finger is down on ${name}`);
    this.fingers.delete(name);
    await f.end();
  }

  // What Firefox cannot do; the errors collected; the page's close with its context.
  fingersCancel() { throw cannot(this.engine, 'cancel touches (WebDriver BiDi has no touchcancel)'); }
  errors() { return this.errorList; }
  busy() { throw cannot(this.engine, 'read the page\'s main-thread busy time'); }
  close() { return (this.ownsContext ? this.context : this.page).close().catch(() => {}); }
}

// WebKitGTK's MiniBrowser through WebKitWebDriver (classic WebDriver) on a private X server: one
// window for the whole run, each page loaded in it afresh after a blank one.
class WebKitEngine {
  name = 'webkit';

  // Keeps the server's head scripts, without which this engine has no init scripts.
  constructor(headScripts) {
    this.headScripts = headScripts;
  }

  // Starts the X server, the driver on it, and a session with MiniBrowser.
  async launch() {
    if (!this.headScripts) throw cannot(this.name, 'run scripts before a page\'s own without the server\'s head scripts');
    const binary = findMiniBrowser();
    process.env.WDIO_LOG_LEVEL = 'silent';
    const { default: WebDriver } = await import('webdriver');
    this.xvfb = await startXvfb();
    const port = await freePort();
    this.driver = startChild(WEBKIT_DRIVER, [`--port=${port}`], { stdio: 'ignore',
      env: { ...process.env, DISPLAY: this.xvfb.display } });
    const failed = new Promise((_, fail) => this.driver.once('error', (e) => fail(new Error(`${WEBKIT_DRIVER} could not start: ${e.message}`))));
    await within(DRIVER_MS, `${WEBKIT_DRIVER}'s first answer`, Promise.race([failed, (async () => {
      for (;;) {
        try {
          if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) return;
        } catch {
          // not listening yet
        }
        await new Promise((done) => setTimeout(done, DRIVER_POLL_MS));
      }
    })()]));
    this.session = await within(SESSION_MS, 'a WebDriver session with MiniBrowser', WebDriver.newSession({
      hostname: '127.0.0.1', port, logLevel: 'silent', connectionRetryCount: 0, connectionRetryTimeout: SESSION_MS,
      capabilities: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
    }));
  }

  // The window, blank, at the viewport asked for; its scripts to come set on the server.
  async newPage({ width, height, dpr = 1, touch = false }) {
    if (dpr !== 1) throw cannot(this.name, `show a page at a device pixel ratio of ${dpr} (MiniBrowser's is the X screen's, 1)`);
    if (width < WEBKIT_LEAST_WIDTH) throw cannot(this.name, `make a page ${width} px wide (MiniBrowser's least is ${WEBKIT_LEAST_WIDTH})`);
    const s = this.session;
    await s.navigateTo('about:blank');
    await s.releaseActions().catch(() => {});
    // The window's frame and toolbar take what the viewport does not. The page hears of a new
    // window size a while after the window is given it, later on a busy machine: the size is asked
    // for again each RESIZE_AGAIN_MS until the viewport has it.
    const [iw0, ih0, ow0, oh0] = await s.executeScript('return [innerWidth, innerHeight, outerWidth, outerHeight]', []);
    const started = Date.now();
    let asked = -Infinity;
    for (;;) {
      const [iw, ih] = await s.executeScript('return [innerWidth, innerHeight]', []);
      if (iw === width && ih === height) break;
      if (Date.now() - started > VIEWPORT_MS)
        throw cannot(this.name, `make a viewport of ${width} x ${height} within ${VIEWPORT_MS} ms (it has ${iw} x ${ih})`);
      if (Date.now() - asked >= RESIZE_AGAIN_MS) {
        await s.setWindowRect(null, null, width + ow0 - iw0, height + oh0 - ih0);
        asked = Date.now();
      }
      await new Promise((done) => setTimeout(done, DRIVER_POLL_MS));
    }
    this.headScripts.scripts = [callSource(recordErrors), callSource(tellTouchPoints, touch ? TOUCH_POINTS : 0)];
    if (touch) this.headScripts.scripts.push(callSource(scriptFingers));
    return new WebKitPage(s, this.headScripts);
  }

  // What WebKit cannot do here: its pages' scripts before their own come from the site's server,
  // which would change the bytes the site's service worker checks (and the pages the worker gives
  // offline would have none); classic WebDriver has no offline switch.
  newProfile() {
    throw cannot(this.name, 'keep a site offline under test (no init scripts of its own, no offline switch)');
  }

  // Ends the session (MiniBrowser), the driver and the X server.
  async close() {
    if (this.session) await within(SESSION_MS, 'the WebDriver session\'s end', this.session.deleteSession()).catch(() => {});
    if (this.driver) await endChild(this.driver);
    if (this.xvfb) await endChild(this.xvfb.child);
  }
}

// The page in MiniBrowser's window.
class WebKitPage {
  // Keeps the session and the server's head scripts.
  constructor(session, headScripts) {
    // Its pointer is at whole CSS pixels (WebDriver's are whole numbers); its fingers, the page's
    // own events, are not.
    Object.assign(this, { engine: 'webkit', session, headScripts, wholePointer: true, wholeFingers: false });
    this.fingers = new Set();
    this.mouse = { x: 0, y: 0 };
  }

  // The server puts it at the start of each HTML page's <head>.
  addInitScript(fn, arg) {
    this.headScripts.scripts.push(callSource(fn, arg));
  }

  // Loads the URL; WebDriver's navigation waits for the page's load, not only its parse.
  goto(url) { return within(LOAD_MS, `the load of ${url}`, this.session.navigateTo(url)); }
  url() { return this.session.getUrl(); }

  // A function called with the argument, or an expression's value; a promise is awaited.
  evaluate(fn, arg) {
    if (typeof fn === 'string') return this.session.executeScript('return (0, eval)(arguments[0]);', [fn]);
    return this.session.executeScript(`return (${fn.toString()})(arguments[0]);`, [arg]);
  }

  // One key of the session's keyboard.
  key(type, name) {
    return this.session.performActions([{ type: 'key', id: 'keyboard', actions: [{ type, value: webdriverKey(this.engine, name) }] }]);
  }

  // A key pressed or let go.
  keyDown(name) { return this.key('keyDown', name); }
  keyUp(name) { return this.key('keyUp', name); }

  // One action of the session's mouse, at the last point it was moved to.
  mouseAction(action) {
    return this.session.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [action] }]);
  }

  // The mouse moved to a whole CSS pixel, its left button pressed or let go.
  mouseMove(x, y) {
    this.mouse = { x: Math.floor(x), y: Math.floor(y) };
    return this.mouseAction({ type: 'pointerMove', origin: 'viewport', ...this.mouse });
  }

  mouseDown() { return this.mouseAction({ type: 'pointerDown', button: 0 }); }
  mouseUp() { return this.mouseAction({ type: 'pointerUp', button: 0 }); }

  // WebKitGTK's WebDriver takes touch pointer actions but gives the page a mouse's events, so the
  // page's own fingers (scriptFingers) are used: only a page opened for touch has them.
  async finger(what, ...args) {
    const ok = await this.evaluate(([w, a]) => {
      if (!window.arcadeTestFingers) return false;
      window.arcadeTestFingers[w](...a);
      return true;
    }, [what, args]);
    if (!ok) throw cannot(this.engine, 'touch a page not opened for touch');
  }

  // The page's fingers put down, moved (put down when not), lifted and cancelled.
  async fingerDown(name, x, y) {
    if (this.fingers.has(name)) throw new Error(`a finger is down on ${name} already`);
    this.fingers.add(name);
    await this.finger('down', name, x, y);
  }

  fingerMove(name, x, y) { return this.fingers.has(name) ? this.finger('move', name, x, y) : this.fingerDown(name, x, y); }

  async fingerUp(name) {
    if (!this.fingers.delete(name)) throw new Error(`no finger is down on ${name}`);
    await this.finger('up', name);
  }

  async fingersCancel() {
    this.fingers.clear();
    await this.finger('cancel');
  }

  // The errors the page's recorder kept (those of its current document).
  async errors() {
    return (await this.evaluate(() => window.arcadeTestErrors || ['the page has no error recorder'])) || [];
  }

  // What WebKit cannot do.
  busy() { throw cannot(this.engine, 'read the page\'s main-thread busy time'); }

  // Lets go of what is held and leaves the page for a blank one, which stops its program.
  async close() {
    this.headScripts.scripts = [];
    await this.session.releaseActions().catch(() => {});
    await this.session.navigateTo('about:blank').catch(() => {});
  }
}

// Launches the named engine; options.headScripts is the server's HeadScripts (needed by webkit).
export async function launchEngine(name, options = {}) {
  const engine = name === 'chromium' ? new ChromiumEngine()
    : name === 'firefox' ? new FirefoxEngine()
      : name === 'webkit' ? new WebKitEngine(options.headScripts)
        : null;
  if (!engine) throw new Error(`no engine "${name}" (one of ${ENGINES.join(', ')})`);
  try {
    await engine.launch();
  } catch (e) {
    await engine.close();
    throw new Error(`${name} could not start: ${e.message}`);
  }
  return engine;
}

// Waits until the page's URL is the one given, looking every URL_POLL_MS for timeoutMs at most.
export async function waitForUrl(page, url, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let at = await page.url();
  while (at !== url) {
    if (Date.now() >= end) throw new Error(`the page never came to ${url} within ${timeoutMs} ms (it is at ${at})`);
    await new Promise((done) => setTimeout(done, URL_POLL_MS));
    at = await page.url();
  }
  return at;
}
