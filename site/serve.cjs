// A static web server for the page on 127.0.0.1 at a free port: what
// ./play --web and the browser tests use. Any static server does as well.
//   node site/serve.cjs FOLDER [PORT]
// It answers GET and HEAD with the files below its folders only (a symlink
// that leads out of them is not followed), gzipped where the browser takes it, with an ETag so that a reload fetches nothing
// that has not changed; any request it cannot make sense of gets a 4xx.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.cjs': 'text/javascript',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.keys': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.csv': 'text/plain; charset=utf-8',
  '.log': 'text/plain; charset=utf-8',
  '.sco': 'text/plain; charset=utf-8',
};
const compressible = new Set([
  '.html',
  '.js',
  '.cjs',
  '.css',
  '.wasm',
  '.json',
  '.webmanifest',
  '.keys',
  '.txt',
  '.csv',
  '.log',
]);
// Files larger than this are not served (nothing of the game's is near it).
const largestFile = 64 * 1024 * 1024;

// The file under folder that urlPath names, or null when it names none:
// the path is decoded once, and may hold no NUL and no step outside.
function fileFor(folder, urlPath) {
  if (urlPath.includes('\0')) return null;
  const root = path.resolve(folder);
  const file = path.resolve(root, '.' + path.posix.normalize('/' + urlPath));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

// What was last read and compressed of each file, by its size and time.
const cache = new Map();
// The file, when it is one and lies inside root once every symlink on its
// way is followed; null otherwise.
function load(root, file, callback) {
  fs.realpath(root, (rootError, realRoot) => {
    if (rootError) return callback(null);
    fs.realpath(file, (fileError, real) => {
      if (fileError || (real !== realRoot && !real.startsWith(realRoot + path.sep))) return callback(null);
      loadInside(real, callback);
    });
  });
}
function loadInside(file, callback) {
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile() || stat.size > largestFile) return callback(null);
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const known = cache.get(file);
    if (known && known.tag === tag) return callback(known);
    fs.readFile(file, (readError, bytes) => {
      if (readError || bytes.length !== stat.size) return callback(null);
      const entry = { tag, bytes, modified: stat.mtime.toUTCString(), gzipped: null };
      if (compressible.has(path.extname(file)) && bytes.length > 256)
        entry.gzipped = zlib.gzipSync(bytes, { level: 9 });
      cache.set(file, entry);
      callback(entry);
    });
  });
}

// Whether an Accept-Encoding header takes gzip: named (or "*") with a
// weight above 0; "gzip;q=0" refuses it.
function takesGzip(header) {
  let gzip = null,
    any = null;
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    let weight = 1;
    for (const param of params) {
      const found = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(param);
      if (found) weight = Number(found[1]);
    }
    if (name.trim() === 'gzip' || name.trim() === 'x-gzip') gzip = weight;
    else if (name.trim() === '*') any = weight;
  }
  return (gzip !== null ? gzip : any !== null ? any : 0) > 0;
}

function refuse(response, status, text) {
  if (response.headersSent) return response.destroy();
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(text) + 1,
  });
  response.end(text + '\n');
}

function answer(request, response, roots) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.setHeader('Allow', 'GET, HEAD');
    return refuse(response, 405, 'only GET and HEAD');
  }
  // Only a path is taken: the absolute form (http://host/...) is refused,
  // as is anything that does not decode.
  if (!request.url.startsWith('/')) return refuse(response, 400, 'bad request target');
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch (e) {
    return refuse(response, 400, 'bad request target');
  }
  const prefix = Object.keys(roots)
    .sort((a, b) => b.length - a.length)
    .find((p) => urlPath.startsWith(p));
  if (prefix === undefined) return refuse(response, 404, 'not found');
  let file = fileFor(roots[prefix], urlPath.slice(prefix.length));
  if (file === null) return refuse(response, 400, 'bad path');
  if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
  load(roots[prefix], file, (entry) => {
    if (!entry) return refuse(response, 404, 'not found');
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: entry.tag,
      'Last-Modified': entry.modified,
      'X-Content-Type-Options': 'nosniff',
      Vary: 'Accept-Encoding',
    };
    const seen = request.headers['if-none-match'];
    if (seen && seen.split(',').some((tag) => tag.trim() === entry.tag || tag.trim() === '*')) {
      response.writeHead(304, headers);
      return response.end();
    }
    let body = entry.bytes;
    if (entry.gzipped && takesGzip(request.headers['accept-encoding'])) {
      body = entry.gzipped;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
}

// Serves each folder of roots under its prefix ('/' for the page).
function serve(roots, port = 0) {
  const server = http.createServer((request, response) => {
    try {
      answer(request, response, roots);
    } catch (e) {
      refuse(response, 400, 'bad request');
    }
  });
  // A request Node's parser refuses still gets its answer, and the server goes on.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.bytesWritten) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve, takesGzip };

const usage =
  'usage: node site/serve.cjs FOLDER [PORT] (./play --web [PORT]): serves FOLDER on 127.0.0.1 at PORT, ' +
  'a number from 0 to 65535; 0, or none, takes a free port';

if (require.main === module) {
  const given = process.argv.slice(2);
  // Asked for: the usage on standard output, and status 0.
  if (given.some((a) => a === '--help' || a === '-h')) {
    console.log(usage);
    process.exit(0);
  }
  const [folderGiven, portGiven, ...rest] = given;
  const port = portGiven === undefined ? 0 : /^\d{1,5}$/.test(portGiven) ? Number(portGiven) : NaN;
  if (folderGiven === undefined || rest.length > 0 || !(port >= 0 && port <= 65535)) {
    if (folderGiven !== undefined && rest.length === 0) {
      console.error(`farrowick: the port must be a number from 0 to 65535, not ${JSON.stringify(portGiven)}`);
    }
    console.error(usage);
    process.exit(2);
  }
  const folder = path.resolve(folderGiven);
  serve({ '/': folder }, port).then(
    (server) => {
      console.log(`Farrowick is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
    },
    (error) => {
      console.error(`farrowick: cannot serve on 127.0.0.1: ${error.message}`);
      process.exit(1);
    },
  );
}
