#!/usr/bin/env bash
# Builds and runs every test: the native release build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then (when their scripts
# are present) the Windows build under wine, the release packages, the
# time-bounded fuzz runs and the small benchmark. Prints a summary; exits
# non-zero when any step fails.
#
#   bash tools/test_all.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

names=()
results=()
failed=0

# step NAME COMMAND...: runs one step, records whether it passed and how long
# it took, and goes on to the next step either way.
step() {
  local name="$1"
  shift
  local start=$SECONDS
  echo
  echo "=== $name"
  if "$@"; then
    results+=("passed  $(( SECONDS - start ))s")
  else
    results+=("FAILED  $(( SECONDS - start ))s")
    failed=1
  fi
  names+=("$name")
}

# Inside a function run as a condition, set -e is off: chain with && so
# that a failed build never lets the tests run on old binaries.
native() {
  cmake --preset release &&
    cmake --build --preset release -j2 &&
    ctest --preset release -j2 --no-tests=error
}

# LeakSanitizer needs ptrace-like access some containers deny; use it where
# it works and say so where it does not.
sanitize() {
  cmake --preset sanitize &&
    cmake --build --preset sanitize -j2 || return 1
  local leaks=1 probe
  probe=$(ASAN_OPTIONS=detect_leaks=1 build/sanitize/mirtalon -h 2>&1 \
    </dev/null || true)
  if [[ "$probe" == *LeakSanitizer* ]]; then
    echo "LeakSanitizer does not work here: leak detection off"
    leaks=0
  fi
  ASAN_OPTIONS="detect_leaks=$leaks" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --preset sanitize -j2 --no-tests=error
}

step "native release build and tests" native
step "sanitizer build and tests (ASan, UBSan)" sanitize
if [ -f tools/test_windows.sh ]; then
  step "Windows build and tests under wine" bash tools/test_windows.sh
fi
if [ -f tools/test_packages.sh ]; then
  step "packages (Debian package, Windows zip)" bash tools/test_packages.sh
fi
if [ -f tools/test_web.sh ]; then
  step "web page (WebAssembly, core tests under node, Chromium, Firefox, WebKitGTK)" \
    bash tools/test_web.sh
fi
if [ -f tools/fuzz_run.sh ]; then
  step "fuzzing (time-bounded)" bash tools/fuzz_run.sh
fi
if [ -f bench/run.sh ]; then
  step "benchmark (small)" bash bench/run.sh --small
fi

echo
echo "=== summary"
for i in "${!names[@]}"; do
  printf '  %-8s %-8s %s\n' "${results[$i]%% *}" "${results[$i]##* }" \
    "${names[$i]}"
done
if [ "$failed" -ne 0 ]; then
  echo "SOME STEPS FAILED"
  exit 1
fi
echo "ALL STEPS PASSED"
