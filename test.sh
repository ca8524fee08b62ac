#!/usr/bin/env bash
# Sets up, builds and runs every test: first the normal build (g++,
# RelWithDebInfo) through CTest, then the unit tests again in a clang
# AddressSanitizer + UBSan build at -O0, which also checks that the golden
# values hold under a second compiler and without optimisation.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
ewt_install_packages

echo "test: normal build in build/ (g++, RelWithDebInfo)"
ewt_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
status=0
(cd "$ewt_root/build" && ctest --output-on-failure -j "$(ewt_jobs)") || status=$?

echo "test: sanitizer build in build-asan/ (clang, -O0, ASan + UBSan)"
ewt_build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DEWT_SANITIZE=ON -DEWT_BENCH=OFF
asan_status=0
(cd "$ewt_root/build-asan" &&
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
  LSAN_OPTIONS="suppressions=$ewt_root/scripts/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --output-on-failure -j "$(ewt_jobs)" -L unit) || asan_status=$?

if [ $status -ne 0 ]; then echo "test: the normal run FAILED (see above)"; fi
if [ $asan_status -ne 0 ]; then echo "test: the sanitizer run FAILED"; fi
[ $status -eq 0 ] && [ $asan_status -eq 0 ]
