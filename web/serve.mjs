// A small static web server for the games' site, on 127.0.0.1 only: it serves the files inside one
// folder, or several folders each at a path of its own (two copies of the site on one origin), with
// their MIME types (application/wasm for WebAssembly), and answers 404 for anything else. Every
// file goes with an ETag and a Last-Modified, which a browser's revalidation is answered by a 304;
// the files whose names carry a hash of their content (the programs', the pages' scripts and
// styles) may be cached for good, every other file (the pages, the web app manifests, the service
// worker) is revalidated each time. Only requests for 127.0.0.1:<port> or localhost:<port> are
// answered (421 for any other Host, so that no other site's page can reach it through a name of its
// own that points here). It can behave as hosts that give pages "pretty" addresses: `redirect`
// sends x.html on to x and index.html to its folder (301) and serves x.html for x; `plain` serves
// x.html for x as well as for x.html.
//   node web/serve.mjs [--pretty redirect|plain] [--at /PATH/] FOLDER [[--at /PATH/] FOLDER...] [PORT]
// serves each FOLDER (at /, or at the --at path before it) until Ctrl+C (port 8000, or the next
// free one; 0 takes any free port); the browser tests import serveSite(), whose options also let
// them answer some requests themselves and put a script in each HTML page.
import { createServer } from 'node:http';
import { constants as fsConstants } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { basename, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const HOST = '127.0.0.1';
// The names the server answers to, each followed by its port.
const HOST_NAMES = [HOST, 'localhost'];
const DEFAULT_PORT = 8000;
// How many ports past the asked one are tried when it is taken.
const PORTS_TO_TRY = 100;
// A program's script or WebAssembly, or a page's script or style, named by its content:
// <name>-<first 12 hex digits of its hash>.js/.wasm/.css.
const HASHED_NAME = /^[a-z0-9_]+-[0-9a-f]{12}\.(js|wasm|css)$/;
// The ways of a host with pretty addresses, and the extension they leave out.
const PRETTY = ['redirect', 'plain'];
const PAGE_EXTENSION = '.html';
const FOLDER_PAGE = 'index.html';
const CACHE_FOR_GOOD = 'public, max-age=31536000, immutable';
const CACHE_REVALIDATE = 'no-cache';
const TEXT = 'text/plain; charset=utf-8';

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.txt': TEXT,
  '.data': 'application/octet-stream',
};

// The path a request names, decoded, or null when it cannot be decoded or holds a NUL.
function pathOf(url) {
  let path;
  try {
    path = decodeURIComponent(url.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  return path.includes('\0') ? null : path;
}

// Whether the real path is the root or lies inside it: a sibling whose name begins with the root's
// (site-old beside site) does not.
function inside(root, file) {
  return file === root || file.startsWith(root + sep);
}

// Opens the file inside root that a decoded path names (index.html for a folder): resolves to
// { handle, stats, file }, or to null when the path leaves root or names no file (also when the
// file vanishes on the way). What is served is read from this one open handle.
async function openFile(root, path) {
  let file = resolve(root, '.' + path);
  for (let depth = 0; depth < 2; depth++) {
    let handle;
    try {
      file = await realpath(file);
      if (!inside(root, file)) {
        return null;
      }
      handle = await open(file, fsConstants.O_RDONLY | fsConstants.O_NOFOLLOW);
      const stats = await handle.stat();
      if (stats.isFile()) {
        return { handle, stats, file };
      }
      await handle.close();
      if (!stats.isDirectory()) {
        return null;
      }
    } catch {
      await handle?.close().catch(() => {});
      return null;
    }
    file = join(file, FOLDER_PAGE);
  }
  return null;
}

// The site a decoded path lies in, the longest mount first: { site, path } with the path inside
// the site's folder (from its '/'), or null.
function siteOf(sites, path) {
  const site = sites.find((s) => path.startsWith(s.at));
  return site ? { site, path: path.slice(site.at.length - 1) } : null;
}

// Where a pretty host sends a page's address (x.html to x, index.html to its folder), or null
// when the path is not a page's.
function prettyAddress(path) {
  if (!path.endsWith(PAGE_EXTENSION)) {
    return null;
  }
  const name = path.split('/').pop();
  return name === FOLDER_PAGE ? path.slice(0, -FOLDER_PAGE.length) : path.slice(0, -PAGE_EXTENSION.length);
}

// Opens what a request's decoded path names in the site, as the pretty host would: the file, or for
// an address without an extension the page it leaves out. Resolves to what openFile gives, or to
// { redirect } with the address a redirecting host sends a page's own address to.
async function openInSite(site, path, pretty) {
  const opened = await openFile(site.root, path);
  if (opened && pretty === 'redirect' && prettyAddress(path) !== null) {
    await opened.handle.close();
    return { redirect: prettyAddress(path) };
  }
  if (opened || !pretty || path.endsWith('/') || path.split('/').pop().includes('.')) {
    return opened;
  }
  return openFile(site.root, path + PAGE_EXTENSION);
}

// Whether the request's Host header names this server: 127.0.0.1 or localhost at its port.
function hostAllowed(request, port) {
  const host = (request.headers.host || '').toLowerCase();
  return HOST_NAMES.some((name) => host === `${name}:${port}`);
}

// The file's validator: its size and time of change, which a new build of it changes.
function etagOf(stats) {
  return `"${stats.size.toString(16)}-${Math.floor(stats.mtimeMs).toString(16)}"`;
}

// Whether the browser's copy is current: its If-None-Match lists the ETag (or is *), or, without
// If-None-Match, the file is not newer than its If-Modified-Since.
function notModified(request, etag, stats) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    return match.split(',').some((tag) => {
      const t = tag.trim();
      return t === '*' || t.replace(/^W\//, '') === etag;
    });
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(stats.mtimeMs / 1000) * 1000 <= since;
}

// Ends the response with a short text answer.
function say(response, status, text, headers = {}) {
  response.writeHead(status, { 'Content-Type': TEXT, ...headers });
  response.end(text + '\n');
}

// Sends the size bytes of the open file and closes it; a file cut short meanwhile (a build writing
// it again) ends the answer as cut, never as complete.
function sendFrom(handle, size, response) {
  let sent = 0;
  const stream = handle.createReadStream({ start: 0, end: size - 1, autoClose: true });
  stream.on('data', (chunk) => { sent += chunk.length; });
  stream.on('error', () => response.destroy());
  stream.on('end', () => {
    if (sent === size) {
      response.end();
    } else {
      response.destroy();
    }
  });
  response.on('close', () => stream.destroy());
  stream.pipe(response, { end: false });
}

// Sends an HTML page with the text put right after its <head> tag, never to be cached.
async function sendWithHead(handle, response, head, headOnly) {
  const html = (await handle.readFile('utf8')).replace(/<head[^>]*>/i, (tag) => tag + head);
  response.writeHead(200, { 'Content-Type': MIME_TYPES['.html'], 'Cache-Control': 'no-store',
    'Content-Length': Buffer.byteLength(html) });
  response.end(headOnly ? undefined : html);
}

// Answers one request: the file with its type and validators, a 304, a pretty host's redirect, or
// a failure (404, 405, 421); or, with the tests' options, their own answer or a page with their
// text in its head.
async function answer(sites, port, request, response, options) {
  response.setHeader('X-Content-Type-Options', 'nosniff');
  if (!hostAllowed(request, port)) {
    say(response, 421, 'this server answers only to 127.0.0.1 and localhost at its port');
    return;
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    say(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    return;
  }
  if (options.answer && options.answer(request, response, pathOf(request.url))) {
    return;
  }
  const path = pathOf(request.url);
  const mount = path === null ? null : siteOf(sites, path);
  if (!mount) {
    const bare = path !== null && sites.find((s) => s.at === path + '/');
    if (bare) {
      say(response, 301, 'moved', { Location: bare.at });
    } else {
      say(response, 404, 'not found');
    }
    return;
  }
  const opened = await openInSite(mount.site, mount.path, options.pretty);
  if (opened?.redirect !== undefined) {
    const query = request.url.includes('?') ? request.url.slice(request.url.indexOf('?')) : '';
    say(response, 301, 'moved', { Location: encodeURI(mount.site.at.slice(0, -1) + opened.redirect) + query });
    return;
  }
  if (!opened) {
    say(response, 404, 'not found');
    return;
  }
  const { handle, stats, file } = opened;
  let streaming = false;
  try {
    const head = options.headHtml ? options.headHtml() : '';
    if (head && extname(file).toLowerCase() === '.html') {
      await sendWithHead(handle, response, head, request.method === 'HEAD');
      return;
    }
    const etag = etagOf(stats);
    const headers = {
      ETag: etag,
      'Last-Modified': new Date(stats.mtimeMs).toUTCString(),
      'Cache-Control': HASHED_NAME.test(basename(file)) ? CACHE_FOR_GOOD : CACHE_REVALIDATE,
    };
    if (notModified(request, etag, stats)) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    response.writeHead(200, {
      ...headers,
      'Content-Type': MIME_TYPES[extname(file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': stats.size,
    });
    if (request.method === 'HEAD' || stats.size === 0) {
      response.end();
      return;
    }
    streaming = true;
    sendFrom(handle, stats.size, response);
  } finally {
    if (!streaming) {
      await handle.close().catch(() => {});
    }
  }
}

// Answers a request, failing only it (500, or a cut connection once the answer has begun) on an
// error of its own.
function answerSafely(sites, port, request, response, options) {
  answer(sites, port, request, response, options).catch(() => {
    if (response.headersSent) {
      response.destroy();
    } else {
      say(response, 500, 'the server failed on this request');
    }
  });
}

// Listens on 127.0.0.1 at the port, or at the next free one of PORTS_TO_TRY when it is taken (a
// port of 0: any free port); resolves to the server.
function listen(server, port, triesLeft) {
  return new Promise((done, fail) => {
    const onError = (error) => {
      server.off('listening', onListening);
      if (error.code === 'EADDRINUSE' && port !== 0 && triesLeft > 1) {
        listen(server, port + 1, triesLeft - 1).then(done, fail);
      } else {
        fail(error);
      }
    };
    const onListening = () => {
      server.off('error', onError);
      done(server);
    };
    server.once('error', onError);
    server.once('listening', onListening);
    server.listen(port, HOST);
  });
}

// Serves the folder on 127.0.0.1 at the port (0: any free port; taken: the next free one); or, for
// an object of paths and folders ({ '/a/': folder, '/b/': other }), each folder at its path (each
// path beginning and ending with '/'). Resolves to { server, port, url } (url: the server's top);
// server.close() stops it. options.pretty is 'redirect' or 'plain' for a host with pretty
// addresses (none: every file at its own name only). For the tests, options.answer(request,
// response, path) may answer a request itself (returning true), and options.headHtml() gives text
// to put right after each HTML page's <head> tag (none when empty).
export async function serveSite(folders, port = 0, options = {}) {
  if (options.pretty !== undefined && !PRETTY.includes(options.pretty)) {
    throw new Error(`no pretty host "${options.pretty}" (one of ${PRETTY.join(', ')})`);
  }
  const mounts = typeof folders === 'string' ? { '/': folders } : folders;
  const sites = [];
  for (const [at, folder] of Object.entries(mounts)) {
    if (!at.startsWith('/') || !at.endsWith('/')) {
      throw new Error(`a site's path begins and ends with '/' (not "${at}")`);
    }
    sites.push({ at, root: await realpath(folder) });
  }
  sites.sort((a, b) => b.at.length - a.at.length);
  let chosen = 0;
  const server = createServer((request, response) => answerSafely(sites, chosen, request, response, options));
  await listen(server, port, PORTS_TO_TRY);
  chosen = server.address().port;
  return { server, port: chosen, url: `http://${HOST}:${chosen}/` };
}

// The command line's sites ({ path: folder }), pretty way and port, or null when it is wrong.
function parseArgs(args) {
  const mounts = {};
  let pretty;
  let at = '/';
  let port = DEFAULT_PORT;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === '--pretty' && PRETTY.includes(args[i + 1])) {
      pretty = args[++i];
    } else if (arg === '--at' && /^\/(.*\/)?$/.test(args[i + 1] || '')) {
      at = args[++i];
    } else if (/^\d+$/.test(arg) && i === args.length - 1 && Object.keys(mounts).length > 0) {
      port = Number(arg);
    } else if (!arg.startsWith('--') && !(at in mounts)) {
      mounts[at] = arg;
    } else {
      return null;
    }
  }
  return Object.keys(mounts).length > 0 ? { mounts, pretty, port } : null;
}

// Run as a program: serves the folders named on the command line until Ctrl+C.
async function main(args) {
  const parsed = parseArgs(args);
  if (!parsed) {
    console.error('usage: node serve.mjs [--pretty redirect|plain] [--at /PATH/] FOLDER [[--at /PATH/] FOLDER...] [PORT]');
    process.exit(2);
  }
  const { url } = await serveSite(parsed.mounts, parsed.port, { pretty: parsed.pretty });
  for (const [at, folder] of Object.entries(parsed.mounts)) {
    console.log(`serving ${folder}: open ${new URL(at.slice(1), url)} in a browser`);
  }
  console.log('(Ctrl+C stops)');
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  });
}
