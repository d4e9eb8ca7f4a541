#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the suite, the same suite under the
# sanitizers, every fuzz target for a few seconds over its corpus, and the Windows build's tests
# under Wine when the cross Qt is at hand.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$SECONDS
"$root/scripts/test.sh"
echo "tests: normal build and tests $((SECONDS - start)) s"
"$root/scripts/test.sh" --sanitize
echo "tests: sanitizer build and tests $((SECONDS - start)) s"
"$root/scripts/fuzz.sh" --seconds 10
echo "tests: fuzz targets $((SECONDS - start)) s"
if "$root/scripts/build-windows.sh" --qt-check; then
  "$root/scripts/test-windows.sh"
  echo "tests: Windows build and tests under Wine $((SECONDS - start)) s"
else
  echo "tests: Windows build and tests skipped: no cross Qt (neither its cache nor the seed in ../shared/cache)"
fi
