#!/usr/bin/env bash
# The page: the WebAssembly build (preset "web"), the core's unit tests run
# as WebAssembly under node, and the page's end-to-end tests in headless
# Chromium, in Firefox ESR and in WebKitGTK (under Xvfb), each held byte for
# byte against the native program (built with the release preset). Needs
# Debian's emscripten, node-acorn, npm, chromium, chromium-driver,
# python3-selenium, firefox-esr, webkit2gtk-driver, xvfb and xauth, and the
# node packages of tests/web (`npm ci` there). An engine that cannot be
# driven fails its part with the reason.
#
#   bash tools/test_web.sh [ENGINE...]    (chromium firefox webkit)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)

# emscripten's optimizer finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

cmake --preset web
cmake --build --preset web -j2
ctest --preset web --no-tests=error

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target mirtalon

if [ ! -d tests/web/node_modules ]; then
  (cd tests/web && npm ci --no-audit --no-fund)
fi

export MIRTALON_PAGE="$root/build/web/mirtalon.html"
export MIRTALON_PROGRAM="$root/build/release/mirtalon"
failed=()
for engine in "${engines[@]}"; do
  # WebKitGTK's browser has no headless mode: it gets a display of its own.
  wrap=()
  [ "$engine" != webkit ] || wrap=(xvfb-run -a)
  start=$(date +%s)
  echo "== the page in $engine"
  # Debian's selenium: the python3 of the system, whatever python3 is first
  # on the PATH.
  # The page's own conversions, then what it adds for a timetable's author.
  if ! MIRTALON_ENGINE="$engine" "${wrap[@]}" /usr/bin/python3 \
      tests/web/page_test.py ||
    ! MIRTALON_ENGINE="$engine" "${wrap[@]}" /usr/bin/python3 \
      tests/web/help_test.py; then
    failed+=("$engine")
  fi
  echo "== the page in $engine: $(( $(date +%s) - start )) s"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "the page failed in: ${failed[*]}" >&2
  exit 1
fi
