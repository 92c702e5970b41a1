// A small static web server for the games' site, on 127.0.0.1 only: it serves the files inside one
// folder, with their MIME types (application/wasm for WebAssembly), and answers 404 for anything
// else. Every file goes with an ETag and a Last-Modified, which a browser's revalidation is answered
// by a 304; the programs' files, whose names carry a hash of their content, may be cached for good,
// every other file (the pages, the web app manifests, the service worker) is revalidated each time. Only requests for 127.0.0.1:<port> or localhost:<port>
// are answered (421 for any other Host, so that no other site's page can reach it through a name
// of its own that points here). `node web/serve.mjs FOLDER [PORT]` serves FOLDER until Ctrl+C
// (port 8000, or the next free one; 0 takes any free port); the browser tests import serveSite(),
// whose options let them answer some requests themselves and put a script in each HTML page.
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
// A program's script or WebAssembly, named <program>-<first 12 hex digits of its hash>.js/.wasm.
const HASHED_NAME = /^[a-z0-9_]+-[0-9a-f]{12}\.(js|wasm)$/;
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

// Opens the file inside root that a request's path names (index.html for a folder): resolves to
// { handle, stats, file }, or to null when the path leaves root or names no file (also when the
// file vanishes on the way). What is served is read from this one open handle.
async function openFile(root, urlPath) {
  const path = pathOf(urlPath);
  if (path === null) {
    return null;
  }
  let file = resolve(root, '.' + path);
  for (let depth = 0; depth < 2; depth++) {
    let handle;
    try {
      file = await realpath(file);
      if (file !== root && !file.startsWith(root + sep)) {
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
    file = join(file, 'index.html');
  }
  return null;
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

// Answers one request: the file with its type and validators, a 304, or a failure (404, 405, 421);
// or, with the tests' options, their own answer or a page with their text in its head.
async function answer(root, port, request, response, options) {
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
  const opened = await openFile(root, request.url);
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
function answerSafely(root, port, request, response, options) {
  answer(root, port, request, response, options).catch(() => {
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

// Serves the folder on 127.0.0.1 at the port (0: any free port; taken: the next free one).
// Resolves to { server, port, url }; server.close() stops it. For the tests, options.answer(request,
// response, path) may answer a request itself (returning true), and options.headHtml() gives text
// to put right after each HTML page's <head> tag (none when empty).
export async function serveSite(folder, port = 0, options = {}) {
  const root = await realpath(folder);
  let chosen = 0;
  const server = createServer((request, response) => answerSafely(root, chosen, request, response, options));
  await listen(server, port, PORTS_TO_TRY);
  chosen = server.address().port;
  return { server, port: chosen, url: `http://${HOST}:${chosen}/` };
}

// Run as a program: serves the folder named on the command line until Ctrl+C.
async function main(args) {
  if (args.length < 1 || args.length > 2 || !/^\d*$/.test(args[1] || '')) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { url } = await serveSite(args[0], args[1] === undefined ? DEFAULT_PORT : Number(args[1]));
  console.log(`serving ${args[0]}: open ${url} in a browser (Ctrl+C stops)`);
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  });
}
