#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp

# The suite runs in an empty home of its own: anything found there afterwards
# was written outside the tests' temporary folders.
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVO_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  local home
  home=$(mktemp -d)
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
    echo "the suite wrote outside its temporary folders:"
    find "$home" -mindepth 1
    exit 1
  fi
  rmdir "$home"
}

echo "== normal build"
run_suite build/normal
echo "== sanitizer build"
run_suite build/asan -DZELVO_SANITIZE=ON -DZELVO_BUILD_BENCH=OFF
