#!/usr/bin/env bash
# Measures the whole program against iconv, cat and /bin/true on made-up
# timetables, side by side in one run.
#
#   bench/run.sh           1 MB, 10 MB and 100 MB Windows-1250 files and a
#                          100 MB UTF-8 file, best of 3 runs; then core_bench
#   bench/run.sh --small   1 MB Windows-1250 and a 10-train file, one run,
#                          core_bench briefly (for CI: reports the figures,
#                          never fails on them)
#
# Wall time is taken around each run (nanosecond clock), peak memory from
# /usr/bin/time -v. MB means 10^6 bytes. Needs /usr/bin/time (Debian package
# "time") and iconv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
small=0
case "${1:-}" in
  --small) small=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--small]" >&2; exit 2 ;;
esac

if [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing (apt-get install -y time)" >&2
  exit 1
fi

build="$root/build/bench"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j2 --target gen_roz mirtalon core_bench >/dev/null

gen="$build/bench/gen_roz"
program="$build/mirtalon"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=3
[ "$small" -eq 0 ] || runs=1

now_ns() { date +%s%N; }

# measure NAME OUTPUT COMMAND...: runs COMMAND $runs times with standard
# input from /dev/null and standard output to OUTPUT; sets best_s (least
# wall seconds), cpu_s (least user + system seconds) and rss_kb (largest peak
# resident set).
measure() {
  local name=$1 output=$2
  shift 2
  best_s=""
  cpu_s=""
  rss_kb=0
  local i start end seconds rss cpu
  for ((i = 0; i < runs; i++)); do
    rm -f "$output"
    start=$(now_ns)
    if ! /usr/bin/time -v -o "$work/time.txt" "$@" </dev/null >"$output"; then
      echo "bench: $name failed:" >&2
      head -c 2000 "$output" >&2 || true
      exit 1
    fi
    end=$(now_ns)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$work/time.txt")
    if [ -z "$cpu_s" ] || awk -v s="$cpu" -v b="$cpu_s" 'BEGIN { exit !(s < b) }'; then
      cpu_s=$cpu
    fi
    if [ -z "$best_s" ] || awk -v s="$seconds" -v b="$best_s" 'BEGIN { exit !(s < b) }'; then
      best_s=$seconds
    fi
    [ "$rss" -le "$rss_kb" ] || rss_kb=$rss
  done
}

size_of() { stat -c %s "$1"; }

row() {  # row FILE TOOL INPUT_BYTES OUTPUT_BYTES
  awk -v file="$1" -v tool="$2" -v in_b="$3" -v out_b="$4" -v s="$best_s" \
      -v cpu="$cpu_s" -v rss="$rss_kb" 'BEGIN {
    printf "%-14s %-22s %8.3f s %8.2f s %8.1f MB/s %8.1f MB %6.2f x\n",
      file, tool, s, cpu, in_b / 1e6 / s, rss / 1024, rss * 1024 / (in_b + out_b)
  }'
}

declare -A wall cpu rss_of out_size

# convert NAME FILE ENCODING: the program, iconv and cat on FILE.
convert() {
  local name=$1 file=$2 encoding=$3
  local in_b srj="${2%.roz}.srj"
  in_b=$(size_of "$file")
  measure "mirtalon $name" "$work/console.txt" "$program" "$file"
  [ -f "$srj" ] || { echo "bench: no $srj written" >&2; exit 1; }
  wall[$name.program]=$best_s
  cpu[$name.program]=$cpu_s
  rss_of[$name.program]=$rss_kb
  out_size[$name]=$(size_of "$srj")
  row "$name" "mirtalon" "$in_b" "${out_size[$name]}"
  rm -f "$srj"

  local from=WINDOWS-1250
  [ "$encoding" = cp1250 ] || from=UTF-8
  measure "iconv $name" "$work/iconv.out" iconv -f "$from" -t UTF-8 "$file"
  wall[$name.iconv]=$best_s
  cpu[$name.iconv]=$cpu_s
  row "$name" "iconv -f $from" "$in_b" "$(size_of "$work/iconv.out")"
  rm -f "$work/iconv.out"

  measure "cat $name" "$work/cat.out" cat "$file"
  wall[$name.cat]=$best_s
  row "$name" "cat" "$in_b" "$in_b"
  rm -f "$work/cat.out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# startup: the program on a 10-train file against /bin/true started the
# same way, each $1 times in a row, best of $runs.
startup() {
  local count=$1 file="$work/ten_trains.roz"
  "$gen" --trains 10 "$file"
  local best_program="" best_true="" i k start end s
  for ((i = 0; i < runs; i++)); do
    start=$(now_ns)
    for ((k = 0; k < count; k++)); do "$program" "$file" </dev/null >/dev/null; done
    end=$(now_ns)
    s=$(( end - start ))
    [ -n "$best_program" ] && [ "$s" -ge "$best_program" ] || best_program=$s
    start=$(now_ns)
    for ((k = 0; k < count; k++)); do /bin/true "$file" </dev/null >/dev/null; done
    end=$(now_ns)
    s=$(( end - start ))
    [ -n "$best_true" ] && [ "$s" -ge "$best_true" ] || best_true=$s
  done
  awk -v p="$best_program" -v t="$best_true" -v n="$count" 'BEGIN {
    printf "10-train file  mirtalon %.3f ms, /bin/true %.3f ms per start (%d starts)\n",
      p / n / 1e6, t / n / 1e6, n
    printf "  ratio mirtalon / true (target <= 1.5): %.2f\n", p / t
  }'
}

echo "cores (nproc): $(nproc)"
echo "generating inputs in $work"
"$gen" --size 1000000 --encoding cp1250 "$work/cp1250_1mb.roz"
if [ "$small" -eq 0 ]; then
  "$gen" --size 10000000 --encoding cp1250 "$work/cp1250_10mb.roz"
  "$gen" --size 100000000 --encoding cp1250 "$work/cp1250_100mb.roz"
  "$gen" --size 100000000 --encoding utf8 "$work/utf8_100mb.roz"
fi

echo
echo "                                        wall   user+sys   throughput  peak memory  peak /"
echo "file           tool                   (best)     (least)     (by wall)               (in+out)"
convert cp1250_1mb "$work/cp1250_1mb.roz" cp1250
if [ "$small" -eq 0 ]; then
  convert cp1250_10mb "$work/cp1250_10mb.roz" cp1250
  convert cp1250_100mb "$work/cp1250_100mb.roz" cp1250
  convert utf8_100mb "$work/utf8_100mb.roz" utf8
fi

echo
if [ "$small" -eq 0 ]; then
  startup 200
  for name in cp1250_100mb utf8_100mb; do
    in_b=$(size_of "$work/$name.roz")
    echo "$name: output $(ratio "${out_size[$name]}" "$in_b") x input;" \
      "mirtalon / iconv wall (target <= 1.0): $(ratio "${wall[$name.program]}" "${wall[$name.iconv]}")," \
      "user+sys: $(ratio "${cpu[$name.program]}" "${cpu[$name.iconv]}");" \
      "mirtalon / cat wall: $(ratio "${wall[$name.program]}" "${wall[$name.cat]}");" \
      "peak / (input + output) (target <= 1.2):" \
      "$(awk -v r="${rss_of[$name.program]}" -v i="$in_b" -v o="${out_size[$name]}" 'BEGIN { printf "%.2f", r * 1024 / (i + o) }')"
  done
  echo "100 MB / 10 MB, Windows-1250 (target <= 12): wall $(ratio "${wall[cp1250_100mb.program]}" "${wall[cp1250_10mb.program]}")," \
    "user+sys $(ratio "${cpu[cp1250_100mb.program]}" "${cpu[cp1250_10mb.program]}")"
  echo
  "$build/bench/core_bench" --benchmark_min_time=0.2
else
  startup 20
  echo "cp1250_1mb: mirtalon / iconv wall: $(ratio "${wall[cp1250_1mb.program]}" "${wall[cp1250_1mb.iconv]}") (small mode: figures reported, not checked)"
  echo
  "$build/bench/core_bench" --benchmark_min_time=0.01
fi
