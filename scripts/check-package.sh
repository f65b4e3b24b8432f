#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian would: lintian, the desktop entry, the
# AppStream metainfo, the manual pages, the bash completion, and an install into a throwaway
# root from which the programs run and which the removal leaves empty.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

deb=$(scripts/package.sh)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
echo "checking $deb (version $version)"

echo "== lintian (errors fail, warnings are listed)"
lintian_status=0
lintian_out=$(lintian --fail-on error --info "$deb" 2>&1) || lintian_status=$?
grep -v "running with root privileges" <<<"$lintian_out" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

tree=$work/contents
dpkg-deb -x "$deb" "$tree"
expected=(
  usr/bin/liron
  usr/lib/udev/rules.d/60-liron-programmer.rules
  usr/share/applications/liron.desktop
  usr/share/metainfo/liron.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/liron.svg
  usr/share/icons/hicolor/48x48/apps/liron.png
  usr/share/icons/hicolor/128x128/apps/liron.png
  usr/share/man/man1/liron.1.gz
  usr/share/doc/liron/copyright
  usr/share/doc/liron/changelog.gz
  usr/bin/liron-cli
  usr/share/man/man1/liron-cli.1.gz
  usr/share/bash-completion/completions/liron-cli
)
for file in "${expected[@]}"; do
  [ -f "$tree/$file" ] || fail "the package lacks /$file"
done
for size in 48 128; do
  png=$tree/usr/share/icons/hicolor/${size}x${size}/apps/liron.png
  [ -f "$png" ] || continue
  # Width and height: the first two big-endian words of the IHDR chunk.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$width x $height" = "$size x $size" ] || fail "the ${size} px icon is ${width}x${height}"
done

echo "== desktop entry and AppStream metainfo"
desktop-file-validate "$tree/usr/share/applications/liron.desktop" || fail "desktop-file-validate"
# The id is not reverse-DNS: the project has no domain of its own to build one from.
# validate-tree also checks that the metainfo's desktop entry is in the package.
appstreamcli validate-tree --no-net --override=cid-desktopapp-is-not-rdns=info "$tree" \
  || fail "appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/liron.metainfo.xml" \
  || fail "the metainfo does not name release $version"

echo "== manual pages"
for page in "$tree"/usr/share/man/man1/liron.1.gz "$tree"/usr/share/man/man1/liron-cli.1.gz; do
  [ -f "$page" ] || continue
  # The way lintian renders them: every groff warning is a fault.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
  zcat "$page" | grep -q "^\.TH .* \"liron $version\"" || fail "$(basename "$page") does not carry version $version"
done

echo "== bash completion"
completion=$tree/usr/share/bash-completion/completions/liron-cli
mkdir -p "$work/files/firmware" && touch "$work/files/firmware.hex" "$work/files/fuses.bin"
# Each line: the command line typed so far | the words offered, as bash splits them at ':'.
cases='liron-cli -p m1|m16 m128
liron-cli -p 1882|1882ve53u 1882vm1t
liron-cli -B 6|62.5kHz
liron-cli -B a|auto
liron-cli --target-clock 3|32kHz
liron-cli -U ef|efuse:
liron-cli -U userarray:|w: r: v:
liron-cli -U flash:w:fi|firmware/ firmware.hex
liron-cli -U eeprom:r:fuses.bin:|a i s r e m h d
liron-cli -U flash:w:firmware.hex:h|h
liron-cli -c d|dryrun
liron-cli -c u|usbasp
liron-cli --js|--json
liron-cli --emulate=fu|fuses.bin'
completion_out=$(cd "$work/files" && bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  compopt() { :; }
  while IFS="|" read -r line want; do
    # Readline makes the word breaks ":" and "=" words of their own.
    read -r -a words <<<"$(sed -E "s/([:=])/ \1 /g" <<<"$line")"
    [[ $line == *[:=] ]] && words+=("")
    COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    _liron_cli liron-cli "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    got=$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
    want=$(tr " " "\n" <<<"$want" | sort | tr "\n" " ")
    [ "$got" = "$want" ] || echo "\"$line\" offers [$got], expected [$want]"
  done <<<"$2"' _ "$completion" "$cases" 2>&1)
[ -z "$completion_out" ] || fail "completion: $completion_out"

echo "== install into a throwaway root, run, remove"
rootfs=$work/root
mkdir -p "$rootfs/var/lib/dpkg/info" "$rootfs/var/lib/dpkg/updates"
touch "$rootfs/var/lib/dpkg/status" "$rootfs/var/lib/dpkg/available"
# The root holds only this package: its libraries come from the host, its maintainer scripts
# run outside the root (they see DPKG_ROOT and leave udev alone).
dpkg_root=(dpkg "--root=$rootfs" --force-not-root --force-depends --force-script-chrootless --log=/dev/null)
# dpkg lists every dependency it does not find there; shown only when the install fails.
"${dpkg_root[@]}" --install "$deb" >"$work/dpkg.log" 2>&1 \
  || fail "dpkg --install into the throwaway root: $(cat "$work/dpkg.log")"
got=$("$rootfs/usr/bin/liron" --version 2>&1) || true
[ "$got" = "liron $version" ] || fail "liron --version printed \"$got\""
if [ -x "$rootfs/usr/bin/liron-cli" ]; then
  got=$("$rootfs/usr/bin/liron-cli" --version 2>&1) || fail "liron-cli --version failed"
  grep -qF "$version" <<<"$got" || fail "liron-cli --version printed \"$got\""
  # Three bytes in the h format; which three is the emulator's business, tested with it.
  got=$("$rootfs/usr/bin/liron-cli" --emulate -p m128 -U signature:r:-:h 2>/dev/null) \
    || fail "liron-cli --emulate -p m128 -U signature:r:-:h failed"
  grep -qxiE '0x[0-9a-f]{2}(,0x[0-9a-f]{2}){2}' <<<"$got" || fail "the emulated signature read printed \"$got\""
  # Every option the program knows is documented and completed.
  options=$("$rootfs/usr/bin/liron-cli" --help 2>&1 | grep -oE '(^|[][ ,|])--?[A-Za-z][-A-Za-z]*' \
    | sed -E 's/^[][ ,|]//' | sort -u)
  manual=$(zcat "$tree/usr/share/man/man1/liron-cli.1.gz" | sed 's/\\-/-/g')
  for option in $options; do
    grep -qE -- "(^|[^-A-Za-z])$option([^-A-Za-z]|$)" <<<"$manual" || fail "liron-cli.1 does not document $option"
    grep -qE -- "(^|[^-A-Za-z])$option([^-A-Za-z]|$)" "$completion" || fail "the completion does not offer $option"
  done
else
  fail "liron-cli did not install into the throwaway root"
fi
"${dpkg_root[@]}" --purge liron >"$work/dpkg.log" 2>&1 \
  || fail "dpkg --purge from the throwaway root: $(cat "$work/dpkg.log")"
left=$(find "$rootfs" -mindepth 1 -not -path "$rootfs/var/lib/dpkg*" -not -type d)
[ -z "$left" ] || fail "the removal left files behind: $left"

if [ "$failures" -ne 0 ]; then
  echo "package checks: $failures failed" >&2
  exit 1
fi
echo "package checks passed"
