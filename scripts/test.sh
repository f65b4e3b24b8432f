#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, a build under
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, short runs of the fuzz
# targets, clang-tidy, the Debian package checked as Debian would check it, and the Windows
# build with its tests under wine and its installer tried there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export QT_QPA_PLATFORM=offscreen

scripts/install-deps.sh windows

echo "== normal build and tests (at ${SECONDS} s)"
scripts/build.sh build-test
ctest --test-dir build-test --output-on-failure -j2

echo "== sanitizer build and tests (at ${SECONDS} s)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLIRON_SANITIZE=ON -DLIRON_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j2

echo "== fuzz targets (at ${SECONDS} s)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLIRON_BUILD_FUZZERS=ON -DLIRON_BUILD_TESTS=OFF -DLIRON_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target fuzz_hex_reader fuzz_cell_text fuzz_srecord_reader fuzz_elf_reader
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  corpus=$(mktemp -d)
  "$fuzzer" -max_total_time=20 -rss_limit_mb=1024 -timeout=5 "$corpus" "$root/fuzz/seeds" 2>&1 | tail -n 2
  rm -rf "$corpus"
done

echo "== Debian package (at ${SECONDS} s)"
scripts/check-package.sh

echo "== Windows build, its tests under wine, the installer (at ${SECONDS} s)"
scripts/windows.sh "$root/build-windows"
ctest --test-dir build-windows --output-on-failure -j2
scripts/windows/check-installer.sh build-windows

echo "== clang-tidy (at ${SECONDS} s)"
scripts/tidy.sh build-test
echo "all test stages passed in ${SECONDS} s"
