#!/usr/bin/env bash
# Makes docs/window.png and docs/window-wine.png, the README's pictures of the window: the
# program's own window over the emulated programmer, an ATmega16 program (built by avr-gcc for
# the tests) opened and written, drawn on a virtual display (Xvfb), on Linux and, from the
# Windows build, under wine; and docs/settings.png, the settings tab with the programmer list. Run it again when the window changes:
#   bash scripts/screenshot.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
# Needs Debian's xvfb (xvfb-run), and avr-gcc for the program, as the tests do; the Windows
# build is made by scripts/windows.sh when it is not there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-test}")
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target liron-window-picture test_image_format_files
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/tests/image/formats/atmega16.hex" "$work/main.hex"
# A settings folder of its own: the picture never depends on, or changes, the user's.
# The file is named from the folder it is in, as a user opening it there would see it.
(cd "$work" && XDG_CONFIG_HOME=$work xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
  "$build/tools/liron-window-picture" main.hex "$root/docs/window.png")
echo "$root/docs/window.png"
(cd "$work" && XDG_CONFIG_HOME=$work xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
  "$build/tools/liron-window-picture" --settings arduino_as_isp "$root/docs/settings.png")
echo "$root/docs/settings.png"

windows=$(realpath -m "${2:-${XDG_CACHE_HOME:-$HOME/.cache}/liron/windows-build}")
[ -f "$windows/wine.sh" ] || "$root/scripts/windows.sh" "$windows"
cmake --build "$windows" --target liron-window-picture
(cd "$work" && xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
  "$windows/wine.sh" "$windows/tools/liron-window-picture.exe" main.hex "$root/docs/window-wine.png")
echo "$root/docs/window-wine.png"
