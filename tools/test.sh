#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the normal build first, then the programs marked for the sanitizers under
# AddressSanitizer+UndefinedBehaviorSanitizer and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
configure() { # <dir> [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
run_tests() { # <dir> [ctest args...]
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

echo "== build"
configure build
cmake --build build -j "$jobs"
echo "== tests"
run_tests build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DLINECAST_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs" --target sanitize_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build-asan -L sanitize

echo "== ThreadSanitizer"
configure build-tsan -DLINECAST_SANITIZE=thread
cmake --build build-tsan -j "$jobs" --target sanitize_tests
# ThreadSanitizer needs the classic address-space layout on recent kernels.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L sanitize

echo "== all tests passed"
