#!/usr/bin/env bash
# Measures the page against the native program: a made-up 100 MB (10^8
# bytes) Windows-1250 timetable, 5 alternating runs of each, medians, in a
# fresh tab and warm, in Chromium, Firefox and WebKitGTK (under Xvfb); the
# peak resident memory of the browser's processes; the time to the result
# of a tiny file; then twenty runs in one Chromium tab (memory held, each
# run's time); then what the page adds for an author (bench/web_help_bench.py).
# Builds the page (preset "web") and the program and generator
# (preset "bench", as bench/run.sh does).
#
#   bench/web_run.sh [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
export NODE_PATH=/usr/share/nodejs

(cd "$root" && cmake --preset web >/dev/null && cmake --preset bench >/dev/null)
cmake --build --preset web -j2 >/dev/null
cmake --build "$root/build/bench" -j2 --target gen_roz mirtalon >/dev/null

work=$(mktemp -d "$root/build/bench/web.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$root/build/bench/bench/gen_roz" --size 100000000 --encoding cp1250 \
  "$work/plan.roz"
bench=("$root/bench/web_bench.py" "$root/build/web/mirtalon.html"
  "$root/build/bench/mirtalon" "$work/plan.roz" "$runs")
/usr/bin/python3 "${bench[@]}" --engines chromium,firefox
xvfb-run -a /usr/bin/python3 "${bench[@]}" --engines webkit
/usr/bin/python3 "${bench[@]}" --twenty

# What the page adds for a timetable's author: the check of the same file
# made bad on its first line and on every line, against its conversion, and
# the opening of the timetable of a file of 2,000 trains.
"$root/build/bench/bench/gen_roz" --size 1 --trains 2000 --encoding cp1250 \
  "$work/trains2000.roz"
/usr/bin/python3 "$root/bench/web_help_bench.py" \
  "$root/build/web/mirtalon.html" "$work/plan.roz" "$work/trains2000.roz" \
  "$runs"
