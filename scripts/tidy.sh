#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the sources and prints what it finds.
# Exit status 1 for any warning, and for a file that clang-tidy cannot compile.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-test}
[ -f "$build/compile_commands.json" ] || scripts/build.sh "$build"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# Every subsystem's sources, each programmer's folder (src/programmers/NAME/) among them.
ls src/*/*.cpp src/programmers/*/*.cpp | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet >"$out" 2>&1 || status=$?
if grep -qE "(warning|error):" "$out" || [ "$status" -ne 0 ]; then
  grep -v "warnings generated" "$out" || true
  echo "clang-tidy: findings above (exit status $status)" >&2
  exit 1
fi
echo "clang-tidy: no warnings"
