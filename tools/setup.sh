#!/bin/sh
# Installs whatever the games need that this Debian machine lacks; with --tests what their tests
# need too, with --windows what the Windows release needs, with --web what the web build and its
# browser tests need: sh tools/setup.sh [--tests] [--windows] [--web]
# Safe to run again: packages already present are skipped, and apt is only asked when one is missing.
set -eu

# The PNG add-on names libpng and zlib among its own link flags without depending on their
# development packages, so those come too. dpkg-dev gives Debian's hardened build flags.
PACKAGES="cmake g++ make pkg-config liballegro4-dev libloadpng4-dev libpng-dev zlib1g-dev libx11-dev dpkg-dev"
TEST_PACKAGES="xvfb libx11-dev libxtst-dev libgtest-dev libbenchmark-dev desktop-file-utils lintian appstream"

# The Windows release: the mingw-w64 cross compilers, GoogleTest's sources, icotool for the
# icons, NSIS for the installer; Wine, Xvfb, the X tools and unzip to test it all.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
icoutils nsis patch unzip wine wine64 x11-utils xdotool xvfb"

# The web build: Debian's Emscripten with its WebAssembly optimizer and Node.js; the browsers the
# tests drive (installed from web/package-lock.json: playwright-core for headless Chromium,
# puppeteer-core for headless Firefox ESR, webdriver for WebKitGTK's MiniBrowser through
# WebKitWebDriver, on a private Xvfb).
WEB_PACKAGES="emscripten binaryen nodejs chromium firefox-esr webkit2gtk-driver xvfb patch unzip"

want="$PACKAGES"
web=""
for arg in "$@"; do
    case "$arg" in
        --tests) want="$want $TEST_PACKAGES" ;;
        --windows) want="$want $WINDOWS_PACKAGES" ;;
        --web)
            want="$want $WEB_PACKAGES"
            web=yes
            # Debian's nodejs comes without npm, which is a package of its own there; a Node.js
            # package that brings its own npm (as on the CI machines) must keep it.
            command -v npm >/dev/null 2>&1 || want="$want npm"
            ;;
    esac
done

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    echo "installing:$missing"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing </dev/null
fi

# The browser tests' drivers, at the versions web/package-lock.json pins, into web/node_modules,
# installed again only when the lock file changed since; they download no browser.
if [ -n "$web" ]; then
    cd "$(dirname "$0")/../web"
    if ! cmp -s package-lock.json node_modules/.installed-package-lock.json; then
        echo "installing playwright-core, puppeteer-core and webdriver into web/node_modules"
        PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts </dev/null
        cp package-lock.json node_modules/.installed-package-lock.json
    fi
fi
