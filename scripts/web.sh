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

# The page's checking tools (puppeteer-core, eslint, prettier) at the
# versions tests/hosts/web/package.json pins, installed into the build folder
# from npm, with no lockfile (it would carry the registry's addresses).
node_tools=$web_build/npm
ensure_node_tools() {
    local deps="$web_build/npm" missing
    missing=$(cd tests/hosts/web && node -e '
        const fs = require("node:fs");
        const wanted = require("./package.json").dependencies;
        for (const [name, version] of Object.entries(wanted)) {
            let installed = null;
            try { installed = JSON.parse(fs.readFileSync(process.argv[1] + "/node_modules/" + name + "/package.json")).version; }
            catch { /* not installed */ }
            if (installed !== version) console.log(name + "@" + version);
        }' "$OLDPWD/$deps")
    if [ -n "$missing" ]; then
        mkdir -p "$deps"
        cp tests/hosts/web/package.json "$deps/package.json"
        echo "farrowick: installing from npm:" $missing >&2
        (cd "$deps" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-package-lock --no-audit --no-fund >&2)
    fi
}

# eslint and prettier over the page's JavaScript, its CSS and its tests, with
# the configuration in the source folder (eslint.config.mjs, .prettierrc.json).
web_javascript=(site hosts/web tests/hosts/web tests/board eslint.config.mjs)
check_site_javascript() {
    "$node_tools/node_modules/.bin/eslint" --config eslint.config.mjs "${web_javascript[@]}"
    "$node_tools/node_modules/.bin/prettier" --check --log-level warn "${web_javascript[@]}"
}
