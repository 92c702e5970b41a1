#!/bin/sh
# Retakes the README's pictures: each program runs in its own private X server (no display of yours
# is used), is played a little by synthetic keys and mouse, and its window is saved as PNG.
#   sh tools/screenshots.sh [FOLDER]     (FOLDER defaults to docs/)
set -eu
cd "$(dirname "$0")/.."
folder="${1:-docs}"
mkdir -p "$folder"

sh tools/setup.sh --tests
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target arcade_screenshots arcade_check_pictures
build/packaging/arcade_screenshots "$folder"
build/packaging/arcade_check_pictures screenshots "$folder"
