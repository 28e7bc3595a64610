#!/usr/bin/env bash
# The browser's build: the page's JavaScript kept by eslint and prettier and
# its pure parts unit-tested under Node; then built with emcmake in its own
# folder, the golden runs under Node through its ctest, then the page itself
# in headless Chromium against the native program of the normal build.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
. scripts/web.sh
ensure_packages "${web_packages[@]}" "${web_test_packages[@]}"
ensure_node_tools
check_site_javascript
node --test tests/hosts/web/*_test.mjs tests/hosts/web/serve_test.cjs tests/board/*_test.mjs
build_web
ctest --test-dir "$web_build" --output-on-failure
FARROWICK_WEB_SITE="$PWD/$web_build/site" FARROWICK_NATIVE="$PWD/build/normal/farrowick" \
    NODE_PATH="$PWD/$node_tools/node_modules" \
    node --test tests/hosts/web/browser_test.cjs tests/hosts/web/share_test.cjs tests/hosts/web/page_test.cjs \
        tests/hosts/web/board_test.cjs tests/hosts/web/board_page_test.cjs
