// eslint for the page's JavaScript and its tests, run by ./check
// (scripts/check.d/50-web.sh) with eslint at the version that
// tests/hosts/web/package.json pins. The rules are named here one by one:
// the config imports nothing, so that it needs no package beside eslint.

const browser = Object.fromEntries(
  [
    'window',
    'document',
    'navigator',
    'location',
    'history',
    'localStorage',
    'console',
    'fetch',
    'Response',
    'Request',
    'URL',
    'URLSearchParams',
    'Blob',
    'TextEncoder',
    'TextDecoder',
    'CompressionStream',
    'DecompressionStream',
    'TransformStream',
    'WebAssembly',
    'ImageData',
    'AudioContext',
    'ResizeObserver',
    'BroadcastChannel',
    'Worker',
    'HTMLButtonElement',
    'caches',
    'HTMLAnchorElement',
    'MutationObserver',
    'getComputedStyle',
    'Element',
    'Event',
    'KeyboardEvent',
    'performance',
    'matchMedia',
    'addEventListener',
    'setTimeout',
    'clearTimeout',
    'btoa',
    'atob',
    'globalThis',
    'Uint8Array',
    'Uint8ClampedArray',
    'Int32Array',
    'Uint32Array',
  ].map((name) => [name, 'readonly']),
);
const worker = Object.fromEntries(
  ['self', 'caches', 'importScripts', 'postMessage', 'onmessage', 'fetch', 'Request', 'URL', 'console'].map((n) => [
    n,
    'writable',
  ]),
);
const node = Object.fromEntries(
  [
    'require',
    'module',
    'process',
    'console',
    '__dirname',
    'Buffer',
    'setTimeout',
    'clearTimeout',
    'fetch',
    'URL',
    'URLSearchParams',
    'TextEncoder',
    'TextDecoder',
    'CompressionStream',
    'DecompressionStream',
    'Blob',
    'Response',
    'btoa',
    'atob',
    'globalThis',
  ].map((name) => [name, 'readonly']),
);
// What an Emscripten --pre-js or --js-library sees of the program's runtime.
const emscripten = Object.fromEntries(
  [
    'Module',
    'FS',
    'IDBFS',
    'NODEFS',
    'addRunDependency',
    'Asyncify',
    'EXITSTATUS',
    'removeRunDependency',
    'mergeInto',
    'LibraryManager',
    'setTimeout',
    'require',
    'process',
  ].map((name) => [name, 'readonly']),
);

// The runtime's exit status, which exit_status.js sets.
emscripten.EXITSTATUS = 'writable';
// What a library of the browser's build (--js-library) sees: the runtime's
// memory and waits, and the library's own $-named objects by their names.
const library = {
  ...Object.fromEntries(
    [
      'mergeInto',
      'LibraryManager',
      'Module',
      'HEAPU8',
      'HEAP16',
      'HEAP32',
      'HEAPU32',
      'Asyncify',
      'callUserCallback',
      'GifWriter',
      'farrowickBoard',
      'AbortController',
      'crypto',
    ].map((name) => [name, 'readonly']),
  ),
  runtimeKeepaliveCounter: 'writable',
};

const rules = {
  'no-undef': 'error',
  'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
  'no-redeclare': 'error',
  'no-dupe-keys': 'error',
  'no-dupe-args': 'error',
  'no-duplicate-case': 'error',
  'no-unreachable': 'error',
  'no-unsafe-finally': 'error',
  'no-unsafe-negation': 'error',
  'no-self-assign': 'error',
  'no-self-compare': 'error',
  'no-cond-assign': ['error', 'except-parens'],
  'no-constant-condition': ['error', { checkLoops: false }],
  'no-empty': ['error', { allowEmptyCatch: true }],
  'no-fallthrough': 'error',
  'no-func-assign': 'error',
  'no-import-assign': 'error',
  'no-inner-declarations': 'off',
  'no-loss-of-precision': 'error',
  'no-sparse-arrays': 'error',
  'no-use-before-define': ['error', { functions: false, classes: true, variables: false }],
  'use-isnan': 'error',
  'valid-typeof': 'error',
  'getter-return': 'error',
  'require-yield': 'error',
  'no-async-promise-executor': 'error',
  'no-prototype-builtins': 'error',
  'no-shadow-restricted-names': 'error',
  'no-global-assign': 'error',
  eqeqeq: 'error',
  'no-eval': 'error',
  'no-implied-eval': 'error',
  'prefer-const': ['error', { destructuring: 'all' }],
};

export default [
  // node_files.js is an Emscripten library, with the compiler's own macros in it: no JavaScript as it stands.
  { ignores: ['build/**', '**/node_modules/**', 'hosts/web/node_files.js'] },
  // Every file is kept: one of no kind named below has the rules without any
  // globals, and so fails until it is given its kind.
  { files: ['**/*.js', '**/*.mjs', '**/*.cjs'], rules },
  {
    files: ['site/*.js'],
    ignores: ['site/sw.js', 'site/clip_worker.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: browser },
    rules: { ...rules, 'no-var': 'error' },
  },
  {
    files: ['site/sw.js', 'site/clip_worker.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: { ...browser, ...worker, GifWriter: 'readonly', createFarrowickClip: 'readonly' },
    },
    rules: { ...rules, 'no-var': 'error' },
  },
  {
    files: ['site/*.cjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: node },
    rules: { ...rules, 'no-var': 'error' },
  },
  {
    // The browser tests: Node, and the functions that they run in the page.
    files: ['tests/hosts/web/*.cjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: { ...browser, ...node } },
    rules: { ...rules, 'no-var': 'error' },
  },
  {
    files: ['tests/hosts/web/*.mjs', 'tests/board/*.mjs', 'eslint.config.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: node },
    rules: { ...rules, 'no-var': 'error' },
  },
  {
    // Emscripten's own JavaScript, in its older style.
    files: ['hosts/web/records.js', 'hosts/web/exit_status.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: emscripten },
    rules,
  },
  {
    // The page's services to the program, libraries of its build, in today's JavaScript.
    files: ['hosts/web/host_services.js', 'hosts/web/board_services.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...browser, ...library } },
    rules: { ...rules, 'no-var': 'error' },
  },
];
