#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the suite, the same suite under the
# sanitizers, and every fuzz target for a few seconds over its corpus.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$SECONDS
"$root/scripts/test.sh"
echo "tests: normal build and tests $((SECONDS - start)) s"
"$root/scripts/test.sh" --sanitize
echo "tests: sanitizer build and tests $((SECONDS - start)) s"
"$root/scripts/fuzz.sh" --seconds 10
echo "tests: fuzz targets $((SECONDS - start)) s"
