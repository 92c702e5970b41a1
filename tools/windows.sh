#!/bin/sh
# Builds the games for 64-bit Windows on Debian and makes their release in build-windows/:
# arcade-games-<version>-win64.zip and arcade-games-<version>-win64-setup.exe. Installs what is
# missing, builds Allegro 4.4.3.1 for Windows from the checked copy of its source in windows/allegro
# (with the project's patches), draws the icons with a Linux build of the games, then cross-builds
# the eight programs and the headless tests. --icons FOLDER takes the icons from a Linux build's
# packaging/icons/hicolor instead of drawing them again.
#   sh tools/windows.sh [--icons FOLDER]
set -eu
cd "$(dirname "$0")/.."
icons=""
if [ "${1:-}" = "--icons" ] && [ -n "${2:-}" ]; then
    icons=$(realpath "$2")
fi
root=$(pwd)
out="$root/build-windows"
JOBS=$(nproc 2>/dev/null || echo 2)
ALLEGRO_TARBALL=allegro/allegro4.4_4.4.3.1.orig.tar.gz
TOOLCHAIN="$root/windows/mingw-w64-x86_64.cmake"

sh tools/setup.sh --windows

# Allegro for Windows, static, built once for each source and patch: the stamp names both.
allegro="$out/allegro"
stamp=$(cat "$ALLEGRO_TARBALL.sha256" windows/allegro/*.patch | sha256sum | cut -d' ' -f1)
if [ "$(cat "$allegro/install/stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "-- Allegro 4.4.3.1 for Windows"
    (cd allegro && sha256sum --check --quiet "$(basename "$ALLEGRO_TARBALL").sha256")
    rm -rf "$allegro"
    mkdir -p "$allegro/source"
    tar -xzf "$ALLEGRO_TARBALL" -C "$allegro/source" --strip-components=1
    for p in windows/allegro/*.patch; do
        patch -d "$allegro/source" -p1 --quiet <"$p"
    done
    cmake -S "$allegro/source" -B "$allegro/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$allegro/install" -DSHARED=OFF \
        -DWANT_EXAMPLES=OFF -DWANT_TESTS=OFF -DWANT_TOOLS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF \
        -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF -DWANT_LOADPNG=OFF >"$allegro/configure.log"
    cmake --build "$allegro/build" -j"$JOBS" >"$allegro/build.log" 2>&1 || { tail -20 "$allegro/build.log" >&2; exit 1; }
    # An address cut to 32 bits crashes a program whose memory lies above 4 GB: the library must
    # build without a cast between a pointer and an integer of another size.
    if grep -E 'Wpointer-to-int-cast|Wint-to-pointer-cast' "$allegro/build.log" >&2; then
        echo "Allegro casts between pointers and integers of another size (above)" >&2
        exit 1
    fi
    cmake --install "$allegro/build" >"$allegro/install.log"
    echo "$stamp" >"$allegro/install/stamp"
fi

# The icons, drawn by each game's own code in a Linux build, as the Linux install has them.
if [ -z "$icons" ]; then
    echo "-- the icons"
    cmake -S . -B "$out/icons" -DCMAKE_BUILD_TYPE=Release -DARCADE_TESTS=OFF -DARCADE_BENCHMARKS=OFF >/dev/null
    cmake --build "$out/icons" -j"$JOBS" --target arcade_icons
    icons="$out/icons/packaging/icons/hicolor"
fi

# The programs and the headless tests for Windows, the tests run under Wine in the build's own
# Wine prefix; then the zip and the installer.
echo "-- the games for Windows"
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DARCADE_ALLEGRO_ROOT="$allegro/install" -DARCADE_ICON_DIR="$icons" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$out/wine;sh;$root/windows/run_under_wine.sh" >/dev/null
cmake --build "$out" -j"$JOBS"
(cd "$out" && cpack -G "ZIP;NSIS" >cpack.log) || { cat "$out/cpack.log" >&2; exit 1; }
ls -l "$out"/arcade-games-*-win64.zip "$out"/arcade-games-*-win64-setup.exe
