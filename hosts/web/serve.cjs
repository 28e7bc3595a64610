// A static web server for the page on 127.0.0.1 at a free port: what
// ./play --web and the browser tests use. Any static server does as well.
//   node hosts/web/serve.cjs FOLDER [PORT]
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.cjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
};

// Serves each folder of roots under its prefix ('/' for the page).
function serve(roots, port = 0) {
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    for (const [prefix, folder] of Object.entries(roots).sort((a, b) => b[0].length - a[0].length)) {
      if (!urlPath.startsWith(prefix)) continue;
      let file = path.join(folder, path.normalize('/' + urlPath.slice(prefix.length)));
      if (!file.startsWith(path.resolve(folder))) break;
      if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
      fs.readFile(file, (error, bytes) => {
        if (error) {
          response.writeHead(404, { 'Content-Type': 'text/plain' });
          response.end('not found\n');
          return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                  'Cache-Control': 'no-cache' });
        response.end(bytes);
      });
      return;
    }
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not found\n');
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const folder = path.resolve(process.argv[2] || '.');
  serve({ '/': folder }, Number(process.argv[3] || 0)).then((server) => {
    console.log(`Farrowick is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
  });
}
