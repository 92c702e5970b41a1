// The site's web server (web/serve.mjs) on a folder of its own: its answers to a table of requests
// (types, validators, caching, 304, 404, 421, a sibling folder whose name begins with the site's),
// the same server as hosts with pretty addresses (redirected or plain) and with two sites at paths
// of their own, and a file deleted and written again while requests for it run, which may fail
// those requests but never the server.
//   node --test web/tests/serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { serveSite } from '../serve.mjs';

// The longest one request may take before the test says it got no answer.
const ANSWER_MS = 5000;
const HASHED_WASM = 'turret-0123456789ab.wasm';
const HASHED_JS = 'turret-0123456789ab.js';
const HASHED_CSS = 'style-0123456789ab.css';
const CACHE_FOR_GOOD = 'public, max-age=31536000, immutable';
// The file the churn test deletes and writes again, its size (large enough that answers are read
// in several pieces), how long the churn goes on and how many requests run at once.
const CHURN_FILE = 'churn.js';
const CHURN_BYTES = 192 * 1024;
const CHURN_MS = 3000;
const CHURN_CLIENTS = 8;
const CHURN_WORKER = `
  const { unlinkSync, writeFileSync } = require('node:fs');
  const { workerData: { path, bytes, ms } } = require('node:worker_threads');
  const content = Buffer.alloc(bytes, 'x');
  for (const end = Date.now() + ms; Date.now() < end;) {
    try { unlinkSync(path); } catch {}
    writeFileSync(path, content.subarray(0, bytes / 2));
    writeFileSync(path, content);
  }`;

let outside;
let root;
let site;
// The servers of the cases: the folder at / as is ('plain', also `site`); as a host that redirects
// pages to their pretty addresses, with the sibling folder as a second site ('redirect', at /a/,
// and at /b/ and /a/old/); and as a host that serves pages at pretty addresses without a redirect ('pretty').
const servers = {};

before(async () => {
  outside = mkdtempSync(join(tmpdir(), 'serve-test-'));
  root = join(outside, 'site');
  mkdirSync(join(root, 'pictures'), { recursive: true });
  writeFileSync(join(outside, 'secret.txt'), 'outside the site\n');
  writeFileSync(join(root, 'index.html'), '<!DOCTYPE html><title>list</title>\n');
  writeFileSync(join(root, 'page.js'), 'var page;\n');
  writeFileSync(join(root, 'service-worker.js'), 'self;\n');
  writeFileSync(join(root, 'turret.webmanifest'), '{}\n');
  writeFileSync(join(root, HASHED_JS), 'var Module;\n');
  writeFileSync(join(root, HASHED_WASM), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(root, 'pictures', 'turret.png'), 'not really a picture');
  writeFileSync(join(root, HASHED_CSS), 'body {}\n');
  writeFileSync(join(root, 'turret.html'), '<!DOCTYPE html><title>turret</title>\n');
  writeFileSync(join(root, 'which.txt'), 'site\n');
  symlinkSync(join(outside, 'secret.txt'), join(root, 'secret.txt'));
  // A sibling folder whose name begins with the site's.
  mkdirSync(join(outside, 'site-old'));
  writeFileSync(join(outside, 'site-old', 'which.txt'), 'site-old\n');
  site = servers.plain = await serveSite(root);
  servers.redirect = await serveSite({ '/a/': root, '/b/': join(outside, 'site-old'), '/a/old/': join(outside, 'site-old') },
    0, { pretty: 'redirect' });
  servers.pretty = await serveSite(root, 0, { pretty: 'plain' });
});

after(() => {
  for (const served of Object.values(servers)) {
    served.server.close();
    served.server.closeAllConnections();
  }
  rmSync(outside, { recursive: true, force: true });
});

// Sends one request for the raw path (sent as it is, dots and all); resolves to its status,
// headers and body, or rejects when the answer is cut or does not come in ANSWER_MS.
function fetchRaw(path, { method = 'GET', headers = {}, server = site } = {}) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port: server.port, path, method, agent: false,
      headers: { Host: `127.0.0.1:${server.port}`, ...headers } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('aborted', () => fail(new Error(`the answer for ${path} was cut`)));
      response.on('error', fail);
      response.on('end', () => done({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    });
    req.setTimeout(ANSWER_MS, () => req.destroy(new Error(`no answer for ${path} in ${ANSWER_MS} ms`)));
    req.on('error', fail);
    req.end();
  });
}

// Each case: a request (to the server named by `host`, 'plain' when none: path, and headers, which
// may be made from the answer to a first plain request for the same path), and what its answer
// must have (a redirect's Location, a body's text). Every answer must carry nosniff.
const CASES = [
  { name: 'a hashed program wasm is typed and cached for good', path: `/${HASHED_WASM}`,
    status: 200, type: 'application/wasm', cache: CACHE_FOR_GOOD, validators: true },
  { name: 'a hashed program script is cached for good', path: `/${HASHED_JS}`,
    status: 200, type: 'text/javascript; charset=utf-8', cache: CACHE_FOR_GOOD, validators: true },
  { name: 'an unhashed script is revalidated', path: '/page.js',
    status: 200, type: 'text/javascript; charset=utf-8', cache: 'no-cache', validators: true },
  { name: 'the service worker is revalidated', path: '/service-worker.js',
    status: 200, type: 'text/javascript; charset=utf-8', cache: 'no-cache', validators: true },
  { name: 'a web app manifest is typed and revalidated', path: '/turret.webmanifest',
    status: 200, type: 'application/manifest+json', cache: 'no-cache', validators: true },
  { name: 'the folder gives its index, revalidated', path: '/',
    status: 200, type: 'text/html; charset=utf-8', cache: 'no-cache', validators: true },
  { name: 'a HEAD has the headers without the body', path: `/${HASHED_WASM}`, method: 'HEAD',
    status: 200, cache: CACHE_FOR_GOOD, validators: true, empty: true },
  { name: 'a matching If-None-Match gives 304', path: '/page.js',
    headers: (first) => ({ 'If-None-Match': first.headers.etag }),
    status: 304, cache: 'no-cache', validators: true, empty: true },
  { name: 'a matching If-None-Match among others gives 304', path: `/${HASHED_WASM}`,
    headers: (first) => ({ 'If-None-Match': `"other", W/${first.headers.etag}` }),
    status: 304, cache: CACHE_FOR_GOOD, validators: true, empty: true },
  { name: 'another If-None-Match gives the file', path: '/page.js',
    headers: () => ({ 'If-None-Match': '"other"' }), status: 200, validators: true },
  { name: 'If-Modified-Since at the file\'s time gives 304', path: '/pictures/turret.png',
    headers: (first) => ({ 'If-Modified-Since': first.headers['last-modified'] }),
    status: 304, validators: true, empty: true },
  { name: 'If-None-Match wins over If-Modified-Since', path: '/page.js',
    headers: (first) => ({ 'If-None-Match': '"other"', 'If-Modified-Since': first.headers['last-modified'] }),
    status: 200, validators: true },
  { name: 'a missing file is 404', path: '/missing.js', status: 404 },
  { name: 'a path out of the folder is 404', path: '/../secret.txt', status: 404 },
  { name: 'an escaped path out of the folder is 404', path: '/%2e%2e/secret.txt', status: 404 },
  { name: 'a link out of the folder is 404', path: '/secret.txt', status: 404 },
  { name: 'a sibling folder whose name begins with the site\'s is 404', path: '/../site-old/which.txt', status: 404 },
  { name: 'a hashed page style is cached for good', path: `/${HASHED_CSS}`,
    status: 200, type: 'text/css; charset=utf-8', cache: CACHE_FOR_GOOD, validators: true },
  { name: 'a page is not found at a pretty address of a plain host', path: '/turret', status: 404 },
  { name: 'a redirecting host sends a page to its pretty address', host: 'redirect', path: '/a/turret.html',
    status: 301, location: '/a/turret' },
  { name: 'a redirecting host keeps the query', host: 'redirect', path: '/a/turret.html?x=1',
    status: 301, location: '/a/turret?x=1' },
  { name: 'a redirecting host sends index.html to its folder', host: 'redirect', path: '/a/index.html',
    status: 301, location: '/a/' },
  { name: 'a redirecting host serves the page at its pretty address', host: 'redirect', path: '/a/turret',
    status: 200, type: 'text/html; charset=utf-8', cache: 'no-cache', body: '<!DOCTYPE html><title>turret</title>\n' },
  { name: 'a redirecting host serves a script as it is', host: 'redirect', path: '/a/page.js', status: 200 },
  { name: 'a site\'s path without its slash is sent to it', host: 'redirect', path: '/a', status: 301, location: '/a/' },
  { name: 'two sites on one server: the first', host: 'redirect', path: '/a/which.txt', status: 200, body: 'site\n' },
  { name: 'two sites on one server: the second', host: 'redirect', path: '/b/which.txt', status: 200, body: 'site-old\n' },
  { name: 'a site under another\'s path is its own', host: 'redirect', path: '/a/old/which.txt', status: 200, body: 'site-old\n' },
  { name: 'a path of no site is 404', host: 'redirect', path: '/which.txt', status: 404 },
  { name: 'a path out of one site into the other is 404', host: 'redirect', path: '/a/../site-old/which.txt', status: 404 },
  { name: 'a plain pretty host serves the page at its pretty address', host: 'pretty', path: '/turret',
    status: 200, type: 'text/html; charset=utf-8', body: '<!DOCTYPE html><title>turret</title>\n' },
  { name: 'a plain pretty host serves the page at its own address too', host: 'pretty', path: '/turret.html',
    status: 200, type: 'text/html; charset=utf-8', body: '<!DOCTYPE html><title>turret</title>\n' },
  { name: 'a plain pretty host serves index.html without a redirect', host: 'pretty', path: '/index.html', status: 200 },
  { name: 'a plain pretty host adds .html to no file\'s address', host: 'pretty', path: '/pictures/turret', status: 404 },
  { name: 'a foreign Host is 421', path: '/page.js', headers: () => ({ Host: 'attacker.example' }),
    status: 421 },
  { name: 'a foreign Host at the port is 421', path: '/page.js',
    headers: () => ({ Host: `attacker.example:${site.port}` }), status: 421 },
  { name: 'the right name at another port is 421', path: '/page.js',
    headers: () => ({ Host: `127.0.0.1:${site.port + 1}` }), status: 421 },
  { name: 'localhost at the port is served', path: '/page.js',
    headers: () => ({ Host: `localhost:${site.port}` }), status: 200, cache: 'no-cache' },
];

for (const c of CASES) {
  test(c.name, async () => {
    const server = servers[c.host ?? 'plain'];
    const first = c.headers ? await fetchRaw(c.path, { server }) : null;
    const got = await fetchRaw(c.path, { method: c.method, headers: c.headers ? c.headers(first) : {}, server });
    const what = `${c.method || 'GET'} ${c.path} (${c.host ?? 'plain'} host)`;
    assert.equal(got.status, c.status, `${what}: status`);
    assert.equal(got.headers['x-content-type-options'], 'nosniff', `${what}: nosniff`);
    if (c.type) assert.equal(got.headers['content-type'], c.type, `${what}: type`);
    if (c.cache) assert.equal(got.headers['cache-control'], c.cache, `${what}: Cache-Control`);
    if (c.validators) {
      assert.match(got.headers.etag || '', /^"[^"]+"$/, `${what}: ETag`);
      assert.ok(!Number.isNaN(Date.parse(got.headers['last-modified'])), `${what}: Last-Modified`);
    }
    if (c.empty) assert.equal(got.body.length, 0, `${what}: body`);
    if (c.location !== undefined) assert.equal(got.headers.location, c.location, `${what}: Location`);
    if (c.body !== undefined) assert.equal(got.body.toString(), c.body, `${what}: body`);
    if (c.status === 200 && !c.empty) {
      assert.equal(got.body.length, Number(got.headers['content-length']), `${what}: body length`);
    }
  });
}

test('a file deleted and written again while it is requested never stops the server', async () => {
  const path = join(root, CHURN_FILE);
  writeFileSync(path, Buffer.alloc(CHURN_BYTES, 'x'));
  const seen = { 200: 0, 404: 0, cut: 0 };
  let churning = true;
  // Deletes the file and writes it again, half and then whole, in a thread of its own (so that it
  // runs while the server is between any two of its steps), until the time is up.
  const churn = new Promise((done, fail) => {
    const worker = new Worker(CHURN_WORKER, { eval: true, workerData: { path, bytes: CHURN_BYTES, ms: CHURN_MS } });
    worker.on('error', fail);
    worker.on('exit', () => { churning = false; done(); });
  });
  // Requests the file again and again while the churn goes on; each answer is the whole file, a
  // 404, or cut.
  const client = async () => {
    while (churning) {
      let got;
      try {
        got = await fetchRaw(`/${CHURN_FILE}`);
      } catch (error) {
        assert.match(error.message, /cut|ECONNRESET|socket hang up/, 'a request failed otherwise than cut');
        seen.cut++;
        continue;
      }
      assert.ok(got.status === 200 || got.status === 404, `the answer during the churn was ${got.status}`);
      if (got.status === 200) {
        assert.equal(got.body.length, Number(got.headers['content-length']), 'a 200 came short of its length');
      }
      seen[got.status]++;
    }
  };
  await Promise.all([churn, ...Array.from({ length: CHURN_CLIENTS }, client)]);
  console.log(`during the churn: ${JSON.stringify(seen)}`);
  assert.ok(seen[200] > 0, `no request was served during the churn (${JSON.stringify(seen)})`);
  const still = await fetchRaw('/page.js');
  assert.equal(still.status, 200, 'the server no longer answers after the churn');
});
