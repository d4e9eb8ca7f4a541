#!/usr/bin/env bash
# Installs what is needed, builds everything (the tests and benchmarks with the rest), and runs
# every test.
#   scripts/test.sh                 the normal build (build/)
#   scripts/test.sh --sanitize      the same suite built with AddressSanitizer and
#                                   UndefinedBehaviorSanitizer (build-asan/, no benchmarks)
# Further arguments go to ctest (for example -R login).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
configure=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export TARVELO_BUILD_DIR="${TARVELO_ASAN_BUILD_DIR:-$root/build-asan}"
  configure=(-DTARVELO_SANITIZE=ON -DTARVELO_BUILD_BENCH=OFF)
fi
build="${TARVELO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "${configure[@]}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/test-runtime/xdg}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
# A private session bus, so that no stray bus outlives the tests; no display, so that a locked
# keyring never waits for a password prompt.
cd "$build"
env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- ctest --output-on-failure -j "${TARVELO_JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@"
