// The site without a network, in headless Chromium. After one visit to the list (until its service
// worker is active with every file of the site in its cache), with the browser offline and the
// server stopped, the list and every listed program's page load, all their images too, and each
// program's game draws its first picture on the canvas, with no failure said. Then a new build on
// the same host: the visit that finds it still gets the old build whole while the new one is kept
// beside it; the next visit gets the new build whole, and the old build's cache is gone. Prints
// each program's time from its page's start to its first picture offline (not a limit here).
//   ARCADE_WEB_BUILD=build-web node --test web/tests/offline.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from '../serve.mjs';
import { launchChromium } from './chromium.mjs';

const build = process.env.ARCADE_WEB_BUILD;
const site = build && join(build, 'site');
const PACKAGING = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'packaging');
const WORKER = 'service-worker.js';
// The worker's caches are named CACHE_PREFIX and the build's version (as the worker has it).
const CACHE_PREFIX = 'arcade-games-';
const VIEWPORT = { width: 1000, height: 700 };
const GAME_WIDTH = 640;
const GAME_HEIGHT = 480;
// The longest a page's load, or a state awaited, may take before the test says it never came.
const LOAD_MS = 60000;
const STATE_MS = 90000;
// How often a state awaited is looked at.
const POLL_MS = 100;
// What a new build changes: a mark on the list's page and one in the style every page uses.
const NEW_MARK = 'new';

assert.ok(build, 'ARCADE_WEB_BUILD must name the web build whose site is tested');

let browser;

before(async () => {
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
});

// The listed programs, as packaging/programs.txt has them.
function listedPrograms() {
  return readFileSync(join(PACKAGING, 'programs.txt'), 'utf8').split('\n')
    .filter((line) => /^[a-z]/.test(line)).map((line) => line.split(/\s+/)[0]);
}

// Every file of the folder but the worker, as the worker's cache names them (paths from the site's
// top with '/' between names).
function siteFiles(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)).split('\\').join('/'))
    .filter((path) => path !== WORKER).sort();
}

// The version of the build in the folder, as its worker has it.
function versionOf(folder) {
  return readFileSync(join(folder, WORKER), 'utf8').match(/^const VERSION = '([0-9a-f]+)';$/m)[1];
}

// Stops a server started by serveSite, its open connections too.
function stop(server) {
  server.close();
  server.closeAllConnections();
}

// In the page before its scripts: notes the time from the page's start of the first picture put
// on a canvas that is not all black, and its size.
function noteFirstPicture() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    if (globalThis.firstPicture || !image.data.some((v, i) => i % 4 !== 3 && v !== 0)) return;
    globalThis.firstPicture = { at: performance.now(), width: image.width, height: image.height };
  };
}

// Waits until the page's function gives a value that is not null; fails, saying which state never
// came and the last value seen, after STATE_MS.
async function until(page, what, fn, arg) {
  const end = Date.now() + STATE_MS;
  let last;
  for (;;) {
    last = await page.evaluate(fn, arg);
    if (last !== null) return last;
    if (Date.now() > end) throw new Error(`${what} never came in ${STATE_MS} ms (last: ${JSON.stringify(last)})`);
    await new Promise((done) => setTimeout(done, POLL_MS));
  }
}

// The site's worker and caches as the page sees them: the states of the active and the waiting
// worker, whether the page is controlled, and the paths each of the site's caches holds.
async function workerState(page) {
  return page.evaluate(async (prefix) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const kept = {};
    for (const name of (await caches.keys()).filter((n) => n.startsWith(prefix))) {
      const requests = await (await caches.open(name)).keys();
      kept[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return { active: registration?.active?.state ?? null, waiting: registration?.waiting?.state ?? null,
      controlled: Boolean(navigator.serviceWorker.controller), caches: kept };
  }, CACHE_PREFIX);
}

// Waits until the worker's state is the one wanted (compared whole); fails with the last seen.
async function untilWorker(page, what, wanted) {
  const end = Date.now() + STATE_MS;
  let last;
  for (;;) {
    last = await workerState(page);
    try {
      assert.deepEqual(last, wanted);
      return;
    } catch {
      if (Date.now() > end) {
        assert.deepEqual(last, wanted, `${what} never came in ${STATE_MS} ms: the worker and caches as last seen`);
      }
    }
    await new Promise((done) => setTimeout(done, POLL_MS));
  }
}

// Opens a page of the context at the site's path, noting its first picture; resolves to the page
// once it has loaded.
async function visit(context, url, path) {
  const page = await context.newPage();
  await page.addInitScript(noteFirstPicture);
  await page.goto(url + path, { waitUntil: 'load', timeout: LOAD_MS });
  return page;
}

// Waits for the program page's first picture; resolves to it, with whether the program's own
// counter has it, the page's failures said and whether its images all loaded.
function firstPicture(page, program) {
  return until(page, `${program}'s first picture`, () => (globalThis.firstPicture ? {
    ...globalThis.firstPicture,
    counted: (Module.arcadeStats?.presents ?? 0) > 0,
    failures: [...document.querySelectorAll('#message .failure')].map((e) => e.textContent),
    imagesLoaded: [...document.images].every((img) => img.complete && img.naturalWidth > 0),
  } : null));
}

// The list's page as it shows: its program links and whether every image of it loaded.
function listShown(page) {
  return page.evaluate(() => ({
    programs: [...document.querySelectorAll('.programs > li h2 code')].map((e) => e.textContent),
    imagesLoaded: [...document.images].every((img) => img.complete && img.naturalWidth > 0),
  }));
}

// Which build the list's page shows: the mark of its HTML and the mark of its style.
function buildMarks(page) {
  return page.evaluate(() => ({
    html: document.documentElement.dataset.build ?? '',
    style: getComputedStyle(document.documentElement).getPropertyValue('--build').trim(),
  }));
}

test('after one visit, the list and every program load offline and show their first picture', async () => {
  const programs = listedPrograms();
  const served = await serveSite(site);
  let context;
  try {
    context = await browser.newContext({ viewport: VIEWPORT });
    const first = await visit(context, served.url, 'index.html');
    await untilWorker(first, 'the worker active with every file of the site in its cache', {
      active: 'activated', waiting: null, controlled: false,
      caches: { [CACHE_PREFIX + versionOf(site)]: siteFiles(site) } });
    await first.close();
    await context.setOffline(true);
    stop(served.server);

    for (const path of ['', 'index.html']) {
      const page = await visit(context, served.url, path);
      assert.deepEqual(await listShown(page), { programs, imagesLoaded: true }, `the list at "/${path}" offline`);
      await page.close();
    }
    const times = [];
    for (const program of programs) {
      const page = await visit(context, served.url, `${program}.html`);
      const picture = await firstPicture(page, program);
      const { at, ...shown } = picture;
      assert.deepEqual(shown, { width: GAME_WIDTH, height: GAME_HEIGHT, counted: true, failures: [],
        imagesLoaded: true }, `${program}.html offline at its first picture`);
      times.push(`${program} ${picture.at.toFixed(0)} ms`);
      await page.close();
    }
    console.log(`first picture offline, from the page's start: ${times.join(', ')}`);
  } finally {
    stop(served.server);
    await context?.close();
  }
});

test('a new build is kept beside the old one, and the next visit gets it whole', async () => {
  const outside = mkdtempSync(join(tmpdir(), 'offline-test-'));
  const copy = join(outside, 'site');
  cpSync(site, copy, { recursive: true });
  const served = await serveSite(copy);
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const oldCache = CACHE_PREFIX + versionOf(copy);
    const oldFiles = siteFiles(copy);
    const first = await visit(context, served.url, 'index.html');
    await untilWorker(first, 'the old build\'s worker active with its cache', {
      active: 'activated', waiting: null, controlled: false, caches: { [oldCache]: oldFiles } });
    await first.close();

    // The new build: the list's page and the style changed, and the worker written again.
    const index = join(copy, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace(/<html\b/, `<html data-build="${NEW_MARK}"`));
    appendFileSync(join(copy, 'style.css'), `\n:root { --build: ${NEW_MARK}; }\n`);
    execFileSync('cmake', [`-DSITE_DIR=${copy}`, `-DWORKER=${WORKER}`, `-DWORKER_TEMPLATE=${join(PACKAGING, 'web', 'service_worker.js.in')}`,
      '-P', join(PACKAGING, 'web', 'write_worker.cmake')]);
    const newCache = CACHE_PREFIX + versionOf(copy);
    assert.notEqual(newCache, oldCache, 'the new build\'s worker has the old version');

    const finding = await visit(context, served.url, 'index.html');
    assert.deepEqual(await buildMarks(finding), { html: '', style: '' }, 'the visit that finds the new build');
    await untilWorker(finding, 'the new build kept beside the old one, its worker waiting', {
      active: 'activated', waiting: 'installed', controlled: true,
      caches: { [oldCache]: oldFiles, [newCache]: siteFiles(copy) } });
    assert.deepEqual(await buildMarks(finding), { html: '', style: '' }, 'the visit that found the new build, later');
    await finding.close();

    const next = await visit(context, served.url, 'index.html');
    assert.deepEqual(await buildMarks(next), { html: NEW_MARK, style: NEW_MARK }, 'the next visit');
    await untilWorker(next, 'the new build\'s worker alone with its cache', {
      active: 'activated', waiting: null, controlled: true, caches: { [newCache]: siteFiles(copy) } });
  } finally {
    await context.close();
    stop(served.server);
    rmSync(outside, { recursive: true, force: true });
  }
});
