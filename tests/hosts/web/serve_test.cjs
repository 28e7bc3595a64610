// The page's static server on its own: it stays inside its folder, however
// a symlink leads, honours a refused gzip, and says how it is started.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { serve, takesGzip } = require('../../../site/serve.cjs');

const serverScript = path.join(__dirname, '../../../site/serve.cjs');

async function served(setUp, requests) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farrowick-serve-'));
  try {
    setUp(dir);
    const server = await serve({ '/': path.join(dir, 'site') });
    try {
      const base = `http://127.0.0.1:${server.address().port}/`;
      return await requests(base);
    } finally {
      server.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the server sends nothing from outside its folder, however a symlink leads', async () => {
  await served(
    (dir) => {
      fs.mkdirSync(path.join(dir, 'site/inner'), { recursive: true });
      fs.writeFileSync(path.join(dir, 'secret.txt'), "not the site's");
      fs.writeFileSync(path.join(dir, 'site/page.txt'), "the site's");
      fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(dir, 'site/out.txt'));
      fs.symlinkSync(dir, path.join(dir, 'site/up'));
      fs.symlinkSync(path.join(dir, 'site/page.txt'), path.join(dir, 'site/inner/within.txt'));
    },
    async (base) => {
      for (const [address, status] of [
        ['out.txt', 404],
        ['up/secret.txt', 404],
        ['page.txt', 200],
        ['inner/within.txt', 200],
      ]) {
        assert.equal((await fetch(base + address)).status, status, address);
      }
    },
  );
});

test('gzip goes only where the browser takes it', async () => {
  const cases = [
    ['gzip', true],
    ['gzip, deflate, br', true],
    ['deflate, gzip;q=0.5', true],
    ['GZIP', true],
    ['*', true],
    ['gzip;q=0', false],
    ['gzip; q=0.0, deflate', false],
    ['*;q=0', false],
    ['gzip;q=0, *', false],
    ['identity', false],
    ['', false],
  ];
  for (const [header, gzip] of cases) assert.equal(takesGzip(header), gzip, header);
  await served(
    (dir) => {
      fs.mkdirSync(path.join(dir, 'site'));
      fs.writeFileSync(path.join(dir, 'site/page.js'), '// the page\n'.repeat(100));
    },
    async (base) => {
      const refused = await fetch(base + 'page.js', { headers: { 'Accept-Encoding': 'gzip;q=0' } });
      assert.equal(refused.headers.get('content-encoding'), null);
      assert.equal((await refused.text()).length, 1200);
    },
  );
});

test('--help says how the server is started, with status 0; a port that is none or more words, with status 2', () => {
  const run = (args) => spawnSync(process.execPath, [serverScript, ...args], { encoding: 'utf8', timeout: 10000 });
  for (const args of [['--help'], ['-h'], ['site', '--help'], ['site', '80', '--help']]) {
    const asked = run(args);
    assert.equal(asked.status, 0, JSON.stringify(args) + ': ' + asked.stderr);
    assert.match(asked.stdout, /^usage: node site\/serve\.cjs FOLDER \[PORT\]/, JSON.stringify(args));
    assert.equal(asked.stderr, '', JSON.stringify(args));
  }
  for (const args of [['site', 'abc'], ['site', '65536'], ['site', '-1'], ['site', '80', 'x'], []]) {
    const refused = run(args);
    assert.equal(refused.status, 2, JSON.stringify(args) + ': ' + refused.stderr);
    assert.match(
      refused.stderr,
      /^(farrowick: the port must be a number from 0 to 65535, not "[^"]*"\n)?usage: /,
      JSON.stringify(args),
    );
    assert.equal(refused.stdout, '', JSON.stringify(args));
    assert.doesNotMatch(refused.stderr, /NaN|options\.port/);
  }
});
