#!/bin/sh
# Builds the games for web browsers on Debian and makes their static site in build-web/site/
# (index.html, a page per program, each program's <program>-<hash>.js and .wasm, the icons and
# pictures, each page's web app manifest and the service worker that keeps the site offline) and
# its zip, build-web/arcade-games-<version>-web.zip, for any static web host.
# Installs what is missing, builds Allegro 4.4.3.1 for WebAssembly from the checked copy of its
# source in allegro/ with the web platform in web/allegro/, draws the icons with a Linux build of
# the games (--icons FOLDER takes them from a Linux build's packaging/icons/hicolor instead), then
# builds the eight programs with Emscripten. --serve then serves the site on 127.0.0.1 (port 8000,
# or the next free one) until Ctrl+C.
#   sh tools/web.sh [--icons FOLDER] [--serve]
set -eu
cd "$(dirname "$0")/.."
icons=""
serve=""
while [ $# -gt 0 ]; do
    case "$1" in
        --icons) [ -n "${2:-}" ] || { echo "web.sh: --icons needs a folder" >&2; exit 2; }
                 icons=$(realpath "$2"); shift 2 ;;
        --serve) serve=yes; shift ;;
        *) echo "usage: sh tools/web.sh [--icons FOLDER] [--serve]" >&2; exit 2 ;;
    esac
done
root=$(pwd)
out="$root/build-web"
JOBS=$(nproc 2>/dev/null || echo 2)
ALLEGRO_TARBALL=allegro/allegro4.4_4.4.3.1.orig.tar.gz
SERVE_PORT=8000

sh tools/setup.sh --web

# Debian's emcc finds its optimizer's JavaScript parser among Debian's Node.js modules, and keeps
# its library cache in a folder of the build when it cannot write Debian's.
export NODE_PATH=/usr/share/nodejs
if [ "$(id -u)" -ne 0 ]; then
    export EM_CACHE="$out/emcache"
fi

# Allegro for the web, static: its portable sources from the checked tarball with the web patch,
# unpacked once for each tarball and patch (the stamp names both), and the web platform of
# web/allegro/, built again whenever it changed.
allegro="$out/allegro"
stamp=$(cat "$ALLEGRO_TARBALL.sha256" web/allegro/*.patch | sha256sum | cut -d' ' -f1)
if [ "$(cat "$allegro/source.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "-- Allegro 4.4.3.1 for the web"
    (cd allegro && sha256sum --check --quiet "$(basename "$ALLEGRO_TARBALL").sha256")
    rm -rf "$allegro"
    mkdir -p "$allegro/source"
    tar -xzf "$ALLEGRO_TARBALL" -C "$allegro/source" --strip-components=1
    for p in web/allegro/*.patch; do
        patch -d "$allegro/source" -p1 --quiet <"$p"
    done
    echo "$stamp" >"$allegro/source.stamp"
fi
emcmake cmake -S web/allegro -B "$allegro/build" -DALLEGRO_SOURCE_DIR="$allegro/source" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$allegro/install" >"$allegro/configure.log"
cmake --build "$allegro/build" -j"$JOBS" >"$allegro/build.log" 2>&1 || { tail -20 "$allegro/build.log" >&2; exit 1; }
cmake --install "$allegro/build" >"$allegro/install.log"

# The icons, drawn by each game's own code in a Linux build, as the Linux install has them.
if [ -z "$icons" ]; then
    echo "-- the icons"
    cmake -S . -B "$out/icons" -DCMAKE_BUILD_TYPE=Release -DARCADE_TESTS=OFF -DARCADE_BENCHMARKS=OFF >/dev/null
    cmake --build "$out/icons" -j"$JOBS" --target arcade_icons
    icons="$out/icons/packaging/icons/hicolor"
fi

# The programs for the web, and the site and its zip.
echo "-- the games for the web"
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DARCADE_ALLEGRO_ROOT="$out/allegro/install" \
    -DARCADE_ICON_DIR="$icons" -DARCADE_TESTS=OFF >/dev/null
cmake --build "$out" -j"$JOBS"

# Every listed program's page must be on the site with the script and wasm it names, the list with
# its manifest and the service worker too, and the zip beside it.
site="$out/site"
programs=$(awk '/^[a-z]/ { print $1 }' packaging/programs.txt)
for program in $programs; do
    [ -s "$site/$program.html" ] || { echo "web.sh: the site lacks $program.html" >&2; exit 1; }
    file=$(sed -n 's/.* data-program-file="\([^"]*\)".*/\1/p' "$site/$program.html")
    [ -n "$file" ] || { echo "web.sh: $program.html names no program file" >&2; exit 1; }
    for part in "$file.js" "$file.wasm"; do
        [ -s "$site/$part" ] || { echo "web.sh: the site lacks $part, which $program.html names" >&2; exit 1; }
    done
done
for file in index.html index.webmanifest service-worker.js; do
    [ -s "$site/$file" ] || { echo "web.sh: the site lacks $file" >&2; exit 1; }
done
ls -l "$out"/arcade-games-*-web.zip
echo "the site, in $site:"
ls "$site"

if [ -n "$serve" ]; then
    exec node web/serve.mjs "$site" "$SERVE_PORT"
fi
