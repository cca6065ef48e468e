#!/usr/bin/env bash
# Measures the whole program against iconv on made-up timetables (the
# generator's normal ones and ones whose optional values are mostly filled,
# each in both encodings), and on files of unusual shapes against a normal
# timetable of the same size: each pair of commands runs alternately in one
# run, and the median of the runs is taken. The converter's save is flushed
# to the disk, so iconv's output is too: the baseline is
#   sh -c 'iconv -f ENC -t UTF-8 IN > OUT && sync OUT'
# The files lie on the disk that holds the build (its file system type is
# printed). Start-up: the converter on a 10-train file in a folder on tmpfs
# against a C++ program that only returns, built and linked as the
# converter is (/bin/true beside them for information).
#
#   bench/run.sh           100 MB (10^8 bytes) files, 5 runs of each command
#   bench/run.sh --small   1 MB files, 3 runs (for CI: reports the figures,
#                          never fails on them)
#   bench/run.sh [--small] [--runs N] --against OLD_PROGRAM
#                          instead: OLD_PROGRAM (an earlier build of the
#                          converter) and this one alternately, N runs each
#                          (default 3), medians: the Windows-1250 and UTF-8
#                          files, and 1000 files of about 43 kB named in one
#                          run; then the core in memory (core_bench's
#                          BM_Convert), against the core_bench built beside
#                          OLD_PROGRAM (bench/core_bench) when it is there.
#
# Wall time is taken around each run (nanosecond clock), peak memory from
# /usr/bin/time -v. MB means 10^6 bytes, MiB 2^20. The memory limit of the
# converter is 64 MiB + 4 x its longest line as UTF-8. Needs /usr/bin/time
# (Debian package "time") and iconv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
small=0
against=
runs_asked=
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1 ;;
    --against) against=${2:?--against needs a program}; shift ;;
    --runs) runs_asked=${2:?--runs needs a number}; shift ;;
    *) echo "usage: bench/run.sh [--small] [--runs N] [--against OLD_PROGRAM]" >&2
       exit 2 ;;
  esac
  shift
done
if [ -n "$against" ]; then
  against=$(cd "$(dirname "$against")" && pwd)/$(basename "$against")
  [ -x "$against" ] || { echo "bench: $against is no program" >&2; exit 2; }
fi

if [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing (apt-get install -y time)" >&2
  exit 1
fi

build="$root/build/bench"
(cd "$root" && cmake --preset bench >/dev/null)
cmake --build "$build" -j2 --target gen_roz mirtalon core_bench empty_program \
  >/dev/null

gen="$build/bench/gen_roz"
program="$build/mirtalon"
empty="$build/bench/empty_program"
# On the disk of the build, not on a tmpfs: the flushes then cost what they
# cost a user.
work=$(mktemp -d "$build/run.XXXXXX")
shm=$(mktemp -d /dev/shm/mirtalon-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$shm"' EXIT
size=100000000
runs=5
if [ "$small" -eq 1 ]; then
  size=1000000
  runs=3
fi
[ -z "$against" ] || runs=3
[ -z "$runs_asked" ] || runs=$runs_asked

now_ns() { date +%s%N; }

# once NAME OUTPUT COMMAND...: runs COMMAND once with standard input from
# /dev/null and standard output to OUTPUT; sets seconds and rss_kb.
once() {
  local name=$1 output=$2
  shift 2
  local start end
  start=$(now_ns)
  if ! /usr/bin/time -v -o "$work/time.txt" "$@" </dev/null >"$output"; then
    echo "bench: $name failed:" >&2
    head -c 2000 "$output" >&2 || true
    exit 1
  fi
  end=$(now_ns)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
  rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair A_CMD B_CMD: runs the two command lines (strings run by eval, each
# writing its output where it says) alternately $runs times; sets a_s, b_s
# (median wall seconds) and a_kb, b_kb (largest peak memory).
pair() {
  local a=$1 b=$2 i
  local -a as=() bs=()
  a_kb=0
  b_kb=0
  for ((i = 0; i < runs; i++)); do
    eval "$a"
    as+=("$seconds")
    [ "$rss_kb" -le "$a_kb" ] || a_kb=$rss_kb
    eval "$b"
    bs+=("$seconds")
    [ "$rss_kb" -le "$b_kb" ] || b_kb=$rss_kb
  done
  a_s=$(median "${as[@]}")
  b_s=$(median "${bs[@]}")
}

size_of() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The longest line of FILE as UTF-8, in bytes (FROM: its encoding).
longest_line() {
  iconv -f "$2" -t UTF-8 "$1" |
    LC_ALL=C awk '{ n = length($0); if (n > m) m = n } END { print m + 0 }'
}

# The converter on FILE, alternating with iconv on the same file writing
# its output and flushing it.
against_iconv() {
  local name=$1 file=$2 from=$3
  pair "once 'mirtalon $name' '$work/console.txt' '$program' '$file'" \
       "once 'iconv $name' /dev/null sh -c 'iconv -f $from -t UTF-8 \"\$1\" >\"\$2\" && sync \"\$2\"' sh '$file' '$work/iconv.out'"
  local in_b out_b
  in_b=$(size_of "$file")
  out_b=$(size_of "${file%.roz}.srj")
  printf '%-16s mirtalon %7.3f s %7.1f MB/s %7.1f MiB | iconv -f %-12s %7.3f s %7.1f MiB | ratio %s\n' \
    "$name" "$a_s" "$(awk -v b="$in_b" -v s="$a_s" 'BEGIN { print b / 1e6 / s }')" \
    "$(mib "$a_kb")" "$from" "$b_s" "$(mib "$b_kb")" "$(ratio "$a_s" "$b_s")"
  echo "                 output $(ratio "$out_b" "$in_b") x input"
}

# The old program and this one on the same command line, alternately;
# prints the medians, the peak memory and the ratio new / old.
against_old() {
  local name=$1
  shift
  pair "once 'old $name' '$work/console.txt' '$against' $*" \
       "once 'new $name' '$work/console.txt' '$program' $*"
  printf '%-20s old %8.3f s %7.1f MiB | new %8.3f s %7.1f MiB | ratio %s\n' \
    "$name" "$a_s" "$(mib "$a_kb")" "$b_s" "$(mib "$b_kb")" \
    "$(ratio "$b_s" "$a_s")"
}

# core_bench's BM_Convert, old and new alternately: the median time of a
# conversion in memory of each text.
core_against_old() {
  local old_core=$1 i
  local -a old_c=() new_c=() old_u=() new_u=()
  for ((i = 0; i < runs; i++)); do
    for which in old new; do
      local bin=$old_core
      [ "$which" = new ] && bin="$build/bench/core_bench"
      "$bin" --benchmark_filter='BM_Convert' --benchmark_min_time=0.5 \
        --benchmark_format=csv 2>/dev/null >"$work/core.csv"
      local c u
      c=$(awk -F, '$1 ~ /BM_Convert\/cp1250/ { print $4 }' "$work/core.csv")
      u=$(awk -F, '$1 ~ /BM_Convert\/utf8/ { print $4 }' "$work/core.csv")
      if [ "$which" = old ]; then old_c+=("$c"); old_u+=("$u")
      else new_c+=("$c"); new_u+=("$u"); fi
    done
  done
  local oc nc ou nu
  oc=$(median "${old_c[@]}"); nc=$(median "${new_c[@]}")
  ou=$(median "${old_u[@]}"); nu=$(median "${new_u[@]}")
  printf '%-20s old %8.3f ms | new %8.3f ms | ratio %s\n' \
    "core cp1250 (4 MiB)" "$oc" "$nc" "$(ratio "$nc" "$oc")"
  printf '%-20s old %8.3f ms | new %8.3f ms | ratio %s\n' \
    "core utf8 (4 MiB)" "$ou" "$nu" "$(ratio "$nu" "$ou")"
}

if [ -n "$against" ]; then
  echo "cores (nproc): $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "generating inputs in $work (file system: $(stat -f -c %T "$work"))"
  "$gen" --size "$size" --encoding cp1250 "$work/cp1250.roz"
  "$gen" --size "$size" --encoding utf8 "$work/utf8.roz"
  mkdir "$work/many"
  "$gen" --size 43000 --encoding cp1250 "$work/many/plan.roz"
  many=()
  for ((k = 0; k < 1000; k++)); do
    cp "$work/many/plan.roz" "$work/many/plan$k.roz"
    many+=("'$work/many/plan$k.roz'")
  done
  rm "$work/many/plan.roz"
  echo
  echo "$against against $program (median of $runs, alternating):"
  against_old cp1250 "'$work/cp1250.roz'"
  against_old utf8 "'$work/utf8.roz'"
  against_old "1000 files of 43 kB" "${many[*]}"
  old_core="$(dirname "$against")/bench/core_bench"
  if [ -x "$old_core" ]; then
    core_against_old "$old_core"
  else
    echo "no $old_core: the core in memory, this build only:"
    "$build/bench/core_bench" --benchmark_filter='BM_Convert' \
      --benchmark_min_time=0.5
  fi
  exit 0
fi

echo "cores (nproc): $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "generating inputs in $work (file system: $(stat -f -c %T "$work"))"
"$gen" --size "$size" --encoding cp1250 "$work/cp1250.roz"
"$gen" --size "$size" --encoding utf8 "$work/utf8.roz"
"$gen" --size "$size" --encoding cp1250 --kind filled "$work/filled_cp1250.roz"
"$gen" --size "$size" --encoding utf8 --kind filled "$work/filled_utf8.roz"

# The unusual shapes, all ASCII but for the train line of Windows-1250
# that two of them repeat. (yes ends by SIGPIPE, which is no failure here.)
set +o pipefail
"$gen" --trains 1 --encoding cp1250 "$work/one.roz"
train=$(sed -n 2p "$work/one.roz" | tr -d '\r\n')
yes $'\r' | head -c "$size" >"$work/line_ends.roz"
yes '   ' | head -c "$size" >"$work/three_spaces.roz"
{
  printf '%s' "$train"
  yes ' v' | head -n $(( (size - ${#train}) / 2 )) | tr -d '\n'
  printf '\r\n'
} >"$work/long_line.roz"
wide="$train$(yes ' v' | head -n 1953 | tr -d '\n')"
yes "$wide" | head -n $(( size / (${#wide} + 1) )) >"$work/wide_lines.roz"
set -o pipefail

echo
echo "against iconv, output flushed (median of $runs, alternating):"
against_iconv cp1250 "$work/cp1250.roz" WINDOWS-1250
against_iconv utf8 "$work/utf8.roz" UTF-8
against_iconv filled_cp1250 "$work/filled_cp1250.roz" WINDOWS-1250
against_iconv filled_utf8 "$work/filled_utf8.roz" UTF-8
rm -f "$work"/*.srj "$work/iconv.out"

echo
echo "unusual shapes against the normal Windows-1250 file (median of $runs, alternating):"
printf '%-16s %9s %9s %7s %12s %12s\n' shape wall normal ratio "peak MiB" "limit MiB"
for shape in cp1250 line_ends three_spaces long_line wide_lines; do
  file="$work/$shape.roz"
  pair "once '$shape' '$work/console.txt' '$program' '$file'" \
       "once normal '$work/console.txt' '$program' '$work/cp1250.roz'"
  limit_kb=$(( 65536 + 4 * $(longest_line "$file" WINDOWS-1250) / 1024 ))
  printf '%-16s %7.3f s %7.3f s %7s %12s %12s%s\n' "$shape" "$a_s" "$b_s" \
    "$(ratio "$a_s" "$b_s")" "$(mib "$a_kb")" "$(mib "$limit_kb")" \
    "$([ "$a_kb" -le "$limit_kb" ] || echo '  OVER THE LIMIT')"
  rm -f "${file%.roz}.srj"
done

# starts COUNT PROGRAM ARG: nanoseconds for COUNT starts of PROGRAM ARG in
# a row.
starts() {
  local count=$1 k start
  shift
  start=$(now_ns)
  for ((k = 0; k < count; k++)); do "$@" </dev/null >/dev/null; done
  echo $(( $(now_ns) - start ))
}

# startup COUNT: the program on a 10-train file in a folder on tmpfs (a
# flush costs nothing there, so the start is what is measured) against the
# program that only returns, COUNT starts in a row each, alternating,
# median of $runs; /bin/true alongside.
startup() {
  local count=$1 file="$shm/ten_trains.roz" i
  local -a ps=() es=() ts=()
  "$gen" --trains 10 "$file"
  for ((i = 0; i < runs; i++)); do
    ps+=("$(starts "$count" "$program" "$file")")
    es+=("$(starts "$count" "$empty" "$file")")
    ts+=("$(starts "$count" /bin/true "$file")")
  done
  awk -v p="$(median "${ps[@]}")" -v e="$(median "${es[@]}")" \
      -v t="$(median "${ts[@]}")" -v n="$count" -v fs="$(stat -f -c %T "$shm")" 'BEGIN {
    printf "10-train file (%s): mirtalon %.3f ms, empty C++ program %.3f ms per start (%d starts); ratio %.2f\n",
      fs, p / n / 1e6, e / n / 1e6, n, p / e
    printf "                 /bin/true %.3f ms per start\n", t / n / 1e6
  }'
}

echo
startup $([ "$small" -eq 0 ] && echo 200 || echo 20)
echo
if [ "$small" -eq 0 ]; then
  "$build/bench/core_bench" --benchmark_min_time=0.2
else
  "$build/bench/core_bench" --benchmark_min_time=0.01
fi
