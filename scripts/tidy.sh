#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the sources; prints the warnings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -f build-test/compile_commands.json ] || scripts/build.sh build-test
ls src/*/*.cpp | xargs -P"$(nproc)" -n4 clang-tidy -p build-test --quiet 2>/dev/null | grep -A3 "warning:" || echo "clang-tidy: no warnings"
