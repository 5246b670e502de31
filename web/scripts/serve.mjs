// Serves the built playground (web/dist) on the loopback address with the headers that make the
// page cross-origin isolated (Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy), which
// the browser requires before a page and its workers may share memory.
//
//   node scripts/serve.mjs [--port N] [--root DIR]     (port 8080 unless given; 0 picks one)
//
// Prints "serving http://127.0.0.1:PORT/" once it listens. Stops on Ctrl-C or SIGTERM.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const root = path.resolve(option('--root', path.join(here, '..', 'dist')));
const port = Number(option('--port', '8080'));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

const ISOLATION = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

function send(response, status, headers, body) {
  response.writeHead(status, { ...ISOLATION, 'Cache-Control': 'no-cache', ...headers });
  response.end(body);
}

// The file under root that a request path names, or null when it lies outside root.
function resolve(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  const file = path.join(root, path.normalize(decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return decoded.endsWith('/') ? path.join(file, 'index.html') : file;
}

const server = http.createServer((request, response) => {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    send(response, 405, { Allow: 'GET, HEAD' }, 'method not allowed\n');
    return;
  }
  const file = resolve(request.url);
  if (file === null) {
    send(response, 400, { 'Content-Type': 'text/plain' }, 'bad path\n');
    return;
  }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) {
      send(response, 404, { 'Content-Type': 'text/plain' }, 'not found\n');
      return;
    }
    const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, {
      ...ISOLATION,
      'Cache-Control': 'no-cache',
      'Content-Type': type,
      'Content-Length': stat.size,
    });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
});

server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/ from ${root}`);
});

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => server.close(() => process.exit(0)));
}
