#!/bin/sh
# Installs whatever the games need that this Debian machine lacks; with --tests what their tests
# need too, with --windows what the Windows release needs: sh tools/setup.sh [--tests] [--windows]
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

want="$PACKAGES"
for arg in "$@"; do
    case "$arg" in
        --tests) want="$want $TEST_PACKAGES" ;;
        --windows) want="$want $WINDOWS_PACKAGES" ;;
    esac
done

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing </dev/null
