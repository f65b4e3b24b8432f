#!/usr/bin/env bash
# Installs what is needed, builds and starts the programmer. Arguments go to the program
# (for example --emulate).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DLIRON_BUILD_TESTS=OFF -DLIRON_BUILD_BENCHMARKS=OFF
exec "$root/build/src/app/liron" "$@"
