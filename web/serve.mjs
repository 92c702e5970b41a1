// A small static web server for the games' site, on 127.0.0.1 only: it serves the files inside one
// folder, with their MIME types (application/wasm for WebAssembly), and answers 404 for anything
// else. `node web/serve.mjs FOLDER [PORT]` serves FOLDER until Ctrl+C (port 8000, or the next free
// one; 0 takes any free port); the browser tests import serveSite().
import { createServer } from 'node:http';
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const HOST = '127.0.0.1';
const DEFAULT_PORT = 8000;
// How many ports past the asked one are tried when it is taken.
const PORTS_TO_TRY = 100;

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.data': 'application/octet-stream',
};

// The file inside root that a request's path names (index.html for a folder), or null when the
// path leaves root or names no file.
function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0')) {
    return null;
  }
  let file = resolve(root, '.' + path);
  try {
    if (statSync(file).isDirectory()) {
      file = join(file, 'index.html');
    }
    file = realpathSync(file);
    if (!file.startsWith(root + sep) || !statSync(file).isFile()) {
      return null;
    }
  } catch {
    return null;
  }
  return file;
}

// Answers one request: the file with its type, or 404 (405 for methods other than GET and HEAD).
function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { 'Content-Type': 'text/plain; charset=utf-8', Allow: 'GET, HEAD' });
    response.end('method not allowed\n');
    return;
  }
  const file = fileFor(root, request.url);
  if (!file) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': MIME_TYPES[extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': statSync(file).size,
    'Cache-Control': 'no-cache',
  });
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(file).on('error', () => response.destroy()).pipe(response);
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
// Resolves to { server, port, url }; server.close() stops it.
export async function serveSite(folder, port = 0) {
  const root = realpathSync(folder);
  const server = createServer((request, response) => answer(root, request, response));
  await listen(server, port, PORTS_TO_TRY);
  const chosen = server.address().port;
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
