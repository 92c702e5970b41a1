#!/bin/sh
# Runs a Windows program under Wine, quietly, in the Wine prefix WINEPREFIX names (made on first
# use, without asking for Mono or Gecko, and with Wine's debugger kept from starting on a crash: a
# crashed program ends at once, with its exception's status, and Wine names the faulting address on
# its error output). The Windows build runs its tests through this.
#   WINEPREFIX=FOLDER sh windows/run_under_wine.sh PROGRAM.exe [ARGUMENTS...]
set -eu
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
exec wine "$@"
