#!/usr/bin/env bash
# Builds Qt for Windows from Debian's own source packages with Debian's MinGW-w64, once:
# the result is cached outside the checkout, keyed by the Qt version, the modules and the
# build options. Prints the install prefix on its last line.
#   qt.sh CACHE_DIR
set -euo pipefail
cache=$(realpath -m "${1:?cache folder}")
jobs=${LIRON_JOBS:-$(nproc)}

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)   # the host tools must match
source_packages=(qt6-base qt6-serialport)
extras=(qtbase-translations)  # what is added to the build (below), part of the key
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no
  -DFEATURE_tabletevent=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
)
key=$(printf '%s\n' "$qt_version" "${source_packages[@]}" "${extras[@]}" "${options[@]}" "$(cat "$(dirname "$0")/../../cmake/mingw-w64.cmake")" \
  | sha256sum | cut -c1-16)
prefix="$cache/qt-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The sources come through apt: a deb-src entry made from this machine's own deb entries (the
# same URIs, suites and components), in a file of its own that is removed afterwards.
srclist=/etc/apt/sources.list.d/liron-windows-src.sources
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$srclist" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:([^\n]* )?deb( |\n|$)/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; opts = ""; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i+1);
      for (j = i + 2; j <= NF; j++) printf " %s", $j; printf "\n\n" }' "$f"
  done
} > "$srclist"
trap 'rm -rf "$work"; rm -f "$srclist"; apt-get update -qq >/dev/null 2>&1 || true' EXIT
apt-get update -qq
(cd "$work" && apt-get source -qq --download-only "${source_packages[@]}" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)

toolchain="$(cd "$(dirname "$0")/../.." && pwd)/cmake/mingw-w64.cmake"
(cd "$work" && dpkg-source -x -q qt6-base_*.dsc qtbase >/dev/null)
cmake -S "$work/qtbase" -B "$work/build-base" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$work/configure-base.log" \
  || { tail -n 40 "$work/configure-base.log"; exit 1; }
cmake --build "$work/build-base" --parallel "$jobs" >"$work/build-base.log" \
  || { grep -m5 -B2 -A8 'error' "$work/build-base.log"; exit 1; }
cmake --install "$work/build-base" >/dev/null

(cd "$work" && dpkg-source -x -q qt6-serialport_*.dsc qtserialport >/dev/null)
cmake -S "$work/qtserialport" -B "$work/build-serialport" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQt6_DIR="$prefix/lib/cmake/Qt6" \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  >"$work/configure-serialport.log" || { tail -n 40 "$work/configure-serialport.log"; exit 1; }
cmake --build "$work/build-serialport" --parallel "$jobs" >"$work/build-serialport.log" \
  || { grep -m5 -B2 -A8 'error' "$work/build-serialport.log"; exit 1; }
cmake --install "$work/build-serialport" >/dev/null

# Qt's own texts are the same files on every platform: Debian's, of the same Qt version.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_*.qm "$prefix/translations/"

touch "$prefix/.complete"
echo "$prefix"
