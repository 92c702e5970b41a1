#!/bin/sh
# Checks the Windows release that tools/windows.sh made in a build folder: what the zip holds;
# that every program is a GUI program that carries its icon and needs only Windows's own
# libraries; and the installer, run silently into a fresh Wine prefix on a private X server: its
# files, Start-menu shortcuts and uninstall entry, an installed game that starts and ends on
# Escape, and a silent uninstall that leaves nothing behind.
#   sh tools/check_windows.sh [BUILD_FOLDER]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build-windows}"
PROGRAMS=$(awk '/^[a-z]/ { print $1 }' packaging/programs.txt)
INSTALL_DIR="Arcade games"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Arcade games'
# The only libraries a program may need: Windows's own.
SYSTEM_DLLS="ddraw.dll dinput.dll dsound.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll user32.dll winmm.dll comdlg32.dll"
# How long Wine may take to show a game's window, or to end it (milliseconds).
WINDOW_WAIT_MS=30000
END_WAIT_MS=10000
work=$(mktemp -d)
failures=0

# Notes one failed check and goes on with the others.
fail() {
    echo "windows check FAILED: $*" >&2
    failures=$((failures + 1))
}

zip=$(ls "$build"/arcade-games-*-win64.zip)
setup=$(ls "$build"/arcade-games-*-win64-setup.exe)
echo "zip: $zip, $(stat -c %s "$zip") bytes; installer: $setup, $(stat -c %s "$setup") bytes"

echo "-- the zip"
unzip -Z1 "$zip" | sort >"$work/zip_files"
{
    for p in $PROGRAMS; do echo "$p.exe"; done
    printf '%s\n' ALLEGRO-LICENSE.txt LICENSE.txt how-to-play.txt
} | sort >"$work/expected_files"
diff -u "$work/expected_files" "$work/zip_files" || fail "the zip does not hold exactly the programs, how-to-play.txt and the two licences"

echo "-- the programs"
mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
for p in $PROGRAMS; do
    exe="$work/unzipped/$p.exe"
    [ -f "$exe" ] || continue
    x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers"
    grep -q 'Subsystem.*(Windows GUI)' "$work/headers" || fail "$p.exe is not a Windows GUI program"
    for dll in $(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers" | tr 'A-Z' 'a-z'); do
        case " $SYSTEM_DLLS " in
            *" $dll "*) ;;
            *) fail "$p.exe needs $dll, which is not one of Windows's own libraries" ;;
        esac
    done
    wrestool --list --type=group_icon "$exe" | grep -q . || fail "$p.exe carries no icon"
done

echo "-- the installer, silently into a fresh Wine prefix"
# No debugger is started on a crash: the program ends at once with its exception's status.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Wine's commands here (a program, the installer, waiting for Wine's server) each get this long, so
# that no step can wait without a bound (seconds).
STEP_S=300
# Runs one command, ended when it outlasts STEP_S seconds, and says so then.
bounded() {
    timeout --kill-after=10 "$STEP_S" "$@"
    bounded_status=$?
    if [ "$bounded_status" -eq 124 ] || [ "$bounded_status" -eq 137 ]; then
        echo "windows check: '$*' did not end within $STEP_S s" >&2
    fi
    return "$bounded_status"
}
wine() { bounded wine "$@"; }
wineboot() { bounded wineboot "$@"; }
wineserver() { bounded wineserver "$@"; }
display=":$((100 + $$ % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
c="$WINEPREFIX/drive_c"
(cd "$c" && find . -type f | sort) >"$work/before"
wine reg export 'HKLM\Software' "$work/reg_before.reg" /y >/dev/null 2>&1 || true

status=0
wine "$setup" /S >/dev/null 2>&1 || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the silent install ended with status $status"
dir="$c/Program Files/$INSTALL_DIR"
for p in $PROGRAMS; do
    [ -f "$dir/$p.exe" ] || fail "the install lacks $p.exe"
done
for f in how-to-play.txt LICENSE.txt ALLEGRO-LICENSE.txt Uninstall.exe; do
    [ -f "$dir/$f" ] || fail "the install lacks $f"
done
links=$(find "$c" -path "*Start Menu/Programs/$INSTALL_DIR/*.lnk" | wc -l)
expected_links=$(($(echo "$PROGRAMS" | wc -w) + 1)) # each program and the uninstaller
[ "$links" -eq "$expected_links" ] || fail "the Start menu has $links shortcuts, not $expected_links"
for p in $PROGRAMS; do
    name=$(sed -n 's/^Name=//p' "packaging/desktop/$p.desktop")
    find "$c" -path "*Start Menu/Programs/$INSTALL_DIR/$name.lnk" | grep -q . ||
        fail "the Start menu has no shortcut \"$name\""
done
wine reg query "$UNINSTALL_KEY" >"$work/uninstall_entry" 2>/dev/null || fail "no uninstall entry in the list of installed apps"
for value in DisplayName UninstallString DisplayIcon; do
    grep -q "$value" "$work/uninstall_entry" || fail "the uninstall entry has no $value"
done

echo "-- an installed game starts, and ends on Escape and at the end of the session"
# Waits up to $2 milliseconds for the command $1 to succeed.
wait_for() {
    waited=0
    until eval "$1" >/dev/null 2>&1; do
        [ "$waited" -lt "$2" ] || return 1
        sleep 0.1
        waited=$((waited + 100))
    done
}
# Starts the installed moonguard, waits for its window, ends it with the command $1 (repeated until
# the game has ended) and expects the status $2, which $3 names.
play_and_end() {
    rm -f "$work/game_status"
    (
        status=0
        wine "$dir/moonguard.exe" >/dev/null 2>&1 || status=$?
        echo "$status" >"$work/game_status"
    ) &
    if ! wait_for 'xwininfo -root -tree | grep -q "\"moonguard\": .* 640x480+"' "$WINDOW_WAIT_MS"; then
        fail "the installed moonguard showed no 640x480 window; its windows: $(xwininfo -root -tree | grep moonguard)"
        wineserver -k
        return
    fi
    xdotool mousemove 512 384 # the pointer over the window, where keys go
    wait_for "$1; [ -s \"\$work/game_status\" ]" "$END_WAIT_MS" || fail "the installed moonguard did not end on $3"
    wineserver -w
    [ "$(cat "$work/game_status" 2>/dev/null)" = "$2" ] ||
        fail "the installed moonguard ended on $3 with status $(cat "$work/game_status"), not $2"
}
play_and_end "xdotool key Escape" 0 Escape
# Windows's status for a program that a request ended, 0xC000013A, as Wine passes it on: its low byte.
play_and_end "wine \"$(realpath "$build")/end_session.exe\" moonguard" 58 "the end of the session"

echo "-- the silent uninstall"
status=0
wine "$dir/Uninstall.exe" /S >/dev/null 2>&1 || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the silent uninstall ended with status $status"
[ ! -e "$dir" ] || fail "the uninstall left $dir: $(ls "$dir")"
find "$c" -path "*Start Menu/Programs/$INSTALL_DIR*" | grep -q . && fail "the uninstall left the Start-menu folder"
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "the uninstall left its entry in the list of installed apps"
(cd "$c" && find . -type f | sort) >"$work/after"
# Wine's own files of the session (its temporary files and logs) may come and go.
diff "$work/before" "$work/after" | grep '^[<>]' | grep -v -i -e '/temp/' -e '\.log$' >"$work/left" || true
[ ! -s "$work/left" ] || { cat "$work/left" >&2; fail "the uninstall left files behind, or took some away"; }
wine reg export 'HKLM\Software' "$work/reg_after.reg" /y >/dev/null 2>&1 || true
if grep -q -i 'arcade' "$work/reg_after.reg" 2>/dev/null; then
    fail "the uninstall left the registry keys: $(grep -i arcade "$work/reg_after.reg" | head -3)"
fi

if [ "$failures" -ne 0 ]; then
    echo "windows check: $failures check(s) failed" >&2
    exit 1
fi
echo "windows check: all passed"
