// The site kept by its service worker, in the engine ARCADE_BROWSER names (chromium when none), on
// each kind of static host web/serve.mjs can be: a plain one, one that redirects x.html to x and
// index.html to its folder, one that serves x for x.html without a redirect, the site under a
// sub-path, and two copies of it on one origin (side by side, and one under the other). On each: the first visit (the list and a program
// load, the worker becomes active with every file of its copy in a cache of its scope's own); with
// the browser offline and the server stopped, the list and the program load at each of their
// addresses and the game shows; then a new build served at the same address: the visit that finds
// it still gets the old build whole while the new one is kept beside it, the next visit gets the new
// one whole with the old cache gone (the other copy's kept), and offline gives the new build. After
// one visit on a plain host, every listed program plays offline. A host that changed or lost one
// file gets no offline copy, and its pages are warned naming the file and why. Prints each
// program's time from its page's start to its first picture offline (not a limit here).
//   ARCADE_WEB_BUILD=build-web [ARCADE_BROWSER=firefox] node --test web/tests/offline.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from '../serve.mjs';
import { launchEngine, within } from './engines.mjs';

const build = process.env.ARCADE_WEB_BUILD;
const site = build && join(build, 'site');
const ENGINE = process.env.ARCADE_BROWSER || 'chromium';
const PACKAGING = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'packaging');
const WORKER = 'service-worker.js';
const HASH_LENGTH = 12;
// The worker's caches are named CACHE_PREFIX, its scope, a space and the build's version.
const CACHE_PREFIX = 'arcade-games ';
const VIEWPORT = { width: 1000, height: 700 };
// The longest a page's load, or a state awaited, may take before the test says it never came.
const LOAD_MS = 60000;
const STATE_MS = 90000;
// How often a state awaited is looked at.
const POLL_MS = 100;
// What a new build changes: a mark on the list's page and one in the style every page uses.
const NEW_MARK = 'new';
// The program each host's test plays.
const PROGRAM = 'turret';

// The kinds of host: how the server behaves, where the copies of the site lie, and the addresses
// of the list and of the program's page a visitor may use there.
const HOSTS = [
  { name: 'a plain host', mounts: ['/'], list: ['', 'index.html'], program: [`${PROGRAM}.html`] },
  { name: 'a host that redirects x.html to x', pretty: 'redirect', mounts: ['/'],
    list: ['', 'index.html'], program: [PROGRAM, `${PROGRAM}.html`] },
  { name: 'a host that serves x for x.html without a redirect', pretty: 'plain', mounts: ['/'],
    list: ['', 'index.html'], program: [PROGRAM, `${PROGRAM}.html`] },
  { name: 'the site under a sub-path', mounts: ['/games/arcade/'], list: ['', 'index.html'],
    program: [`${PROGRAM}.html`] },
  { name: 'two copies on one origin', mounts: ['/a/', '/b/'], list: [''], program: [`${PROGRAM}.html`] },
  { name: 'two copies, one under the other', mounts: ['/a/b/', '/a/'], list: [''], program: [`${PROGRAM}.html`] },
];

// A host that lost or changed a file of the site: the change made to the copy, the file, and the
// reason the warning must give.
const DAMAGES = [
  { name: 'changed bytes', file: 'pictures/turret.png', reason: /hash mismatch/,
    damage: (path) => writeFileSync(path, Buffer.concat([readFileSync(path), Buffer.from([0])])) },
  { name: 'a missing file', file: 'icons/turret-32.png', reason: /HTTP status 404/, damage: unlinkSync },
];

assert.ok(build, 'ARCADE_WEB_BUILD must name the web build whose site is tested');

let engine;

before(async () => {
  engine = await launchEngine(ENGINE);
});

after(async () => {
  await engine?.close();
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

// The first HASH_LENGTH hex digits of the SHA-256 of the text.
function shortHash(text) {
  return createHash('sha256').update(text).digest('hex').slice(0, HASH_LENGTH);
}

// The name of the cache the worker of the copy at the scope keeps the folder's build in.
function cacheOf(scope, folder) {
  const version = readFileSync(join(folder, WORKER), 'utf8').match(/^const VERSION = '([0-9a-f]+)';$/m)[1];
  return `${CACHE_PREFIX}${scope} ${version}`;
}

// Makes the folder's site a new build: a mark on the list's page, and the style changed, under the
// new name of its content in every page; then the worker written again for it.
function makeNewBuild(folder) {
  const style = readdirSync(folder).find((name) => /^style-[0-9a-f]+\.css$/.test(name));
  const content = `${readFileSync(join(folder, style), 'utf8')}\n:root { --build: ${NEW_MARK}; }\n`;
  const named = `style-${shortHash(content)}.css`;
  writeFileSync(join(folder, named), content);
  unlinkSync(join(folder, style));
  for (const page of readdirSync(folder).filter((name) => name.endsWith('.html'))) {
    let html = readFileSync(join(folder, page), 'utf8').replaceAll(style, named);
    if (page === 'index.html') html = html.replace(/<html\b/, `<html data-build="${NEW_MARK}"`);
    writeFileSync(join(folder, page), html);
  }
  execFileSync('cmake', [`-DSITE_DIR=${folder}`, `-DWORKER=${WORKER}`,
    `-DWORKER_TEMPLATE=${join(PACKAGING, 'web', 'service_worker.js.in')}`, '-P', join(PACKAGING, 'web', 'write_worker.cmake')]);
}

// Stops a server started by serveSite, its open connections too.
function stop(server) {
  server.close();
  server.closeAllConnections();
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

// The site's workers and caches as the page sees them: the states of the active and the waiting
// worker of the page's scope, whether the page is controlled, and the paths (from the scope) each
// of the origin's site caches holds, by name.
function workerState(page) {
  return page.evaluate(async (prefix) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const kept = {};
    for (const name of (await caches.keys()).filter((n) => n.startsWith(prefix))) {
      const scope = name.slice(prefix.length, name.lastIndexOf(' '));
      const requests = await (await caches.open(name)).keys();
      kept[name] = requests.map((r) => r.url.startsWith(scope) ? r.url.slice(scope.length) : r.url).sort();
    }
    return { active: registration?.active?.state ?? null, waiting: registration?.waiting?.state ?? null,
      controlled: Boolean(navigator.serviceWorker.controller), caches: kept };
  }, CACHE_PREFIX);
}

// Waits until the worker's state is the one wanted (each of its keys compared whole); fails with
// the last seen.
async function untilWorker(page, what, wanted) {
  const end = Date.now() + STATE_MS;
  for (;;) {
    const state = await workerState(page);
    const last = Object.fromEntries(Object.keys(wanted).map((key) => [key, state[key]]));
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

// In the page before its scripts: keeps the console's warnings in window.arcadeTestWarnings.
function recordWarnings() {
  const warnings = [];
  window.arcadeTestWarnings = warnings;
  const warn = console.warn;
  console.warn = function (...args) {
    warnings.push(args.map(String).join(' '));
    return warn.apply(this, args);
  };
}

// Opens a page of the profile at the URL; resolves to the page once it has loaded.
async function visit(profile, url) {
  const page = await profile.newPage(VIEWPORT);
  await page.addInitScript(recordWarnings);
  await within(LOAD_MS, `the load of ${url}`, page.goto(url));
  await until(page, `the load of ${url}`, () => (document.readyState === 'complete' ? true : null));
  return page;
}

// The list's page as it shows once its images have loaded (or failed): its programs, whether every
// image loaded, its build's marks (of its HTML and of its style) and the page's errors.
async function listShown(page) {
  const shown = await until(page, 'the list\'s images loaded or failed', () => (
    [...document.images].every((img) => img.complete) ? {
      programs: [...document.querySelectorAll('.programs > li h2 code')].map((e) => e.textContent),
      imagesLoaded: [...document.images].every((img) => img.naturalWidth > 0),
      html: document.documentElement.dataset.build ?? '',
      style: getComputedStyle(document.documentElement).getPropertyValue('--build').trim(),
    } : null));
  return { ...shown, errors: await page.errors() };
}

// Waits for the program page's first picture, as the program's own counter has it; resolves to
// the time it came (ms from the page's start), the failures the page says, whether its images all
// loaded, and the page's errors.
async function programShown(page, program) {
  const shown = await until(page, `${program}'s first picture`, () => {
    const failures = [...document.querySelectorAll('#message .failure')].map((e) => e.textContent);
    if (failures.length === 0 && !((globalThis.Module?.arcadeStats?.presents ?? 0) > 0)) return null;
    return { at: performance.now(), failures,
      imagesLoaded: [...document.images].every((img) => img.complete && img.naturalWidth > 0) };
  }, program);
  const { at, ...rest } = shown;
  return { at, shown: { ...rest, errors: await page.errors() } };
}

// Visits each of the list's and the program's addresses of the copy at the scope; asserts each
// shows whole, without a failure or an error, and is of the build whose marks are given.
async function checkCopy(profile, scope, host, marks, when) {
  for (const address of host.list) {
    const page = await visit(profile, scope + address);
    const { programs, ...shown } = await listShown(page);
    assert.deepEqual(shown, { imagesLoaded: true, ...marks, errors: [] }, `${when}: the list at ${scope + address}`);
    assert.deepEqual(programs, listedPrograms(), `${when}: the list's programs at ${scope + address}`);
    await page.close();
  }
  for (const address of host.program) {
    const page = await visit(profile, scope + address);
    const { shown } = await programShown(page, PROGRAM);
    assert.deepEqual(shown, { failures: [], imagesLoaded: true, errors: [] }, `${when}: ${scope + address}`);
    await page.close();
  }
}

// Waits until the update checks of the scope's worker that the offline visits asked for (each page
// registers the worker, which asks for one) have ended, so that none of them finds a new build
// before the visit meant to: a check asked for now runs after those, and fails with the host gone.
async function settleUpdateChecks(profile, scope) {
  const page = await visit(profile, scope);
  const outcome = await within(STATE_MS, `the update checks of ${scope}'s worker ending`, page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration.update().then(() => 'a new worker found', (error) => `failed (${error.name})`);
  }));
  assert.match(outcome, /^failed/, `an update check of ${scope}'s worker with the host gone`);
  await page.close();
}

// Serves copies of the site as the host has them; resolves to { served, copies: [{ scope, folder }] }.
async function serveCopies(outside, host, port = 0) {
  const mounts = {};
  const folders = host.mounts.map((mount, i) => {
    const folder = join(outside, `site${i}`);
    mounts[mount] = folder;
    return folder;
  });
  const served = await serveSite(mounts, port, { pretty: host.pretty });
  const copies = host.mounts.map((mount, i) => ({ scope: new URL(mount.slice(1), served.url).href, folder: folders[i] }));
  return { served, copies };
}

for (const host of HOSTS) {
  test(`${host.name}: the first visit, offline, and a new build`, async () => {
    const outside = mkdtempSync(join(tmpdir(), 'offline-test-'));
    host.mounts.forEach((_, i) => cpSync(site, join(outside, `site${i}`), { recursive: true }));
    let { served, copies } = await serveCopies(outside, host);
    const profile = await engine.newProfile();
    const oldMarks = { html: '', style: '' };
    const newMarks = { html: NEW_MARK, style: NEW_MARK };
    try {
      // The first visit of each copy, then each copy's worker active with its files in its cache.
      const expected = {};
      for (const { scope, folder } of copies) {
        await checkCopy(profile, scope, host, oldMarks, 'the first visit');
        expected[cacheOf(scope, folder)] = siteFiles(folder);
        const page = await visit(profile, scope);
        await untilWorker(page, `the worker of ${scope} active with its copy's files in its cache`, {
          active: 'activated', waiting: null, caches: expected });
        await page.close();
      }

      // Offline: the browser's switch (where the engine has one) and the host gone.
      const port = served.port;
      await profile.setOffline(true);
      stop(served.server);
      for (const { scope } of copies) await checkCopy(profile, scope, host, oldMarks, 'offline');

      // A new build of the last copy at the same address.
      const { scope, folder } = copies.at(-1);
      await settleUpdateChecks(profile, scope);
      const oldCache = cacheOf(scope, folder);
      makeNewBuild(folder);
      const newCache = cacheOf(scope, folder);
      assert.notEqual(newCache, oldCache, 'the new build\'s worker has the old version');
      ({ served } = await serveCopies(outside, host, port));
      assert.equal(served.port, port, 'the host came back at another port');
      await profile.setOffline(false);
      const finding = await visit(profile, scope);
      const found = await listShown(finding);
      assert.deepEqual(found, { programs: listedPrograms(), imagesLoaded: true, ...oldMarks, errors: [] },
        `the visit that finds the new build; the worker and caches then: ${JSON.stringify(await workerState(finding))}`);
      await untilWorker(finding, 'the new build kept beside the old one, its worker waiting', {
        active: 'activated', waiting: 'installed', controlled: true,
        caches: { ...expected, [newCache]: siteFiles(folder) } });
      await finding.close();
      const next = await visit(profile, scope);
      const { [oldCache]: _, ...others } = expected;
      await untilWorker(next, 'the new build\'s worker alone with its cache, the other copies\' kept', {
        active: 'activated', waiting: null, controlled: true, caches: { ...others, [newCache]: siteFiles(folder) } });
      await next.close();
      await checkCopy(profile, scope, host, newMarks, 'the visit after the one that found the new build');

      // Offline again: the new build.
      await profile.setOffline(true);
      stop(served.server);
      for (const copy of copies) {
        await checkCopy(profile, copy.scope, host, copy.scope === scope ? newMarks : oldMarks, 'offline after the new build');
      }
    } finally {
      stop(served.server);
      await profile.close();
      rmSync(outside, { recursive: true, force: true });
    }
  });
}

test('after one visit, the list and every program load offline and show their first picture', async () => {
  const served = await serveSite(site);
  const profile = await engine.newProfile();
  try {
    const first = await visit(profile, served.url);
    await untilWorker(first, 'the worker active with every file of the site in its cache', {
      active: 'activated', waiting: null, controlled: false,
      caches: { [cacheOf(served.url, site)]: siteFiles(site) } });
    await first.close();
    await profile.setOffline(true);
    stop(served.server);

    const times = [];
    for (const program of listedPrograms()) {
      const page = await visit(profile, `${served.url}${program}.html`);
      const { at, shown } = await programShown(page, program);
      assert.deepEqual(shown, { failures: [], imagesLoaded: true, errors: [] }, `${program}.html offline`);
      times.push(`${program} ${at.toFixed(0)} ms`);
      await page.close();
    }
    console.log(`${ENGINE}: first picture offline, from the page's start: ${times.join(', ')}`);
  } finally {
    stop(served.server);
    await profile.close();
  }
});

for (const { name, file, reason, damage } of DAMAGES) {
  test(`a host with ${name} gets no offline copy, and its pages are warned naming the file and why`, async () => {
    const outside = mkdtempSync(join(tmpdir(), 'offline-test-'));
    const copy = join(outside, 'site');
    cpSync(site, copy, { recursive: true });
    damage(join(copy, file));
    const served = await serveSite(copy);
    const profile = await engine.newProfile();
    try {
      const page = await visit(profile, served.url);
      const warnings = await until(page, `a warning naming ${file}`, (named) => (
        window.arcadeTestWarnings.some((w) => w.includes(named)) ? window.arcadeTestWarnings : null), file);
      const warning = warnings.find((w) => w.includes(file));
      assert.match(warning, reason, `the warning for ${file}: ${warning}`);
      await untilWorker(page, 'no worker and no cache of the site', {
        active: null, waiting: null, controlled: false, caches: {} });
      assert.deepEqual(await page.errors(), [], 'the page\'s errors');
      await page.close();
    } finally {
      stop(served.server);
      await profile.close();
      rmSync(outside, { recursive: true, force: true });
    }
  });
}
