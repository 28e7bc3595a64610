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

# puppeteer-core at the version tests/hosts/web/package.json pins, installed
# into the build folder from npm, with no lockfile (it would carry the
# registry's addresses).
ensure_puppeteer() {
    local deps="$web_build/npm" wanted installed=""
    wanted=$(node -p 'require("./tests/hosts/web/package.json").dependencies["puppeteer-core"]')
    [ -f "$deps/node_modules/puppeteer-core/package.json" ] &&
        installed=$(node -p "require('./$deps/node_modules/puppeteer-core/package.json').version")
    if [ "$installed" != "$wanted" ]; then
        mkdir -p "$deps"
        cp tests/hosts/web/package.json "$deps/package.json"
        echo "farrowick: installing puppeteer-core $wanted from npm" >&2
        (cd "$deps" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-package-lock --no-audit --no-fund >&2)
    fi
}
