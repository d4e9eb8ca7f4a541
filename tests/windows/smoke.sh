#!/usr/bin/env bash
# The smoke test of the Windows folder, under Wine on an own X display and Wine prefix:
#   smoke.sh BUILD_DIR SOURCE_DIR
# A copy of BUILD_DIR/tarvelo-windows points at its stand-in back-end (server_config.txt); the
# workstation starts, shows one window at its place and size, takes a login typed on the keyboard
# (Tab moves between the controls, Return presses the button), opens the room rack, keeps the e-mail in
# auth_credentials.json and the password in the credential store, and ends with code 0 when its
# window is closed. A second start logs in with what was remembered: only Tab and Return are typed.
# Without its module the program ends with code 1 and the message before it shows a window.
# Prints the time from the launch to the first frame on screen (a figure, never checked).
# TARVELO_SMOKE_SHOTS=DIR keeps pictures of the login card, the overview and the rack in DIR.
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
probe="$build/tests/desktop_probe.exe"
[[ -d "$build/tarvelo-windows" ]] || { echo "smoke: no folder $build/tarvelo-windows" >&2; exit 1; }
[[ -f "$probe" ]] || { echo "smoke: no $probe" >&2; exit 1; }

work=$(mktemp -d /tmp/tarvelo-smoke.XXXXXX)
folder="$work/tarvelo"
xvfb_pid=""
standin_pid=""
app_pid=""
export WINEPREFIX="$build/wine-smoke" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export FONTCONFIG_FILE="$source/tests/windows/fonts.conf" LANG=C.UTF-8 LC_ALL=C.UTF-8

# Ends what the test started (the wine server with every program of the prefix, then the display)
# whatever failed before.
cleanup() {
    local rc=$?
    set +e
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
    [[ -n "$standin_pid" ]] && kill "$standin_pid" 2>/dev/null
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    if [[ $rc -ne 0 ]]; then
        for log in "$work"/*.out "$work"/*.err; do
            [[ -s "$log" ]] && { echo "---- $(basename "$log")"; tail -n 40 "$log"; }
        done
    fi
    rm -rf "$work"
    exit $rc
}
trap cleanup EXIT

fail() {
    echo "smoke: $*" >&2
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; ++i)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

wine_quiet() {
    wine "$@" </dev/null >/dev/null 2>&1
}

shot() {
    [[ -n "${TARVELO_SMOKE_SHOTS:-}" ]] || return 0
    mkdir -p "$TARVELO_SMOKE_SHOTS"
    wine "$probe" grab "$(winepath -w "$TARVELO_SMOKE_SHOTS/$1")" </dev/null >/dev/null 2>"$work/probe.err" ||
        echo "smoke: no picture $1 ($(tail -n 1 "$work/probe.err"))"
}

cp -r "$build/tarvelo-windows" "$folder"

# An X display of its own, the size of a common monitor.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The prefix (made at the first run) with no credential left from an earlier run, and a wine server
# of its own (one left by an earlier run would keep that run's display).
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
"$source/tests/windows/wine-session.sh" start "$WINEPREFIX"
wine_quiet reg delete 'HKCU\Software\Wine\Credential Manager' /f || true

wine "$folder/tarvelo-standin.exe" --port 0 </dev/null >"$work/standin.out" 2>"$work/standin.err" &
standin_pid=$!
wait_for 60 grep -qs "listening on" "$work/standin.out" || fail "the stand-in did not start"
api=$(grep -o 'http://127.0.0.1:[0-9]*/api' "$work/standin.out")
printf '%s\n' "$api" >"$folder/server_config.txt"

# The stand-in's request log, "METHOD PATH STATUS" a line.
answered() { tr -d '\r' <"$work/standin.err" | grep -cx "$1" || true; }
logins() { answered 'POST /api/auth/login 200'; }
# at_least N COMMAND...: COMMAND prints a number of at least N.
at_least() {
    local n=$1
    shift
    [[ $("$@") -ge $n ]]
}

# Starts the workstation ($1: the run's name); waits for its first frame and its one window.
start_app() {
    local run=$1 started now
    started=$(date +%s%N)
    TARVELO_BENCH_FIRST_FRAME=1 wine "$folder/tarvelo.exe" </dev/null >"$work/$run.out" 2>"$work/$run.err" &
    app_pid=$!
    wait_for 120 grep -qs '^first-frame' "$work/$run.out" || fail "$run: no first frame"
    now=$(date +%s%N)
    echo "windows smoke: $run: first frame on screen $(((now - started) / 1000000)) ms after the launch"
    # (Windows programs end their lines with CR LF.)
    tr -d '\r' <"$work/$run.out" | grep -qx 'window-rect 10 10 1280 720 dpi 96' ||
        fail "$run: the window is not at 10,10 in 1280x720: $(grep window-rect "$work/$run.out")"
    wine "$probe" windows tarvelo.exe </dev/null 2>/dev/null | tr -d '\r' >"$work/windows.out"
    [[ "$(cat "$work/windows.out")" == "TARVELO_HOST_WINDOW 10 10 1280 720 tarvelo" ]] ||
        fail "$run: not one visible window of the program: $(cat "$work/windows.out")"
    window=$(xdotool search --onlyvisible --name '^tarvelo$' | head -n 1)
    [[ -n "$window" ]] || fail "$run: no X window named tarvelo"
    xdotool windowfocus --sync "$window"
    sleep 1 # the login card reads the remembered login once it is on screen
}

# Whether the child $1 has ended (a zombie until it is waited for).
ended() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [[ -z "$state" || "$state" == Z ]]
}

# Closes the window as the user does and expects code 0.
close_app() {
    local run=$1 rc=0
    wine_quiet taskkill /im tarvelo.exe
    wait_for 30 ended "$app_pid" || fail "$run: still running after its window was closed"
    wait "$app_pid" || rc=$?
    app_pid=""
    [[ $rc -eq 0 ]] || fail "$run: exit code $rc"
}

type_keys() {
    for item in "$@"; do
        case "$item" in
            key:*) xdotool key --delay 80 "${item#key:}" ;;
            *) xdotool type --delay 40 "$item" ;;
        esac
        sleep 0.3
    done
}

# ---- the first start: nothing remembered, the keyboard starts in the e-mail field
start_app first-run
shot login.png
# The e-mail, Tab, the password, Tab past "remember me" to the button, Return.
type_keys "reception@yasmin-hotel.test" key:Tab "Reception@2026" key:Tab key:Tab
shot login-typed.png
type_keys key:Return
wait_for 30 at_least 1 logins || fail "first-run: no successful login"
wait_for 30 at_least 1 answered 'GET /api/staff/.* 200' || fail "first-run: the shell asked nothing"
sleep 2
shot shell.png
# The overview's quick link to the room rack (at its place in the client area of 1280 x 720): the
# rack asks for the rooms.
xdotool mousemove --window "$window" 786 105 click 1
wait_for 30 at_least 1 answered 'GET /api/staff/rooms 200' || fail "first-run: the room rack did not load"
sleep 2
shot rack.png
credentials="$folder/auth_credentials.json"
[[ -f "$credentials" ]] || fail "no auth_credentials.json beside the program"
grep -q '"email": *"reception@yasmin-hotel.test"' "$credentials" || fail "e-mail not kept: $(cat "$credentials")"
grep -q '"remember_me": *true' "$credentials" || fail "remember_me not kept: $(cat "$credentials")"
! grep -q 'password\|Reception@2026' "$credentials" || fail "the password is in the file: $(cat "$credentials")"
close_app first-run

# ---- the second start: the e-mail and the password remembered, the keyboard in the password field
start_app second-run
shot login-remembered.png
type_keys key:Tab key:Tab key:Return
wait_for 30 at_least 2 logins || fail "second-run: the remembered login did not log in"
close_app second-run

# ---- a folder without its module: code 1 and the message, and no window ever shown
mv "$folder/data/app.dll" "$folder/data/app.dll.away"
rc=0
TARVELO_BENCH_FIRST_FRAME=1 timeout 120 wine "$folder/tarvelo.exe" </dev/null >"$work/no-module.out" 2>"$work/no-module.err" ||
    rc=$?
[[ $rc -eq 1 ]] || fail "no-module: exit code $rc"
grep -q 'Failed to create view controller\.' "$work/no-module.err" || fail "no-module: no message"
! grep -q 'startup-mark show' "$work/no-module.out" || fail "no-module: a window was shown"
echo "windows smoke: passed"
