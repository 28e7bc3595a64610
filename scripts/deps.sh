# Installs the Debian packages that are missing. Sourced by ./play and ./check.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "farrowick: these Debian packages are missing and apt-get is not available: ${missing[*]}" >&2
        echo "farrowick: install them with your system's package manager, then run this again." >&2
        exit 1
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "farrowick: installing ${missing[*]} needs root, and sudo is not available." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "farrowick: installing ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2
}

build_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev nlohmann-json3-dev libxxhash-dev libmicrohttpd-dev libsqlite3-dev libpq-dev libicu-dev libssl-dev libseccomp-dev libcurl4-openssl-dev)
test_packages=(postgresql bubblewrap wrk libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev clang-tidy xvfb xauth dpkg-dev file time gzip lintian desktop-file-utils systemd)
# The browser's build and its tests: Emscripten and Node (npm brings the
# site's GIF encoder and the tests' puppeteer-core), and the system's
# Chromium (puppeteer-core drives it; no browser is downloaded). npm comes
# with some builds of Node: Debian's npm only where no npm command is there.
# brotli makes the site's compressed copies beside gzip's.
web_packages=(emscripten nodejs brotli)
web_test_packages=(chromium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
