#!/bin/sh
# Runs a Windows program under Wine, quietly, in the Wine prefix WINEPREFIX names (made on first
# use, without asking for Mono or Gecko). The Windows build runs its tests through this.
#   WINEPREFIX=FOLDER sh windows/run_under_wine.sh PROGRAM.exe [ARGUMENTS...]
set -eu
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
