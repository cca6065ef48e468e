#!/usr/bin/env bash
# Makes the release packages as the README tells a maintainer to and checks
# what they hold: the Debian package's fields and files, its program
# converting the example, its manual page, and the Windows zip's files and
# the version resource of its program. The zip is skipped, with a notice,
# when the mingw-w64 cross compiler is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${JOBS:-2}"
packages="$root/build/packages"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/mirtalon-packages.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# same WHAT WANT GOT: compares two texts and shows both when they differ.
same() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/  /' || true
  fi
}

# crlf_only FILE: true when every line of FILE ends with CR LF, the last one
# included, and no CR stands anywhere else.
crlf_only() {
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] &&
    ! LC_ALL=C grep -q $'\r.' "$1" && ! LC_ALL=C grep -qv $'\r$' "$1"
}

for tool in dpkg-deb dpkg-shlibdeps file man groff unzip; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "missing $tool (Debian packages: dpkg-dev file man-db groff-base unzip)"
    exit 1
  }
done

echo "== Debian package (release preset)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target mirtalon
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
  build/release/CMakeCache.txt)"
[ -n "$version" ] || { echo "no project version in the cache"; exit 1; }
rm -f "$packages"/mirtalon_*.deb "$packages"/mirtalon-*.zip
cpack --preset deb
deb="$packages/mirtalon_${version}_amd64.deb"
[ -f "$deb" ] || { echo "missing $deb"; exit 1; }

same "package fields" "Package: mirtalon
Version: $version
Architecture: amd64
Section: utils
Depends: " "$(for field in Package Version Architecture Section Depends; do
  echo "$field: $(dpkg-deb -f "$deb" "$field")"
done)"
[[ "$(dpkg-deb -f "$deb" Maintainer)" == *"<"*"@"*">" ]] ||
  fail "maintainer field: $(dpkg-deb -f "$deb" Maintainer)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] ||
  fail "description: a summary line and a paragraph"

same "package files" "./usr/bin/mirtalon
./usr/share/doc/mirtalon/CHANGELOG.md
./usr/share/doc/mirtalon/README.md
./usr/share/doc/mirtalon/examples/przyklad.roz
./usr/share/man/man1/mirtalon.1" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"

dpkg-deb -x "$deb" "$scratch/deb"
program="$scratch/deb/usr/bin/mirtalon"
work="$scratch/work"
mkdir "$work"
cp "$scratch/deb/usr/share/doc/mirtalon/examples/przyklad.roz" "$work/"
same "--version of the packaged program" "mirtalon $version" \
  "$("$program" --version </dev/null | tr -d '\r')"
out="$(cd "$work" && "$program" przyklad.roz </dev/null)" ||
  fail "the packaged program did not convert the example"
same "console of the packaged program" $'wczytywanie pliku roz: przyklad.roz\r
zapisywanie pliku srj: przyklad.srj\r
wykonano\r' "$out"
cmp "$work/przyklad.srj" examples/przyklad.srj ||
  fail "the packaged program's SRJ file differs from examples/przyklad.srj"

page="$scratch/deb/usr/share/man/man1/mirtalon.1"
warnings="$(groff -ww -z -man "$page" 2>&1)"
same "groff warnings on the manual page" "" "$warnings"
rendered="$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>"$scratch/man.err")" ||
  fail "man -l failed"
same "man -l errors" "" "$(cat "$scratch/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENCODINGS "EXIT STATUS" \
  FILES EXAMPLES; do
  grep -qx "$section" <<<"$rendered" || fail "manual page lacks $section"
done
grep -q "mirtalon $version" <<<"$rendered" ||
  fail "manual page does not name version $version"

echo "== Windows zip (mingw preset)"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then
  for tool in python3 wrestool icotool; do
    command -v "$tool" >/dev/null 2>&1 || {
      echo "missing $tool (Debian packages: python3 icoutils)"
      exit 1
    }
  done
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j "$jobs" --target mirtalon
  cpack --preset windows-zip
  zip="$packages/mirtalon-${version}-win64.zip"
  [ -f "$zip" ] || { echo "missing $zip"; exit 1; }
  top="mirtalon-${version}-win64"
  same "zip files" "$top/CHANGELOG.txt
$top/CZYTAJ.txt
$top/LICENSE.txt
$top/README.txt
$top/THIRD-PARTY-NOTICES.txt
$top/mirtalon.exe
$top/przyklad.roz" "$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)"
  unzip -q "$zip" -d "$scratch/zip"
  unpacked="$scratch/zip/$top"
  cmp "$unpacked/przyklad.roz" examples/przyklad.roz ||
    fail "the zip's example differs"

  # The texts as Notepad shows them right: CR LF line ends only, and the
  # UTF-8 mark on each guide and on every other text that holds more than
  # ASCII.
  for name in CZYTAJ.txt README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt \
    CHANGELOG.txt; do
    text="$unpacked/$name"
    crlf_only "$text" || fail "$name: not every line ends with CR LF"
    if [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
      marked=yes
    else
      marked=no
    fi
    case "$name" in
      CZYTAJ.txt | README.txt) wanted=yes ;;
      *) LC_ALL=C grep -q $'[\x80-\xff]' "$text" && wanted=yes || wanted=no ;;
    esac
    same "$name begins with the UTF-8 mark" "$wanted" "$marked"
  done
  for name in CZYTAJ.txt README.txt; do
    cmp "$unpacked/$name" "windows/$name" || fail "the zip's $name differs"
  done
  for pair in LICENSE:LICENSE.txt THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt \
    CHANGELOG.md:CHANGELOG.txt; do
    sed '1s/^\xef\xbb\xbf//' "$unpacked/${pair#*:}" | tr -d '\r' |
      cmp -s - "${pair%%:*}" || fail "${pair#*:} is not ${pair%%:*}"
  done
  guide="$(tr -d '\r' <"$unpacked/CZYTAJ.txt")"
  # Its words, with the lines joined: a name may be wrapped.
  words="$(tr -s ' \n' ' ' <<<"$guide")"
  for want in "shell:sendto" "*.roz" "wykonano" "przekonwertowano" \
    "Input line" "Więcej informacji" "Uruchom mimo to" "--version" \
    "Unable to open file" "Unable to create file" "Stream write error" \
    "Stream read error" "List index" "is an invalid integer" \
    "Invalid option" "LICENSE.txt" "THIRD-PARTY-NOTICES.txt"; do
    grep -qF -- "$want" <<<"$words" || fail "CZYTAJ.txt does not name $want"
  done
  for code in 0 1 2; do
    grep -q "^  $code  " <<<"$guide" ||
      fail "CZYTAJ.txt does not explain exit code $code"
  done

  # The icon Explorer shows: one group holding the five sizes.
  exe="$unpacked/mirtalon.exe"
  wrestool -x -t 14 "$exe" -o "$scratch/group.ico" ||
    fail "mirtalon.exe has no group icon"
  same "icon sizes" "16 24 32 48 256" "$(icotool -l "$scratch/group.ico" |
    sed -n 's/.*--width=\([0-9]*\).*/\1/p' | paste -sd ' ')"

  resources="$(x86_64-w64-mingw32-windres -i "$exe" -O rc)"
  IFS=. read -r major minor patch <<<"$version"
  for want in "FILEVERSION $major, $minor, $patch, 0" \
    "PRODUCTVERSION $major, $minor, $patch, 0" \
    "VALUE \"ProductName\", \"mirtalon\"" \
    "VALUE \"FileDescription\", \"ROZ to SRJ timetable converter\"" \
    "VALUE \"CompanyName\", \"The mirtalon authors\"" \
    "VALUE \"LegalCopyright\", \"Copyright (c) 2026 The mirtalon authors\"" \
    "VALUE \"FileVersion\", \"$version\"" \
    "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"OriginalFilename\", \"mirtalon.exe\"" \
    "1 24 /* RT_MANIFEST */" \
    "<activeCodePage xmlns=\"\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\"\">UTF-8</activeCodePage>" \
    "<longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true</longPathAware>"; do
    grep -qF "$want" <<<"$resources" || fail "mirtalon.exe lacks: $want"
  done
else
  echo "Windows zip skipped: x86_64-w64-mingw32-g++ not found" \
    "(Debian package g++-mingw-w64-x86-64)"
fi

if [ "$failures" -ne 0 ]; then
  echo "== $failures package checks failed"
  exit 1
fi
echo "== Packages checked: $deb${zip:+ and $zip}"
