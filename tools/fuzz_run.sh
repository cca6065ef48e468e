#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for a bounded
# time on a copy of the seed corpus. Fails when a target finds a crash, a
# leak, a hang or a broken property.
#
#   tools/fuzz_run.sh [SECONDS_PER_TARGET]     (default 30; FUZZ_SECONDS too)
#
# Skips, with exit code 0, when clang is not installed. Crashing inputs are
# kept in build/fuzz/artifacts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-30}}
build="$root/build/fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz_run: SKIPPED: clang++ not found, no fuzzing done"
  exit 0
fi

(cd "$root" && cmake --preset fuzz >/dev/null)
cmake --build "$build" -j2 --target fuzz_convert fuzz_options fuzz_check

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"

# LeakSanitizer needs ptrace-like access that some containers deny; there it
# reports its own failure on an empty run. Fuzz without leak checks then,
# and say so.
leaks=1
probe=$("$build/fuzz/fuzz_convert" "$root/fuzz/corpus/convert/utf8_header_two_trains.roz" 2>&1 || true)
if [[ "$probe" == *LeakSanitizer* ]]; then
  echo "fuzz_run: LeakSanitizer does not work here: leak checks off"
  leaks=0
fi

status=0
run() {
  local target=$1 corpus=$2
  shift 2
  # A copy, so that what the run finds does not grow the committed corpus.
  cp -R "$root/fuzz/corpus/$corpus" "$work/$corpus"
  echo "fuzz_run: $target for ${seconds}s"
  if ! "$build/fuzz/$target" "$work/$corpus" "$@" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -detect_leaks="$leaks" \
      -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
      >"$work/$target.log" 2>&1; then
    echo "fuzz_run: $target FAILED; its log ends:"
    tail -n 60 "$work/$target.log"
    echo "fuzz_run: crashing inputs are in $artifacts"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' \
      "$work/$target.log" | sed "s/^/fuzz_run: $target /" || true
    # The rate, with the load it was measured under: on a busy machine the
    # target gets only its share of the cores.
    local rate
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log")
    echo "fuzz_run: $target ran ${rate:-?} inputs a second" \
      "(load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
  fi
}

run fuzz_convert convert -dict="$root/fuzz/roz.dict" -max_len=8192
run fuzz_options options
run fuzz_check check -dict="$root/fuzz/roz.dict" -max_len=1024

if [ "$status" -eq 0 ]; then
  echo "fuzz_run: no crash found"
fi
exit "$status"
