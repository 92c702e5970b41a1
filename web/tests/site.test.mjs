// The built web site as a host gets it: each program's page names a script and WebAssembly pair
// that is there and named by the hash of its content, no program files are left that no page
// names, the page scripts (in their order) and style are linked with the hash of their content,
// the zip holds the same files as the site's folder, the pages' words fit a page, each page links a valid web app
// manifest whose icons are there at their sizes, each page covers a phone's whole screen and opens
// on its own from a home screen with the game's opaque home-screen icon, and the service worker
// lists exactly the site's other files with the hash of each and a version made from them.
//   ARCADE_WEB_BUILD=build-web node --test web/tests/site.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const HASH_LENGTH = 12;
const build = process.env.ARCADE_WEB_BUILD;
const site = build && join(build, 'site');
const PACKAGING = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'packaging');
const PROGRAMS_LIST = join(PACKAGING, 'programs.txt');
const ICON_SIZES_LIST = join(PACKAGING, 'icon_sizes.txt');
const WORKER = 'service-worker.js';
// The program pages' scripts, in the order each page loads them, and the site's scripts that are
// not a program's.
const PAGE_SCRIPTS = ['page.js', 'page_fit.js', 'page_input.js'];
const SHARED_SCRIPTS = [...PAGE_SCRIPTS, WORKER];
// What an installed page may show as, and how it must be turned.
const DISPLAYS = ['fullscreen', 'standalone'];
const ORIENTATION = 'landscape';
// A PNG's signature, and where its header gives the width and the height.
const PNG_SIGNATURE = '89504e470d0a1a0a';
const PNG_WIDTH_AT = 16;
const PNG_HEIGHT_AT = 20;
// Where the header gives the colour type, and the type of opaque truecolour (no alpha channel).
const PNG_COLOUR_AT = 25;
const PNG_TRUECOLOUR = 2;
// The home screen's icon of iOS: its size, and the metas that open a page on its own from there.
const TOUCH_ICON_SIZE = 180;
const HOME_SCREEN_METAS = [
  /<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">/,
  /<meta name="mobile-web-app-capable" content="yes">/,
  /<meta name="apple-mobile-web-app-capable" content="yes">/,
  /<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">/,
  /<meta name="apple-mobile-web-app-title" content="[^"]+">/,
];
// The shared files every page links with ?v=<hash>, and which pages must link each.
const VERSIONED = [
  { file: 'style.css', pages: 'all' },
  ...PAGE_SCRIPTS.map((file) => ({ file, pages: 'programs' })),
];
// Signatures of the zip's end of central directory record and of a central directory entry.
const ZIP_END = 0x06054b50;
const ZIP_ENTRY = 0x02014b50;

// The first HASH_LENGTH hex digits of the SHA-256 of the buffers one after the other.
function shortHash(...buffers) {
  const hash = createHash('sha256');
  for (const buffer of buffers) hash.update(buffer);
  return hash.digest('hex').slice(0, HASH_LENGTH);
}

// Every file under the folder, as paths relative to it with '/' between names.
function filesUnder(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)).split('\\').join('/'))
    .sort();
}

// The names of the files a zip holds, from its central directory (folders left out).
function zipNames(zip) {
  let end = zip.length - 22;
  while (end >= 0 && zip.readUInt32LE(end) !== ZIP_END) end--;
  assert.ok(end >= 0, 'the zip has no end of central directory');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const names = [];
  for (let i = 0; i < count; i++) {
    assert.equal(zip.readUInt32LE(at), ZIP_ENTRY, `entry ${i} of the zip's directory is damaged`);
    const nameLength = zip.readUInt16LE(at + 28);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    if (!name.endsWith('/')) names.push(name.replace(/^\.\//, ''));
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
  }
  return names.sort();
}

// The listed programs and their games, as packaging/programs.txt has them.
function listedGames() {
  return readFileSync(PROGRAMS_LIST, 'utf8').split('\n').filter((line) => /^[a-z]/.test(line))
    .map((line) => line.split(/\s+/)).map(([program, game]) => ({ program, game }));
}

// The listed programs.
function listedPrograms() {
  return listedGames().map(({ program }) => program);
}

// The listed icon sizes, as packaging/icon_sizes.txt has them.
function listedIconSizes() {
  return readFileSync(ICON_SIZES_LIST, 'utf8').split('\n').filter((line) => /^[0-9]/.test(line))
    .flatMap((line) => line.trim().split(/\s+/)).map(Number);
}

// A field of the program's menu entry.
function desktopField(program, key) {
  const entry = readFileSync(join(PACKAGING, 'desktop', `${program}.desktop`), 'utf8');
  return entry.match(new RegExp(`^${key}=(.*)$`, 'm'))?.[1];
}

// The service worker's list of files ([path, short hash] pairs) and its version.
function workerList() {
  const worker = readFileSync(join(site, WORKER), 'utf8');
  const files = worker.match(/^const FILES = (\[[\s\S]*?\n\]);$/m);
  const version = worker.match(/^const VERSION = '([0-9a-f]+)';$/m);
  assert.ok(files && version, `${WORKER} has no FILES list or no VERSION`);
  return { files: JSON.parse(files[1]), version: version[1] };
}

// The page's data-program-file, or null.
function programFileOf(html) {
  return html.match(/ data-program-file="([^"]*)"/)?.[1] ?? null;
}

assert.ok(build, 'ARCADE_WEB_BUILD must name the web build whose site is checked');
const read = (name) => readFileSync(join(site, name), 'utf8');
const pages = () => readdirSync(site).filter((name) => name.endsWith('.html'));

test('each program page names its pair, which is there and named by its content\'s hash', () => {
  for (const program of listedPrograms()) {
    const named = programFileOf(read(`${program}.html`));
    assert.match(named ?? '', new RegExp(`^${program}-[0-9a-f]{${HASH_LENGTH}}$`), `${program}.html: data-program-file`);
    const js = readFileSync(join(site, `${named}.js`));
    const wasm = readFileSync(join(site, `${named}.wasm`));
    assert.equal(named, `${program}-${shortHash(js, wasm)}`, `${program}: the pair's name is not the hash of its .js and .wasm`);
  }
});

test('no program script or WebAssembly is left that no page names', () => {
  const named = new Set(pages().map((page) => programFileOf(read(page))).filter(Boolean)
    .flatMap((file) => [`${file}.js`, `${file}.wasm`]));
  const programFiles = readdirSync(site).filter((name) => /\.(js|wasm)$/.test(name) && !SHARED_SCRIPTS.includes(name));
  assert.deepEqual(programFiles.sort(), [...named].sort(), 'the site\'s program files and those its pages name');
});

test('the page scripts and style.css are linked with ?v= of their content', () => {
  for (const { file, pages: which } of VERSIONED) {
    const version = shortHash(readFileSync(join(site, file)));
    for (const page of pages()) {
      const html = read(page);
      const links = [...html.matchAll(new RegExp(`(?:src|href)="${file.replace('.', '\\.')}([^"]*)"`, 'g'))].map((m) => m[1]);
      if (which === 'all' || programFileOf(html)) {
        assert.ok(links.length > 0, `${page} does not link ${file}`);
      }
      for (const query of links) {
        assert.equal(query, `?v=${version}`, `${page} links ${file} with "${query}", not the hash of its content`);
      }
    }
  }
});

test('each program page loads the page scripts in their order, and no other script file', () => {
  for (const page of pages()) {
    const html = read(page);
    if (!programFileOf(html)) continue;
    const scripts = [...html.matchAll(/<script src="([^"?]*)/g)].map((m) => m[1]);
    assert.deepEqual(scripts, PAGE_SCRIPTS, `${page}: its script files in order`);
  }
});

test('the zip holds the same files as the site\'s folder', () => {
  const zips = readdirSync(build).filter((name) => name.endsWith('-web.zip'));
  assert.equal(zips.length, 1, `the web build has one zip of the site (has: ${zips.join(', ')})`);
  assert.deepEqual(zipNames(readFileSync(join(build, zips[0]))), filesUnder(site));
});

test('the turret\'s keys on the site leave out the window\'s close button', () => {
  for (const page of ['turret.html', 'turret_r.html', 'index.html']) {
    const html = read(page);
    assert.doesNotMatch(html, /close button/, `${page} speaks of a close button`);
    assert.match(html, /Escape quits/, `${page} lacks the turret's Escape key`);
  }
});

test('each page links its own web app manifest, valid, whose icons are there at their sizes', () => {
  const sizes = listedIconSizes();
  const [first] = listedGames();
  const cases = [{ page: 'index', game: first.game, name: null },
    ...listedGames().map(({ program, game }) => ({ page: program, game, name: desktopField(program, 'Name') }))];
  for (const { page, game, name } of cases) {
    const links = [...read(`${page}.html`).matchAll(/<link rel="manifest" href="([^"]*)">/g)].map((m) => m[1]);
    assert.deepEqual(links, [`${page}.webmanifest`], `${page}.html: its manifest links`);
    const text = read(`${page}.webmanifest`);
    let manifest;
    assert.doesNotThrow(() => { manifest = JSON.parse(text); }, `${page}.webmanifest is not JSON`);
    assert.ok(manifest.name && manifest.short_name, `${page}.webmanifest: name and short_name`);
    if (name) assert.equal(manifest.name, name, `${page}.webmanifest: the menu entry's name`);
    assert.equal(manifest.start_url, `${page}.html`, `${page}.webmanifest: start_url`);
    assert.equal(manifest.id, `${page}.html`, `${page}.webmanifest: id`);
    assert.equal(manifest.scope, './', `${page}.webmanifest: scope`);
    assert.ok(DISPLAYS.includes(manifest.display), `${page}.webmanifest: display "${manifest.display}"`);
    assert.equal(manifest.orientation, ORIENTATION, `${page}.webmanifest: orientation`);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), sizes.map((n) => `${n}x${n}`),
      `${page}.webmanifest: the icons' sizes and the listed ones`);
    for (const icon of manifest.icons) {
      const [size] = icon.sizes.split('x').map(Number);
      assert.equal(icon.src, `icons/${game}-${size}.png`, `${page}.webmanifest: the ${icon.sizes} icon is not ${game}'s`);
      assert.equal(icon.type, 'image/png', `${page}.webmanifest: ${icon.src}'s type`);
      const png = readFileSync(join(site, icon.src));
      assert.equal(png.subarray(0, 8).toString('hex'), PNG_SIGNATURE, `${icon.src} is not a PNG`);
      assert.deepEqual([png.readUInt32BE(PNG_WIDTH_AT), png.readUInt32BE(PNG_HEIGHT_AT)], [size, size],
        `${icon.src}: its size in pixels and the manifest's ${icon.sizes}`);
    }
  }
});

test('each page covers the whole screen, opens on its own from a home screen, with its game\'s opaque icon there', () => {
  const [first] = listedGames();
  for (const { page, game } of [{ page: 'index', game: first.game }, ...listedGames().map(({ program, game }) => ({ page: program, game }))]) {
    const html = read(`${page}.html`);
    for (const meta of HOME_SCREEN_METAS) assert.match(html, meta, `${page}.html lacks ${meta.source}`);
    const links = [...html.matchAll(/<link rel="apple-touch-icon" sizes="([^"]*)" href="([^"]*)">/g)].map((m) => [m[1], m[2]]);
    const href = `icons/${game}-${TOUCH_ICON_SIZE}.png`;
    assert.deepEqual(links, [[`${TOUCH_ICON_SIZE}x${TOUCH_ICON_SIZE}`, href]], `${page}.html: its apple-touch-icon links`);
    const png = readFileSync(join(site, href));
    assert.equal(png.subarray(0, 8).toString('hex'), PNG_SIGNATURE, `${href} is not a PNG`);
    assert.deepEqual([png.readUInt32BE(PNG_WIDTH_AT), png.readUInt32BE(PNG_HEIGHT_AT)], [TOUCH_ICON_SIZE, TOUCH_ICON_SIZE],
      `${href}: its size in pixels`);
    assert.equal(png[PNG_COLOUR_AT], PNG_TRUECOLOUR, `${href} is not opaque truecolour (iOS shows transparency black)`);
  }
});

test('the service worker lists exactly the site\'s other files, each with its hash, and a version of them', () => {
  const { files, version } = workerList();
  assert.deepEqual(files.map(([path]) => path), filesUnder(site).filter((path) => path !== WORKER),
    `${WORKER}'s list and the site's files`);
  for (const [path, hash] of files) {
    assert.equal(hash, shortHash(readFileSync(join(site, path))), `${WORKER}: the hash of ${path}`);
  }
  const listing = files.map(([path, hash]) => `${path} ${hash}\n`).join('');
  assert.equal(version, shortHash(Buffer.from(listing)), `${WORKER}: its version is not the hash of its list`);
  for (const page of pages()) {
    assert.match(read(page), new RegExp(`serviceWorker\\.register\\('${WORKER.replace('.', '\\.')}'\\)`),
      `${page} does not register ${WORKER}`);
  }
});
