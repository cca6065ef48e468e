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
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j "$jobs" --target mirtalon
  cpack --preset windows-zip
  zip="$packages/mirtalon-${version}-win64.zip"
  [ -f "$zip" ] || { echo "missing $zip"; exit 1; }
  top="mirtalon-${version}-win64"
  same "zip files" "$top/README.md
$top/mirtalon.exe
$top/przyklad.roz" "$(unzip -Z1 "$zip" | grep -v '/$' | sort)"
  unzip -q "$zip" -d "$scratch/zip"
  cmp "$scratch/zip/$top/przyklad.roz" examples/przyklad.roz ||
    fail "the zip's example differs"
  resources="$(x86_64-w64-mingw32-windres -i "$scratch/zip/$top/mirtalon.exe" \
    -O rc)"
  IFS=. read -r major minor patch <<<"$version"
  for want in "FILEVERSION $major, $minor, $patch, 0" \
    "PRODUCTVERSION $major, $minor, $patch, 0" \
    "VALUE \"ProductName\", \"mirtalon\"" \
    "VALUE \"FileDescription\", \"ROZ to SRJ timetable converter\"" \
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
