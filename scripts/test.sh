#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test twice —
# a GCC build, and a Clang build under AddressSanitizer and UndefinedBehaviorSanitizer
# (which also builds the fuzz targets). Warnings are errors in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=${LUMENO_JOBS:-$(nproc)}  # a shared machine can ask for fewer
configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/build/$dir" -G Ninja -DLUMENO_WERROR=ON "$@"
  cmake --build "$root/build/$dir" -j "$jobs"
}

configure_and_build gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
ctest --test-dir "$root/build/gcc" --output-on-failure -j "$jobs" --timeout 300

configure_and_build asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMENO_SANITIZE=ON -DLUMENO_FUZZ=ON -DLUMENO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/scripts/lsan-suppressions.txt" \
  ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" --timeout 600
