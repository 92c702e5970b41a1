// The built web site as a host gets it: each program's page names a script and WebAssembly pair
// that is there and named by the hash of its content, no program files are left that no page
// names, the page script and style are linked with the hash of their content, the zip holds the
// same files as the site's folder, and the pages' words fit a page.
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
const PROGRAMS_LIST = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'packaging', 'programs.txt');
// The shared files every page links with ?v=<hash>, and which pages must link each.
const VERSIONED = [
  { file: 'style.css', pages: 'all' },
  { file: 'page.js', pages: 'programs' },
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

// The listed programs, as packaging/programs.txt has them.
function listedPrograms() {
  return readFileSync(PROGRAMS_LIST, 'utf8').split('\n').filter((line) => /^[a-z]/.test(line))
    .map((line) => line.split(/\s+/)[0]);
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
  const programFiles = readdirSync(site).filter((name) => /\.(js|wasm)$/.test(name) && name !== 'page.js');
  assert.deepEqual(programFiles.sort(), [...named].sort(), 'the site\'s program files and those its pages name');
});

test('page.js and style.css are linked with ?v= of their content', () => {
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
