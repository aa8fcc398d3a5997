#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as ctest and GoogleTest's discovery do
# (CMAKE_CROSSCOMPILING_EMULATOR): `wine-run.sh PROGRAM.exe ARGS...`.
#
# The Wine prefix is the build's own (build/windows/wine unless WINEPREFIX says otherwise), made
# once by the first run under a lock, so the user's ~/.wine is never touched; Wine's own debug
# output is off (WINEDEBUG=-all), it installs no Mono or Gecko (the game needs neither), it
# looks for no sound card (the tests have none; the audio tests mix into memory), and a program
# that crashes ends there instead of waiting in Wine's debugger.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winealsa.drv,winepulse.drv=d;winedbg.exe=d}
if [ ! -f "$WINEPREFIX/.gd-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.gd-ready" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
      touch "$WINEPREFIX/.gd-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# One Wine server for a whole test run: a server that lingers a minute after its last program,
# so that no program starts while the server of the one before is going away (which fails it).
# Started under the lock, so that programs starting at once do not race to start servers of
# their own; a later start finds the server running (status 2) and leaves it be.
# The first program of a server's session starts Wine's services (services.exe, winedevice,
# plugplay, explorer), which live as long as the server and keep the standard streams they were
# given: started by a program whose caller reads its output through a pipe (ctest, GoogleTest's
# discovery), they would hold that pipe open long after the program ended, and the caller would
# wait for it until its timeout. So a new server's first program is one of ours, on /dev/null.
(
  flock 9
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
