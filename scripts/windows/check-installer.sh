#!/usr/bin/env bash
# Tries the installer as a Windows user would, under wine in a new prefix: a silent install,
# the Start-menu entries and the entry in the list of installed programs, the installed
# liron-cli.exe (its version and one emulated write), then the uninstaller, after which
# nothing of ours is left.
#   check-installer.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?build folder}")
installer=$(ls "$build"/dist/liron-*-setup.exe)
version=$(basename "$installer" | sed 's/^liron-\(.*\)-setup\.exe$/\1/')
hex="$build/tests/image/formats/atmega16.hex"

work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/wine" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
wineboot -i >/dev/null 2>&1
fail() { echo "installer check: $*" >&2; exit 1; }

timeout 300 wine "$installer" /S '/D=C:\Liron'
wineserver -w
folder="$WINEPREFIX/drive_c/Liron"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Liron"
for file in liron.exe liron-cli.exe Qt6Core.dll qt.conf translations/qtbase_ru.qm plugins/platforms/qwindows.dll uninstall.exe; do
  [ -f "$folder/$file" ] || fail "$file was not installed"
done
for entry in "Liron.lnk" "Liron — командная строка.lnk" "Удалить Liron.lnk"; do
  [ -f "$menu/$entry" ] || fail "no Start-menu entry $entry"
done
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Liron' /v DisplayName 2>/dev/null \
  | tr -d '\r' | grep -q "Liron $version" || fail "no entry in the list of installed programs"

printed=$(timeout 120 wine 'C:\Liron\liron-cli.exe' --version | tr -d '\r')
[ "$printed" = "liron-cli $version" ] || fail "liron-cli.exe --version printed '$printed'"
cp "$hex" "$work/main.hex"
(cd "$work" && timeout 120 wine 'C:\Liron\liron-cli.exe' -qq -c dryrun -p m16 -U flash:w:main.hex) \
  || fail "the installed liron-cli.exe did not write the emulated chip"

timeout 300 wine 'C:\Liron\uninstall.exe' /S
wineserver -w
[ ! -e "$folder" ] || fail "the uninstaller left $(cd "$folder" && find . | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu folder"
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Liron' >/dev/null 2>&1; then
  fail "the uninstaller left the entry in the list of installed programs"
fi
echo "installer check: installed, ran and uninstalled liron $version"
