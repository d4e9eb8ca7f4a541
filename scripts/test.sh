#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/test-runtime/xdg}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
# A private session bus, so that no stray bus outlives the tests; no display, so that a locked
# keyring never waits for a password prompt.
cd "$build"
env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
