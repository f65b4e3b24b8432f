#!/usr/bin/env bash
# Builds the Debian package of Liron into build-package/deb/ and prints its path. Idempotent:
# reuses build-package/ (no tests, no benchmarks) and rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh >&2

# The dates in the man pages, metainfo and changelog follow the last commit, so a package repeats.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
# Debian's own compiler and linker flags (hardening), as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLIRON_BUILD_TESTS=OFF -DLIRON_BUILD_BENCHMARKS=OFF -DLIRON_BUILD_FUZZERS=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $flags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package >&2
cpack --config build-package/CPackConfig.cmake -B build-package/deb >&2
ls "$root"/build-package/deb/liron_*.deb
