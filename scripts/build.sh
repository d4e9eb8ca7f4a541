#!/usr/bin/env bash
# Configures and builds. Arguments of the form -DNAME=VALUE go to the configure step; other
# arguments are targets, and only those are built (with what they need). Without targets it builds
# everything: the workstation, the stand-in back-end, the tests and the benchmarks.
# TARVELO_BUILD_DIR names the build folder; TARVELO_JOBS the parallel jobs (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_BUILD_DIR:-$root/build}"
jobs="${TARVELO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
configure=()
targets=()
for argument in "$@"; do
  case "$argument" in
    -D*) configure+=("$argument") ;;
    *) targets+=("$argument") ;;
  esac
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build" -j "$jobs"
fi
