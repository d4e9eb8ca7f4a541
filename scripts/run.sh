#!/usr/bin/env bash
# Installs what is needed, builds what runs (the host, its module and the stand-in back-end: not
# the tests and benchmarks, which scripts/test.sh builds), starts the stand-in and then the
# workstation.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" tarvelo app tarvelo-standin
bin="$build/bin"
standin_pid=""
if [ "${TARVELO_NO_STANDIN:-0}" != "1" ] && [ -x "$bin/tarvelo-standin" ]; then
  "$bin/tarvelo-standin" --data "$root/standin" &
  standin_pid=$!
  trap '[ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true' EXIT
  # Point the workstation at the stand-in unless a server address was saved already.
  if [ ! -s "$bin/server_config.txt" ]; then
    printf 'http://127.0.0.1:8000/api' > "$bin/server_config.txt"
  fi
  # The stand-in draws the printed invoices' QR codes too, so that they scan offline.
  export TARVELO_QR_SERVICE="${TARVELO_QR_SERVICE:-http://127.0.0.1:8000}"
fi
"$bin/tarvelo" "$@"
