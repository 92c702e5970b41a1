#!/bin/sh
# Installs what is missing, builds every program and test (plain with Debian's hardening flags, and
# under AddressSanitizer and UndefinedBehaviorSanitizer), and runs every stage: the tests, the
# Debian package and its checks, the screenshots, the Windows release with its tests under Wine,
# and the web site with its tests in Chromium, Firefox ESR and WebKitGTK. Every stage runs even
# when one before it failed, and says how long it took; the command fails at the end, naming the
# stages that failed.
# The real-window tests start their own X server.
set -u
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)
failed=""

# Runs one named stage, noting it when it fails.
stage() {
    name="$1"
    shift
    echo "== $name =="
    started=$(date +%s)
    if ! "$@"; then
        echo "== $name: FAILED =="
        failed="$failed
  - $name"
    fi
    echo "== $name: $(($(date +%s) - started)) s =="
}

build_plain() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCADE_DEBIAN_BUILD_FLAGS=ON &&
        cmake --build build -j"$JOBS"
}
build_sanitized() {
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DARCADE_SANITIZE=ON -DARCADE_WINDOW_TESTS=OFF \
        -DARCADE_BENCHMARKS=OFF && cmake --build build-sanitize -j"$JOBS"
}
run_tests() {
    (cd build && ctest --output-on-failure -LE "wine|web")
}
run_sanitized_tests() {
    (cd build-sanitize && ctest --output-on-failure -L headless)
}
run_windows_tests() {
    (cd build-windows && ctest --output-on-failure)
}
# The Linux build's Wine tests, pointed at the cross build: every Windows program in a window.
run_wine_window_tests() {
    cmake -S . -B build -DARCADE_WINDOWS_BUILD="$PWD/build-windows" &&
        cmake --build build -j"$JOBS" &&
        (cd build && ctest --output-on-failure -L wine)
}
# The web site (built by tools/web.sh into build-web/site), each program's page in Chromium,
# Firefox ESR and WebKitGTK through the Linux build's browser tests pointed at it.
run_web_tests() {
    sh tools/web.sh --icons build/packaging/icons/hicolor &&
        cmake -S . -B build -DARCADE_WEB_BUILD="$PWD/build-web" &&
        cmake --build build -j"$JOBS" &&
        (cd build && ctest --output-on-failure -L web)
}
check_screenshots() {
    shots=$(mktemp -d) || return 1
    build/packaging/arcade_screenshots "$shots" && build/packaging/arcade_check_pictures screenshots "$shots"
    status=$?
    rm -rf "$shots"
    return $status
}

stage "set-up" sh tools/setup.sh --tests
stage "build" build_plain
stage "build under the sanitizers" build_sanitized
stage "headless, real-window and benchmark tests" run_tests
stage "headless tests under AddressSanitizer and UndefinedBehaviorSanitizer" run_sanitized_tests
stage "Debian package and install checks" sh tools/check_package.sh build
stage "screenshots of every program" check_screenshots
stage "Windows release: the cross build, the zip and the installer" sh tools/windows.sh --icons build/packaging/icons/hicolor
stage "Windows headless tests under Wine" run_windows_tests
stage "Windows zip, programs and installer checks under Wine" sh tools/check_windows.sh build-windows
stage "Windows programs in a window under Wine, ten starts each" run_wine_window_tests
stage "web site: every program's page in Chromium, Firefox ESR and WebKitGTK" run_web_tests

if [ -n "$failed" ]; then
    echo "FAILED stages:$failed"
    exit 1
fi
echo "all stages passed"
