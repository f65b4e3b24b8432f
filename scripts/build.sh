#!/usr/bin/env bash
# Configures and builds one build directory: build.sh DIR [cmake options...]
# DIR may be relative (to the current directory) or absolute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "$1")
shift
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir"
