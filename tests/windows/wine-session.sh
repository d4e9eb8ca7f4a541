#!/usr/bin/env bash
# The Wine session of the Windows tests: "start" makes the prefix (its first start takes about half
# a minute) and keeps a wine server running for the tests; "stop" ends that server. The server and
# wineboot get no standard streams of the caller: a server holding the caller's pipe would keep
# the caller waiting.
set -euo pipefail
what="$1"
export WINEPREFIX="$2"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine keeps the fonts that fontconfig listed in the prefix ("External Fonts") and offers them to
# every later program: the session sees none of the host's, and forgets those that an earlier
# program saw (with all of the host's fonts the toolkit's font engine under Wine can crash on one).
export FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fonts.conf"
case "$what" in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 &
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg delete 'HKCU\Software\Wine\Fonts\External Fonts' /f </dev/null >/dev/null 2>&1 || true
    # A crash reports its stack on standard error instead of waiting in a dialog for a click.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    # Wine's powershell.exe is a stub that runs no command and prints nothing: without it the
    # programs take their path for a machine without PowerShell (the PowerShell commands are
    # checked through a runner that records them).
    rm -f "$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-session.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
