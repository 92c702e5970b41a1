#!/bin/sh
# Makes the Debian package from a build folder and checks it: its files, menu entries, icons,
# manual pages, AppStream metainfo and dependencies, lintian's verdict (the hardening of the
# programs included), and the programs of a DESTDIR staging install started with no display. With
# --install it also installs the package with apt-get, looks for the programs on the path, and
# removes it again (this changes the machine: as root only).
#   sh tools/check_package.sh [BUILD_FOLDER] [--install]
set -eu
cd "$(dirname "$0")/.."
build=build
install_too=no
for arg in "$@"; do
    case "$arg" in
        --install) install_too=yes ;;
        *) build="$arg" ;;
    esac
done

PROGRAMS=$(awk '/^[a-z]/ { print $1 }' packaging/programs.txt)
ICONS=$(awk '/^[a-z]/ && !seen[$2]++ { print $2 }' packaging/programs.txt)
ICON_SIZES=$(awk '/^[0-9]/' packaging/icon_sizes.txt)
PACKAGE=arcade-games
METAINFO_PREFIX=org.example.arcade_games
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Notes one failed check and goes on with the others.
fail() {
    echo "package check FAILED: $*" >&2
    failures=$((failures + 1))
}

echo "-- making the package"
rm -f "$build"/${PACKAGE}_*.deb
if ! (cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "package check FAILED: cpack could not make the package" >&2
    exit 1
fi
deb=$(ls "$build"/${PACKAGE}_*.deb)
echo "package: $deb, $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'liballegro4' || fail "Depends does not name the Allegro 4 library"
dpkg-deb -f "$deb" Homepage | grep -q '^https\{0,1\}://' || fail "the package names no homepage"

echo "-- the package's files"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
expect_file() {
    grep -qx "$1" "$work/files" || fail "the package lacks $1"
}
for p in $PROGRAMS; do
    expect_file "/usr/games/$p"
    expect_file "/usr/share/applications/$p.desktop"
    expect_file "/usr/share/man/man6/$p.6.gz"
done
for i in $ICONS; do
    for s in $ICON_SIZES; do
        expect_file "/usr/share/icons/hicolor/${s}x$s/apps/$i.png"
    done
done
for i in $ICONS; do
    expect_file "/usr/share/metainfo/$METAINFO_PREFIX.$i.metainfo.xml"
done
expect_file "/usr/share/doc/$PACKAGE/copyright"

dpkg-deb -x "$deb" "$work/root"
echo "-- menu entries"
for p in $PROGRAMS; do
    entry="$work/root/usr/share/applications/$p.desktop"
    [ -f "$entry" ] || continue
    desktop-file-validate "$entry" || fail "$p.desktop does not validate"
    grep -qx "Exec=$p" "$entry" || fail "$p.desktop does not start $p"
    grep -qx "Terminal=false" "$entry" || fail "$p.desktop does not say Terminal=false"
    grep -qx "Categories=Game;ArcadeGame;" "$entry" || fail "$p.desktop is not in Game;ArcadeGame;"
    grep -q "^Comment=." "$entry" || fail "$p.desktop has no comment"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "$p.desktop names an icon ($icon) the package lacks"
done

echo "-- icons"
"$build"/packaging/arcade_check_pictures icons "$work/root/usr/share/icons/hicolor" ||
    fail "an icon is missing, of the wrong size, or blank"

echo "-- manual pages"
for p in $PROGRAMS; do
    page="$work/root/usr/share/man/man6/$p.6.gz"
    [ -f "$page" ] || continue
    gzip -dc "$page" >"$work/page"
    grep -q "^$p \\\\- " "$work/page" || fail "$p(6) has no NAME line for $p"
    grep -q "^\.SH KEYS" "$work/page" || fail "$p(6) does not give the keys"
    grep -q "Escape" "$work/page" || fail "$p(6) does not say how to leave"
done

echo "-- AppStream metainfo"
metainfo="$work/root/usr/share/metainfo"
version=$(dpkg-deb -f "$deb" Version)
appstreamcli --version
# Runs an appstreamcli check (validate or validate-tree), failing on any remark, a pedantic one too.
appstream_clean() {
    status=0
    said=$(appstreamcli "$@" --no-net --strict --pedantic 2>&1) || status=$?
    echo "$said"
    [ "$status" -eq 0 ] && ! echo "$said" | grep -q '^[[:space:]]*[EWIP]: '
}
for file in "$metainfo"/*.metainfo.xml; do
    name=$(basename "$file")
    echo "$name:"
    appstream_clean validate "$file" || fail "$name has an error, a warning, a note or a hint from appstreamcli"
    grep -q "<release version=\"$version\"" "$file" || fail "$name does not name the release $version"
    grep -q '<url type="homepage">https\{0,1\}://' "$file" || fail "$name has no homepage"
    grep -q '<developer[ _>]' "$file" || fail "$name does not name its developer"
done
echo "the package's tree, metainfo with menu entries:"
appstream_clean validate-tree "$work/root" || fail "the metainfo and the menu entries do not validate together"
for p in $PROGRAMS; do
    owners=$(grep -l "<launchable type=\"desktop-id\">$p.desktop</launchable>" "$metainfo"/*.metainfo.xml || true)
    [ "$(echo "$owners" | grep -c .)" -eq 1 ] || { fail "$p.desktop is not the launchable of exactly one component"; continue; }
    grep -q "<binary>$p</binary>" "$owners" || fail "$(basename "$owners") does not provide the program $p"
    grep -q "/$p.png</image>" "$owners" || fail "$(basename "$owners") has no screenshot of $p"
done

echo "-- lintian"
status=0
lintian --allow-root --fail-on error --display-info --pedantic "$deb" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian reports an error"
if grep -q "appstream-metadata-" "$work/lintian"; then
    fail "lintian finds fault with the AppStream metainfo"
fi
if grep -q "hardening-no-" "$work/lintian"; then
    fail "lintian finds a program built without Debian's hardening flags (PIE, relro, bindnow, fortify)"
fi

echo "-- a DESTDIR staging install, each program started there with no display"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install into a DESTDIR failed"; }
for p in $PROGRAMS; do
    program="$work/stage/usr/local/games/$p"
    [ -x "$program" ] || { fail "the staging install lacks /usr/local/games/$p"; continue; }
    [ -f "$work/stage/usr/local/share/applications/$p.desktop" ] || fail "the staging install lacks $p.desktop"
    [ -f "$work/stage/usr/local/share/man/man6/$p.6.gz" ] || fail "the staging install lacks $p.6.gz"
    status=0
    env -u DISPLAY "$program" </dev/null >"$work/out" 2>"$work/err" || status=$?
    line=$(cat "$work/err")
    echo "$p, status $status: $line"
    [ "$status" -eq 1 ] || fail "$p with no display ended with status $status, not 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$p with no display did not write exactly one line"
    case "$line" in
        "$p: "*"no display"*) ;;
        *) fail "$p with no display did not name itself and the missing display" ;;
    esac
done

if [ "$install_too" = yes ]; then
    echo "-- apt-get install and remove"
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" </dev/null ||
        fail "apt-get install of the package failed"
    for p in $PROGRAMS; do
        found=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$p" || true)
        [ "$found" = "/usr/games/$p" ] || fail "$p is not on the path after installing (found: $found)"
        [ -f "/usr/share/applications/$p.desktop" ] || fail "$p.desktop is not installed"
    done
    env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$PACKAGE" </dev/null || fail "apt-get remove failed"
    for p in $PROGRAMS; do
        [ ! -e "/usr/games/$p" ] || fail "/usr/games/$p is still there after removing"
        [ ! -e "/usr/share/applications/$p.desktop" ] || fail "$p.desktop is still there after removing"
    done
fi

if [ "$failures" -ne 0 ]; then
    echo "package check: $failures check(s) failed" >&2
    exit 1
fi
echo "package check: all passed"
