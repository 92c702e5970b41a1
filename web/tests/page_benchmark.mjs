// The web site's programs measured in Debian's headless Chromium, one after another: for each
// program the share of the page's main thread kept busy (Chromium's TaskDuration over its clock)
// on its waiting screens (moon guard's title and game over, the rock field's pause after a hit, and
// a hidden page for every program) and in play, the gzipped size of the scripts and WebAssembly
// its page downloads, and the time from the page's start to its first picture. Run by hand, not a
// test: the numbers depend on the machine.
//
// Play is measured once the browser has compiled the program's busy code with its optimizing
// compiler, which takes about a second of play; until then the page is busier, and that first
// second after the first picture is measured on its own. The rock field's play is its second
// field, after the pause that follows the first hit, and its pause the one after the second. The
// waiting states are measured once the page's service worker has kept the site, whose fetches
// follow the page's load.
//
// Each program is measured twice: as the machine runs it, and with Chromium's CPU throttled
// THROTTLE_RATE times, as on a phone, where the waiting screens may keep the main thread busy
// THROTTLED_WAITING_MOST percent of the time at most, and play THROTTLED_PLAY_MOST percent. Moon
// guard, whose frames end in a precise wait, is measured a third and a fourth time with every
// timeout of the page coming LATE_LEAST_MS to LATE_MOST_MS late, as a phone's timers may, throttled
// and not; the frames' pace is reported with it. A summary table closes the measures.
//
// Last, on a phone-sized page with touch: the time from a finger on moon guard's Start (the
// control's pointerdown) to the first picture of play, on a title that shows nothing new until then.
//
// Usage: NODE_PATH=/usr/share/nodejs node web/tests/page_benchmark.mjs SITE_FOLDER [SECONDS]
// (SECONDS: how long each state is measured, 5 by default).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serveSite } from '../serve.mjs';
import { launchChromium } from './chromium.mjs';

const VIEWPORT = { width: 1000, height: 700 };
const DEFAULT_SECONDS = 5;
const LOAD_MS = 30000;
const STATE_MS = 20000;    // the longest wait for a state (a picture, play, a pause)
const POLL_MS = 50;        // how often a counter is looked at while a state is awaited
const STILL_MS = 300;      // a counter standing this long: its program waits (a pause, game over)
const HIT_PAUSE_MS = 3000; // the rock field's pause after a hit; it is measured for less
const PAUSE_MARGIN_MS = 500;
const WARM_UP_MS = 1000;   // the first second after the first picture, measured on its own
const TOUCH_ROUNDS = 5;    // starts of moon guard whose Start is touched
const PHONE = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true };
const SETTLE_MS = 500;     // the title left alone before the touch
const THROTTLE_RATE = 4;   // the CPU slowed this many times, as a phone's
const THROTTLED_WAITING_MOST = 5; // the busy shares allowed when throttled, in percent
const THROTTLED_PLAY_MOST = 60;
const LATE_LEAST_MS = 2;   // how late the page's timeouts come in the late wake-ups' runs
const LATE_MOST_MS = 6;
const FRAME_MS = 20;       // moon guard's frame
const PROGRAMS_LIST = new URL('../../packaging/programs.txt', import.meta.url);

// How each game plays while it is measured in play.
const PLAY = {
  moonguard: 'after Enter, until game over',
  rockfield: 'its second field, until the hit',
};
const PLAY_OTHERWISE = 'no input';

const site = process.argv[2];
const seconds = Number(process.argv[3] || DEFAULT_SECONDS);
if (!site || !(seconds > 0)) {
  console.error('usage: node page_benchmark.mjs SITE_FOLDER [SECONDS]');
  process.exit(2);
}
const measureMs = seconds * 1000;

// The programs and their games, in the list's order.
function programs() {
  return readFileSync(PROGRAMS_LIST, 'utf8').split('\n').filter((l) => /^[a-z]/.test(l))
    .map((l) => l.trim().split(/\s+/)).map(([program, game]) => ({ program, game }));
}

// Waits a while.
function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

// In the page before its scripts: notes the time of the first picture put on a canvas that is not
// all black (the program's first picture, whether it blits it or draws on the screen itself).
function noteFirstPicture() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    if (globalThis.firstPictureAt === undefined && image.data.some((v, i) => i % 4 !== 3 && v !== 0))
      globalThis.firstPictureAt = performance.now();
  };
}

// In the page before its scripts: every timeout comes late by between least and most
// milliseconds, drawn afresh for each.
function delayTimeouts([least, most]) {
  const set = globalThis.setTimeout;
  globalThis.setTimeout = function (f, ms, ...args) {
    return set.call(globalThis, f, (Number(ms) || 0) + least + Math.random() * (most - least), ...args);
  };
}

// A page of the program with its Performance metrics on, and the .js and .wasm files it fetched;
// once its first picture showed, with the milliseconds from the page's start to it. The mode's
// rate throttles its CPU; its late wake-ups delay its timeouts.
async function openPage(browser, port, program, mode) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const page = await context.newPage();
  const fetched = [];
  page.on('response', (r) => {
    const path = new URL(r.url()).pathname;
    if (/\.(js|wasm)$/.test(path)) fetched.push(path.slice(1));
  });
  await page.addInitScript(noteFirstPicture);
  if (mode.late) await page.addInitScript(delayTimeouts, [LATE_LEAST_MS, LATE_MOST_MS]);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  if (mode.rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: mode.rate });
  await page.goto(`http://127.0.0.1:${port}/${program}.html`, { waitUntil: 'domcontentloaded', timeout: LOAD_MS });
  await page.waitForFunction(() => globalThis.firstPictureAt !== undefined, null, { timeout: STATE_MS, polling: POLL_MS });
  const firstMs = await page.evaluate(() => globalThis.firstPictureAt);
  return { context, page, cdp, fetched, firstMs };
}

// Chromium's clock of the page and its main thread's busy time, in seconds.
async function metrics(cdp) {
  const { metrics: m } = await cdp.send('Performance.getMetrics');
  const get = (name) => m.find((x) => x.name === name).value;
  return { clock: get('Timestamp'), busy: get('TaskDuration') };
}

// The busy share of the page's main thread over ms (or until stop() says so), in percent, and the
// seconds measured.
async function busyShare(p, ms, stop = async () => false) {
  const a = await metrics(p.cdp);
  const end = Date.now() + ms;
  while (Date.now() < end && !(await stop())) await sleep(POLL_MS);
  const b = await metrics(p.cdp);
  return { share: (100 * (b.busy - a.busy)) / (b.clock - a.clock), s: b.clock - a.clock };
}

// A counter of Module.arcadeStats.
function counter(p, name) {
  return p.page.evaluate((n) => Module.arcadeStats[n], name);
}

// Waits until the counter has stood still for STILL_MS (its program waits), or fails after STATE_MS.
async function untilStill(p, name, what) {
  const end = Date.now() + STATE_MS;
  let last = await counter(p, name);
  let since = Date.now();
  while (Date.now() < end) {
    await sleep(POLL_MS);
    const now = await counter(p, name);
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= STILL_MS) {
      return;
    }
  }
  throw new Error(`${what} never came: Module.arcadeStats.${name} never stood still for ${STILL_MS} ms`);
}

// Waits until the counter has grown by n, or fails after STATE_MS.
async function untilGrown(p, name, n, what) {
  const from = await counter(p, name);
  const end = Date.now() + STATE_MS;
  while (Date.now() < end) {
    if ((await counter(p, name)) - from >= n) return;
    await sleep(POLL_MS);
  }
  throw new Error(`${what} never came: Module.arcadeStats.${name} did not grow by ${n}`);
}

// The gzipped bytes of the files the page fetched: the program's own .js and .wasm, and all.
function downloads(program, fetched) {
  let own = 0;
  let all = 0;
  for (const file of new Set(fetched)) {
    const size = gzipSync(readFileSync(join(site, file))).length;
    all += size;
    if (new RegExp(`^${program}(-[0-9a-f]+)?\\.(js|wasm)$`).test(file)) own += size;
  }
  return { own, all };
}

// The milliseconds from a finger on moon guard's Start to the next picture put on the canvas, on a
// phone-sized page with touch, once for each of TOUCH_ROUNDS starts.
async function touchToPicture(browser, port) {
  const times = [];
  for (let round = 0; round < TOUCH_ROUNDS; round++) {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          put.apply(this, args);
          if (globalThis.touchedAt !== undefined && globalThis.effectAt === undefined) globalThis.effectAt = performance.now();
        };
      });
      await page.goto(`http://127.0.0.1:${port}/moonguard.html`, { waitUntil: 'domcontentloaded', timeout: LOAD_MS });
      await page.waitForFunction(() => window.Module && Module.arcadeStats && Module.arcadeStats.presents > 0, null,
        { timeout: STATE_MS, polling: POLL_MS });
      await sleep(SETTLE_MS);
      const start = await page.evaluate(() => {
        const control = document.querySelector('.control[data-code="Enter"]');
        // Noted before the page's own listener, which may run the program to its picture at once.
        window.addEventListener('pointerdown', (e) => { globalThis.touchedAt = e.timeStamp; }, true);
        const r = control.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      const cdp = await context.newCDPSession(page);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: start[0], y: start[1], id: 1 }] });
      await page.waitForFunction(() => globalThis.effectAt !== undefined, null, { timeout: STATE_MS, polling: POLL_MS });
      times.push(await page.evaluate(() => globalThis.effectAt - globalThis.touchedAt));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } finally {
      await context.close();
    }
  }
  return times;
}

// Waits until the page's service worker has kept the site and runs, so that its fetches in the
// background, begun at the page's load, are not measured as the program's waiting; fails after
// STATE_MS.
async function untilOfflineCopyKept(p) {
  const kept = await p.page.evaluate((ms) => Promise.race([navigator.serviceWorker.ready.then(() => true),
    new Promise((done) => setTimeout(() => done(false), ms))]), STATE_MS);
  if (!kept) throw new Error(`the offline copy never came: no service worker ran within ${STATE_MS} ms`);
}

// Moon guard's frames shown since the n-th picture: their count and mean length in ms, without the
// gaps of more than two frames (the title's, game over's).
async function framesSince(p, n) {
  return p.page.evaluate(([from, times, frame]) => {
    const s = Module.arcadeStats;
    const gaps = [];
    for (let i = Math.max(from, s.shown - times + 1) + 1; i <= s.shown; i++) {
      const gap = s.shownTimes[(i - 1) % times] - s.shownTimes[(i - 2) % times];
      if (gap < 2 * frame) gaps.push(gap);
    }
    return { frames: gaps.length, meanMs: gaps.reduce((a, b) => a + b, 0) / gaps.length };
  }, [n, 4096, FRAME_MS]);
}

// The measures of one program in a mode: a row of the table.
async function measure(browser, port, { program, game }, mode) {
  const row = { program, mode, states: [] };
  const play = `play (${PLAY[game] || PLAY_OTHERWISE})`;
  const p = await openPage(browser, port, program, mode);
  row.firstMs = p.firstMs;
  try {
    if (game === 'moonguard') {
      await untilOfflineCopyKept(p);
      row.states.push(['title', await busyShare(p, measureMs)]);
      const before = await counter(p, 'shown');
      await p.page.keyboard.down('Enter');
      await untilGrown(p, 'shown', 5, 'play after Enter');
      await p.page.keyboard.up('Enter');
      // Play ends about 2 s after Enter when nobody defends the earth: measured until then.
      row.states.push([play, await busyShare(p, measureMs,
        async () => (await p.page.evaluate(() => performance.now() - Module.arcadeStats.lastShownAt)) > STILL_MS)]);
      row.pace = await framesSince(p, before + 1);
      await untilStill(p, 'shown', 'game over');
      row.states.push(['game over', await busyShare(p, measureMs)]);
    } else if (game === 'rockfield') {
      const untilHit = async () => (await p.page.evaluate(() => performance.now() - Module.arcadeStats.lastShownAt)) > STILL_MS;
      row.states.push(['first field', await busyShare(p, measureMs, untilHit)]);
      await untilStill(p, 'shown', 'the pause after the first hit');
      await untilOfflineCopyKept(p);
      await untilGrown(p, 'shown', 2, 'the second field');
      row.states.push([play, await busyShare(p, measureMs, untilHit)]);
      await untilStill(p, 'shown', 'the pause after the second hit');
      row.states.push(['hit pause', await busyShare(p, Math.min(measureMs, HIT_PAUSE_MS - STILL_MS - PAUSE_MARGIN_MS))]);
    } else {
      row.states.push(['first second', await busyShare(p, WARM_UP_MS)]);
      row.states.push([play, await busyShare(p, measureMs)]);
    }
  } finally {
    row.download = downloads(program, p.fetched);
    await p.context.close();
  }
  const h = await openPage(browser, port, program, mode);
  try {
    await untilOfflineCopyKept(h);
    await h.page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    row.states.push(['hidden', await busyShare(h, measureMs)]);
  } finally {
    await h.context.close();
  }
  return row;
}

// The name of a mode in the tables.
function modeName(mode) {
  return (mode.rate > 1 ? `CPU / ${mode.rate}` : 'CPU as is') + (mode.late ? `, timeouts ${LATE_LEAST_MS}-${LATE_MOST_MS} ms late` : '');
}

// Prints the table: one line a program, then its states.
function print(rows) {
  const kb = (n) => (n / 1024).toFixed(0).padStart(5);
  console.log(`main-thread busy share over ${seconds} s a state (less where the state ends sooner)`);
  console.log('program      first picture  download gz (own .js+.wasm / all)  state: busy% (seconds)');
  for (const r of rows) {
    const states = r.states.map(([name, m]) => `${name}: ${m.share.toFixed(1)}% (${m.s.toFixed(1)})`).join('; ');
    const first = r.firstMs === undefined ? '    -' : `${r.firstMs.toFixed(0).padStart(5)} ms`;
    const dl = r.download ? `${kb(r.download.own)} KiB / ${kb(r.download.all)} KiB` : '-';
    const pace = r.pace ? `; frames: ${r.pace.frames} of ${r.pace.meanMs.toFixed(2)} ms` : '';
    console.log(`${r.program.padEnd(12)} ${first.padEnd(14)} ${dl.padEnd(33)}  [${modeName(r.mode)}] ` +
      `${r.error ? 'FAILED: ' + r.error : states + pace}`);
  }
}

// Prints the summary: for each program and mode the busiest waiting state and play, in percent,
// the throttled ones against their budgets.
function printSummary(rows) {
  console.log(`\nsummary: main-thread busy %, the busiest waiting state (title, game over, pause, hidden) and play;` +
    ` budgets at CPU / ${THROTTLE_RATE}: waiting ${THROTTLED_WAITING_MOST}%, play ${THROTTLED_PLAY_MOST}%`);
  console.log(`${'program'.padEnd(12)} ${'mode'.padEnd(38)} ${'waiting'.padStart(8)} ${'play'.padStart(8)}  moon guard's frame`);
  for (const r of rows) {
    if (r.error) continue;
    const playing = r.states.filter(([name]) => name.startsWith('play'));
    const waiting = r.states.filter(([name]) => !name.startsWith('play') && name !== 'first second' && name !== 'first field');
    const most = (list) => Math.max(...list.map(([, m]) => m.share));
    const budgeted = r.mode.rate >= THROTTLE_RATE;
    const mark = (v, budget) => `${v.toFixed(1)}${budgeted ? (v <= budget ? ' ' : '!') : ' '}`.padStart(8);
    const pace = r.pace ? `${r.pace.meanMs.toFixed(2)} ms (${((100 * FRAME_MS) / r.pace.meanMs).toFixed(1)}% of its pace)` : '';
    console.log(`${r.program.padEnd(12)} ${modeName(r.mode).padEnd(38)} ${mark(most(waiting), THROTTLED_WAITING_MOST)} ` +
      `${mark(most(playing), THROTTLED_PLAY_MOST)}  ${pace}`);
  }
  console.log('(!: over its budget)');
}

const { server, port } = await serveSite(site, 0);
const browser = await launchChromium();
const rows = [];
let touch = [];
try {
  const modes = [{ rate: 1 }, { rate: THROTTLE_RATE }];
  const runs = programs().flatMap((p) => modes.map((mode) => [p, mode]));
  const moonguard = programs().find((p) => p.program === 'moonguard');
  for (const mode of modes) runs.push([moonguard, { ...mode, late: true }]);
  for (const [p, mode] of runs) {
    try {
      rows.push(await measure(browser, port, p, mode));
    } catch (e) {
      rows.push({ program: p.program, mode, states: [], error: e.message.split('\n')[0] });
    }
    process.stderr.write(`${p.program} measured (${modeName(mode)})\n`);
  }
  touch = await touchToPicture(browser, port);
} finally {
  await browser.close();
  server.close();
}
print(rows);
printSummary(rows);
const sorted = [...touch].sort((a, b) => a - b);
console.log(`touch on moon guard's Start to the first picture of play, ms: ${touch.map((t) => t.toFixed(1)).join(', ')}` +
  ` (median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)})`);
