#!/usr/bin/env bash
# The page: the WebAssembly build (preset "web"), the core's unit tests run
# as WebAssembly under node, and the page's end-to-end tests in headless
# Chromium, held byte for byte against the native program (built with the
# release preset). Needs Debian's emscripten, node-acorn, chromium,
# chromium-driver and python3-selenium.
#
#   bash tools/test_web.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# emscripten's optimizer finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

cmake --preset web
cmake --build --preset web -j2
ctest --preset web --no-tests=error

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target mirtalon

# Debian's selenium: the python3 of the system, whatever python3 is first
# on the PATH.
MIRTALON_PAGE="$root/build/web/mirtalon.html" \
  MIRTALON_PROGRAM="$root/build/release/mirtalon" \
  /usr/bin/python3 tests/web/page_test.py
