#!/usr/bin/env bash
# Builds the Windows folder and the tests that run under Wine (scripts/build-windows.sh --tests)
# and runs them with CTest in build-windows/: the unit and widget tests, the platform layer's and
# the host's Windows sides, and the smoke test of the folder. The tests that need real windows get
# an X display from xvfb-run; the smoke test makes its own. Arguments go to CTest (-R smoke).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_WIN_BUILD_DIR:-$root/build-windows}"
"$root/scripts/build-windows.sh" --tests
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --output-on-failure -j "${TARVELO_JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@"
