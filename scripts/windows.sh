#!/usr/bin/env bash
# Builds Liron for Windows on Debian 12, from Debian's packages alone: Qt from Debian's own
# source packages (built once and cached), both programs and their tests cross-built with
# MinGW-w64, then the installer (NSIS) and a portable zip of the same files.
#   windows.sh [BUILD_DIR]
# BUILD_DIR defaults to ~/.cache/liron/windows-build, outside the sources' tree; the
# installer, the zip and their SHA-256 sums are left in BUILD_DIR/dist.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${LIRON_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/liron}
build=$(realpath -m "${1:-$cache/windows-build}")

"$root/scripts/install-deps.sh" windows
qt=$("$root/scripts/windows/qt.sh" "$cache" | tail -n 1)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$qt" \
  -DLIRON_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build"

version=$(sed -n 's/^project(liron VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
stage="$build/stage"
dist="$build/dist"
rm -rf "$stage" "$dist"
mkdir -p "$dist"
cmake --install "$build" --prefix "$stage" >/dev/null
x86_64-w64-mingw32-strip "$stage"/*.exe

# The uninstaller removes exactly the files the installer put there, then their folders.
filelist="$build/uninstall-files.nsh"
(cd "$stage" && {
  find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
}) > "$filelist"
installer="$dist/liron-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" -DFILELIST="$filelist" \
  -DICON="$build/packaging/liron.ico" "$root/packaging/windows/liron.nsi"

zip_root="liron-$version"
rm -rf "$build/zip" && mkdir -p "$build/zip" && cp -r "$stage" "$build/zip/$zip_root"
(cd "$build/zip" && TZ=UTC find "$zip_root" -exec touch -d @"${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}" {} + \
  && zip -qrX "$dist/liron-$version-windows-x64.zip" "$zip_root")
(cd "$dist" && sha256sum -- *.exe *.zip > SHA256SUMS)
echo "== Windows build in $build"
cat "$dist/SHA256SUMS"
