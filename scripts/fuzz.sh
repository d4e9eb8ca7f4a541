#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in their own build folder) and runs each for a
# bounded time over its corpus in fuzz/corpus/<target>/. New inputs go to a scratch folder, a finding
# to build-fuzz/findings/<target>/ (and the run fails).
# The seed is fixed unless --seed is given, so that the test command's run explores the same
# inputs each time (a slower machine a prefix of them); explore with other seeds by hand.
#   scripts/fuzz.sh                      every target, 10 seconds each
#   scripts/fuzz.sh --seconds 600 --seed 0 fuzz_invoice_html   (0: a new seed each run)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVELO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds=10
seed=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
jobs="${TARVELO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
status=0
summary=""
for target in "${targets[@]}"; do
  scratch="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$scratch" "$findings"
  log="$build/$target.log"
  if "$build/fuzz/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$scratch" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    result="ok"
  else
    result="FINDING (see $log and $findings/)"
    status=1
    tail -n 40 "$log" >&2
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  summary+="$(printf '%-22s %12s executions in %ss  %s' "$target" "${runs:-?}" "$seconds" "$result")"$'\n'
done
printf '%s' "$summary"
exit "$status"
