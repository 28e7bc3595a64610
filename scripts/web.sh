# The browser's build, in its own build folder made with emcmake. Sourced by
# ./play --web and the check; the caller is in the source folder.
web_build=build/web
web_targets=()

build_web() {
    # em++ runs on Node and needs Debian's own modules (acorn) on its path.
    export NODE_PATH=/usr/share/nodejs
    if [ ! -f "$web_build/CMakeCache.txt" ]; then
        emcmake cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=Release "$@" \
            "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
    fi
    # Its progress in per cent, a line a step, as the build goes.
    cmake --build "$web_build" -j "$(nproc)" "${web_targets[@]}"
}

# The page's checking tools (puppeteer-core, eslint, prettier and what they
# need), at the exact versions of tests/hosts/web/package-lock.json, installed
# by npm ci into the build folder. The lockfile names no registry (its
# .npmrc keeps npm from writing one in): npm fetches from the one the machine
# is set up with, and checks each package against the lockfile's digest.
# Once installed, a copy of the lockfile beside the packages says so.
node_tools=$web_build/npm
ensure_node_tools() {
    local deps="$web_build/npm" lock=tests/hosts/web/package-lock.json
    cmp -s "$lock" "$deps/node_modules/.installed-lock.json" && return 0
    mkdir -p "$deps"
    cp tests/hosts/web/package.json tests/hosts/web/.npmrc "$deps/"
    cp "$lock" "$deps/package-lock.json"
    echo "farrowick: installing the page's checking tools from npm (npm ci, as $lock pins them)" >&2
    (cd "$deps" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
    cp "$lock" "$deps/node_modules/.installed-lock.json"
}

# eslint and prettier over the page's JavaScript, its CSS and its tests, with
# the configuration in the source folder (eslint.config.mjs, .prettierrc.json).
web_javascript=(site hosts/web tests/hosts/web tests/board eslint.config.mjs)
check_site_javascript() {
    "$node_tools/node_modules/.bin/eslint" --config eslint.config.mjs "${web_javascript[@]}"
    "$node_tools/node_modules/.bin/prettier" --check --log-level warn "${web_javascript[@]}"
}
