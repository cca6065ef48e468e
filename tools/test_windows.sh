#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and runs the unit tests and the
# end-to-end suite against mirtalon.exe under wine. Skips, with a notice and
# success, when the cross compiler or wine is missing; fails when wine's
# preloader is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${JOBS:-2}"

skip() {
  echo "Windows tests skipped: $1"
  exit 0
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 ||
  skip "x86_64-w64-mingw32-g++ not found (Debian package g++-mingw-w64-x86-64)"
wine=""
for candidate in wine wine64; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine="$candidate"
    break
  fi
done
[ -n "$wine" ] || skip "wine not found (Debian package wine)"

# wine puts the page of data every Windows process shares at 0x7ffe0000.
# Its preloader reserves that address before Linux lays out the process;
# without it, the heap Linux places at random covers the page about once in
# 8,000 starts, and wine ends the program with exit code 1 before it runs,
# silently under WINEDEBUG=-all. wine looks for the preloader beside its
# loader: /usr/lib/wine on Debian, beside the wine command elsewhere.
has_preloader() {
  local dir
  for dir in /usr/lib/wine "$(dirname "$(readlink -f "$(command -v "$wine")")")"; do
    [ -e "$dir/wine64-preloader" ] && return 0
  done
  return 1
}
if ! has_preloader; then
  echo "wine's preloader is missing (Debian package wine64-preloader):" \
    "without it about one start of the program in 8,000 fails at random"
  exit 1
fi

start=$SECONDS
echo "== Windows build (mingw preset)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target mirtalon core_tests unit_tests
exe="$root/build/mingw/mirtalon.exe"
core="$root/build/mingw/tests/core_tests.exe"
unit="$root/build/mingw/tests/unit_tests.exe"
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }

# The end-to-end tests are a native program that drives mirtalon.exe; the
# release build usually has it already, and then this build does nothing.
e2e="$root/build/release/tests/e2e_tests"
echo "== Native end-to-end tests (release preset)"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target e2e_tests

# One wine prefix for the whole run, in a temporary folder, made without a
# display and without the offers to install .NET or a browser engine.
prefix="$(mktemp -d "${TMPDIR:-/tmp}/mirtalon-wine.XXXXXX")"
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
unset WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

echo "== Wine prefix in $prefix"
"$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
# Keep one wine server up for all runs instead of one per program start.
wineserver -p >/dev/null 2>&1 || true

# One end-to-end test runs wine in Polish, since the order of wildcard
# matches follows the user's language; wine takes the language from glibc's
# locale, which is made here when the system has no pl_PL.UTF-8 (Debian
# package locales holds its source).
if ! locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; then
  mkdir "$prefix/locale"
  localedef -i pl_PL -f UTF-8 "$prefix/locale/pl_PL.UTF-8" || {
    echo "localedef could not make pl_PL.UTF-8 (Debian package locales)"
    exit 1
  }
  export MIRTALON_E2E_LOCPATH="$prefix/locale"
fi

echo "== Unit tests under wine"
# Each program runs once under wine, every case in it, rather than one
# wine start per case as CTest would (ctest --test-dir build/mingw does
# that, wine being the build's emulator): a start costs a large part of a
# second. A failure still names its case, in GoogleTest's own lines.
"$wine" "$core" --gtest_brief=1 </dev/null
"$wine" "$unit" --gtest_brief=1 </dev/null

echo "== End-to-end tests against mirtalon.exe under wine"
MIRTALON_E2E_RUNNER="$wine" MIRTALON_E2E_PROGRAM="$exe" "$e2e" --gtest_brief=1

echo "== Windows tests passed in $((SECONDS - start)) s"
