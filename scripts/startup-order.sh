#!/usr/bin/env bash
# Writes app/startup.order: the functions of the module that run from the start to the first frame
# and just after it (the login screen without a remembered login), in the order callgrind first
# lists them. The module's link places them side by side at the start of its code, so that the
# start touches a few pages of it instead of most of them. Run it again after larger changes to
# the start-up path (names that no longer exist are passed over by the linker; new ones are simply
# not grouped).
#   scripts/startup-order.sh            (needs an existing build/, Xvfb and valgrind)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_BUILD_DIR:-$root/build}"
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 2; }
"$root/scripts/build.sh" tarvelo app >/dev/null

# A copy of the program, so that a remembered login or a saved server address of build/bin does
# not change the path that is recorded.
work="$(mktemp -d)"
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/bin/tarvelo" "$build/bin/data" "$work/"
# TARVELO_ORDER_DISPLAY=:N picks the private display's number (several people on one machine).
display="${TARVELO_ORDER_DISPLAY:-:$((90 + RANDOM % 400))}"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
mkdir -p "$work/runtime" && chmod 0700 "$work/runtime"
# Under callgrind the start takes some seconds. The host prints its first-frame line when asked;
# a few seconds after it the work just after the first frame is done too, and the run is ended.
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
  TARVELO_BENCH_FIRST_FRAME=1 valgrind --tool=callgrind --demangle=no --compress-strings=no \
  --compress-pos=no --dump-instr=no --callgrind-out-file="$work/callgrind.out" "$work/tarvelo" \
  >"$work/out.txt" 2>/dev/null &
program=$!
for _ in $(seq 1 600); do
  grep -q first-frame-monotonic-ns "$work/out.txt" 2>/dev/null && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
sleep 3
kill -TERM "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
# The host writes out the count at its first frame (callgrind.out.1), the rest at the end.
python3 - "$root/app/startup.order" "$work"/callgrind.out.* "$work/callgrind.out" <<'EOF'
import sys
target, sources = sys.argv[1], sys.argv[2:]
names, seen, current = [], set(), None
lines = (line for source in sources for line in open(source, errors="replace"))
for line in lines:
    if line.startswith("ob="):
        current = line[3:].strip()
    elif line.startswith("fn=") and current and current.endswith("/app.so"):
        name = line[3:].strip()
        if not name.startswith("0x") and name not in seen:
            seen.add(name)
            names.append(name)
if len(names) < 40:
    sys.exit("too few functions recorded (%d): did the program start?" % len(names))
with open(target, "w") as out:
    out.write("\n".join(names) + "\n")
print("%d functions written to %s" % (len(names), target))
EOF
