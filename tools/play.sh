#!/bin/sh
# Installs what is missing, builds the named game and starts it: sh tools/play.sh GAME
set -eu
cd "$(dirname "$0")/.."
GAMES=$(awk '/^[a-z]/ { printf "%s%s", sep, $1; sep = " " }' packaging/programs.txt)
game="${1:-}"
case " $GAMES " in
    *" $game "*) ;;
    *) echo "usage: sh tools/play.sh GAME, where GAME is one of: $GAMES" >&2; exit 2 ;;
esac

# The game needs a window on an X display; say so before installing or building anything.
if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<MESSAGE
play.sh: no display: DISPLAY is not set, so $game would have no screen to open its window on.
Start this command from a terminal inside your graphical desktop, where DISPLAY is set (for
instance :0); or log in with X forwarding (ssh -X); or name your X display yourself, for
instance: DISPLAY=:0 sh tools/play.sh $game
Nothing was installed or built.
MESSAGE
    exit 1
fi

sh tools/setup.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DARCADE_TESTS=OFF -DARCADE_BENCHMARKS=OFF \
    -DARCADE_DEBIAN_BUILD_FLAGS=ON
cmake --build build-play -j"$(nproc 2>/dev/null || echo 2)" --target "$game"
exec "$(find build-play -type f -name "$game" -perm -u+x | head -n 1)"
