#!/usr/bin/env bash
# Makes the release files in build/packages as the README tells a user to,
# and checks what they hold: the Debian package's fields and files, its
# program converting the example and hardened as Debian's are, its manual
# page, copyright file and changelog, lintian's verdict on it, the manual
# page of an install into a prefix of one's own, the page for the browser
# under its release name, the Windows zip's files and the version resource
# and imports of its program; then writes SHA256SUMS over them and checks
# it with sha256sum -c. Then it runs the README's quick start and its
# Windows commands as written in a fresh clone in another folder, counting
# the lines the quick start prints, and makes the packages again there
# under the umask 077, which must match SHA256SUMS byte for byte. The page
# is skipped, with a notice, when emscripten is missing, and the zip when
# the page or the mingw-w64 cross compiler is.
set -euo pipefail
# The build dates the packages itself, by the last commit.
unset SOURCE_DATE_EPOCH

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

for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file man groff unzip \
  lintian hardening-check git python3 gzip cmp sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "missing $tool (Debian packages: dpkg-dev file man-db groff-base" \
      "unzip lintian devscripts git python3 gzip diffutils coreutils)"
    exit 1
  }
done

# The tags lintian may give besides none at all, each with the reason it
# stays. Errors and warnings are never accepted.
expected_tags=(
  "I: hardening-no-fortify-functions" "The Linux release build is compiled
  with _FORTIFY_SOURCE=2, but the only calls lintian counts as fortifiable
  (read, readlink, readlinkat, realpath) take buffers whose size is known
  only at run time, so glibc has no checked variant to put in their place."
)

echo "== Debian package (release preset)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target mirtalon
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
  build/release/CMakeCache.txt)"
[ -n "$version" ] || { echo "no project version in the cache"; exit 1; }
# The release's files as the README and the guides name them, this version
# in each; and every link of the README and of doc/ to a file that exists.
same "file names and versions of another release in README.md and the guides" "" \
  "$(grep -oHE 'mirtalon[-_ ][0-9]+\.[0-9]+\.[0-9]+' README.md \
    windows/CZYTAJ.txt windows/README.txt | grep -vE "[-_ ]${version//./\\.}\$" ||
    true)"
for markdown in README.md doc/*.md; do
  for link in $(grep -oE '\]\([^)#]+' "$markdown" | sed 's/^](//' |
    grep -vE '^[a-z]+:' || true); do
    [ -e "$(dirname "$markdown")/$link" ] || fail "$markdown links to $link, which is missing"
  done
done
rm -f "$packages"/mirtalon_*.deb "$packages"/mirtalon-*.zip \
  "$packages"/mirtalon-*.html "$packages"/SHA256SUMS
cpack --preset deb
deb="$packages/mirtalon_${version}_amd64.deb"
[ -f "$deb" ] || { echo "missing $deb"; exit 1; }

same "package fields" "Package: mirtalon
Version: $version
Architecture: amd64
Section: utils" "$(for field in Package Version Architecture Section; do
  echo "$field: $(dpkg-deb -f "$deb" "$field")"
done)"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6; do
  [[ ", $depends," == *", $library ("* ]] ||
    fail "Depends names no $library: $depends"
done
[[ "$(dpkg-deb -f "$deb" Maintainer)" == *"<"*"@"*">" ]] ||
  fail "maintainer field: $(dpkg-deb -f "$deb" Maintainer)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] ||
  fail "description: a summary line and a paragraph"
# The description says what a ROZ file holds in the README's words: its
# second sentence, from "A ROZ file holds" to the first full stop.
sentence="$(sed -n '/^`mirtalon` converts/,/^$/p' README.md | tr -s ' \n' ' ' |
  sed -n 's/.*\(A ROZ file holds[^.]*\.\).*/\1/p')"
[ -n "$sentence" ] || fail "README.md's opening says nothing of what a ROZ file holds"
[[ "$(dpkg-deb -f "$deb" Description | tr -s ' \n' ' ')" == *"$sentence"* ]] ||
  fail "the package's description lacks the README's sentence: $sentence"

same "package files" "./usr/bin/mirtalon
./usr/share/doc/mirtalon/README.md.gz
./usr/share/doc/mirtalon/changelog.gz
./usr/share/doc/mirtalon/copyright
./usr/share/doc/mirtalon/examples/przyklad.roz
./usr/share/man/man1/mirtalon.1.gz" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
same "package directories not 0755 root/root" "" \
  "$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" ||
    $2 != "root/root") { print $1, $2, $6 }')"

dpkg-deb -x "$deb" "$scratch/deb"
program="$scratch/deb/usr/bin/mirtalon"
work="$scratch/work"
mkdir "$work"
cp "$scratch/deb/usr/share/doc/mirtalon/examples/przyklad.roz" "$work/"
file -b "$program" | grep -q "dynamically linked" ||
  fail "the packaged program is not dynamically linked: $(file -b "$program")"
same "--version of the packaged program" "mirtalon $version" \
  "$("$program" --version </dev/null | tr -d '\r')"
out="$(cd "$work" && "$program" przyklad.roz </dev/null)" ||
  fail "the packaged program did not convert the example"
same "console of the packaged program" $'wczytywanie pliku roz: przyklad.roz\r
zapisywanie pliku srj: przyklad.srj\r
wykonano\r' "$out"
cmp "$work/przyklad.srj" examples/przyklad.srj ||
  fail "the packaged program's SRJ file differs from examples/przyklad.srj"

# Hardened as Debian builds its packages. The control-flow check cannot
# pass on Debian 12, whose start files lack the note it looks for; the
# fortify check has the reason of lintian's tag below.
hardening="$(hardening-check --nocfprotection --nofortify "$program" 2>&1)" ||
  fail "hardening-check failed on the packaged program"
echo "$hardening"
for want in "Position Independent Executable: yes" "Stack protected: yes" \
  "Read-only relocations: yes" "Immediate binding: yes"; do
  grep -qF " $want" <<<"$hardening" || fail "hardening-check: not \"$want\""
done

# Compressed files: gzip -9n leaves the header's name out and its time 0,
# and the best compression sets the header's flag 02.
doc="$scratch/deb/usr/share/doc/mirtalon"
for gz in "$scratch/deb/usr/share/man/man1/mirtalon.1.gz" "$doc/changelog.gz" \
  "$doc/README.md.gz"; do
  same "gzip header of ${gz#"$scratch/deb"}" "1f 8b 08 00 00 00 00 00 02" \
    "$(od -An -tx1 -N9 "$gz" | xargs)"
done
zcat "$doc/README.md.gz" | cmp -s - README.md ||
  fail "README.md.gz is not README.md"

# The copyright file in Debian's machine-readable format, with the licence
# of LICENSE.
copyright="$doc/copyright"
same "copyright file header" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$(head -n 1 "$copyright")"
for line in "Files: *" "Copyright: 2026 The mirtalon authors" "License: Expat"; do
  grep -qxF "$line" "$copyright" || fail "copyright file lacks: $line"
done
same "licence text of the copyright file" \
  "$(sed -n '/^Permission is hereby granted/,$p' LICENSE)" \
  "$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 |
    sed 's/^ //; s/^\.$//')"

# The changelog in Debian's format, its newest entry this version, signed
# by the package's maintainer; every entry dated by its heading in
# CHANGELOG.md, whose Unreleased section is left out.
zcat "$doc/changelog.gz" >"$scratch/changelog"
same "newest changelog entry" "Version: $version
Distribution: unstable
Urgency: medium
Maintainer: $(dpkg-deb -f "$deb" Maintainer)" "$(for field in Version \
  Distribution Urgency Maintainer; do
  echo "$field: $(dpkg-parsechangelog -l "$scratch/changelog" -S "$field")"
done)"
# Every version of CHANGELOG.md with the day its heading gives.
same "changelog versions and days" \
  "$(sed -n 's/^## \([0-9.]*\) (\(.*\))$/\1 \2/p' CHANGELOG.md)" \
  "$(dpkg-parsechangelog -l "$scratch/changelog" --all --format rfc822 |
    while IFS= read -r line; do
      case "$line" in
        "Version: "*) printf '%s ' "${line#Version: }" ;;
        "Date: "*) date -u -d "${line#Date: }" +%F ;;
      esac
    done)"
same "changelog items reaching column 80" "" \
  "$(grep '^  ' "$scratch/changelog" | awk 'length > 79')"

# page_names_prefix PAGE PREFIX: the manual page names the program, the
# example and the licence under PREFIX, and no other folder for them.
page_names_prefix() {
  local text want
  # The paths as they are typed: "\-" is a plain -, "\(dq" a double quote.
  text="$(sed 's/\\-/-/g; s/\\(dq/"/g' "$1")"
  for want in "Usage: $2/bin/mirtalon -h" \
    ".I \"$2/share/doc/mirtalon/examples/przyklad.roz\"" \
    "cp $2/share/doc/mirtalon/examples/przyklad.roz ." \
    ".IR \"$2/share/doc/mirtalon/copyright\" ."; do
    grep -qxF -- "$want" <<<"$text" || fail "the manual page lacks: $want"
  done
  same "other folders the manual page names for its files" "" \
    "$(grep -oE '/(usr|opt|home)[^ "]*mirtalon[^ "]*' <<<"$text" |
      grep -vF "$2/" || true)"
}

page="$scratch/mirtalon.1"
zcat "$scratch/deb/usr/share/man/man1/mirtalon.1.gz" >"$page"
page_names_prefix "$page" /usr
warnings="$(groff -ww -z -man "$page" 2>&1)"
same "groff warnings on the manual page" "" "$warnings"
rendered="$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>"$scratch/man.err")" ||
  fail "man -l failed"
same "man -l errors" "" "$(cat "$scratch/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENCODINGS "EXIT STATUS" \
  FILES EXAMPLES COPYRIGHT "SEE ALSO"; do
  grep -qx "$section" <<<"$rendered" || fail "manual page lacks $section"
done
grep -q "mirtalon $version" <<<"$rendered" ||
  fail "manual page does not name version $version"
same "usage line of the packaged program" "$(grep -o 'Usage: /usr/bin/mirtalon -h' \
  <<<"$rendered" | head -n 1)" "$(
  cd "$scratch/deb" && "$program" -h </dev/null | tr -d '\r' |
    sed "s#$scratch/deb##")"

echo "== cmake --install into a prefix of one's own"
# A folder name with a space and a -, both of which the page must keep.
own="$scratch/own prefix-1"
cmake --install build/release --prefix "$own" >/dev/null
zcat "$own/share/man/man1/mirtalon.1.gz" >"$scratch/own.1"
page_names_prefix "$scratch/own.1" "$own"
same "groff warnings on the manual page of $own" "" \
  "$(groff -ww -z -man "$scratch/own.1" 2>&1)"
for file in bin/mirtalon share/doc/mirtalon/examples/przyklad.roz \
  share/doc/mirtalon/copyright; do
  [ -f "$own/$file" ] || fail "the install into $own lacks $file"
done

echo "== lintian"
lintian_status=0
lintian --pedantic --display-info --fail-on error,warning "$deb" \
  >"$scratch/lintian" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$scratch/lintian" || true
[ "$lintian_status" -eq 0 ] || fail "lintian: errors or warnings (status $lintian_status)"
given="$(grep -E '^[EWIPXCNO]: ' "$scratch/lintian" | awk '{ print $1, $3 }' |
  sort -u)"
expected="$(for ((i = 0; i < ${#expected_tags[@]}; i += 2)); do
  echo "${expected_tags[i]}"
done | sort -u)"
same "lintian tags (fix the package, or list the tag with its reason)" \
  "$expected" "$given"
same "lintian overrides in the package" "" \
  "$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep lintian || true)"

echo "== The page for the browser (web preset)"
# Beside the packages as mirtalon-VERSION.html, made by a target of its own,
# and in the zip as mirtalon.html.
page_html=""
if command -v emcc >/dev/null 2>&1; then
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs" --target page_package
  page_html="$packages/mirtalon-${version}.html"
  [ -f "$page_html" ] || { echo "missing $page_html"; exit 1; }
  cmp "$page_html" build/web/mirtalon.html ||
    fail "${page_html##*/} is not the page built"
else
  echo "The page skipped: emscripten not found (Debian packages emscripten" \
    "node-acorn)"
fi

# The README's commands that make the zip, as they stand under its heading
# "Windows zip" (the apt-get line left out): the page first, then the
# program, then the zip.
windows_commands="$(awk '/^### Windows zip$/ { section = 1; next }
  section && /^```/ { if (block) exit; block = 1; next }
  block && !/^sudo / { print }' README.md)"
page_command="$(grep -e '--preset web' <<<"$windows_commands" || true)"
same "the README's Windows commands" \
  "cmake --preset web && cmake --build --preset web -j2 --target page
cmake --preset mingw && cmake --build --preset mingw -j2 --target mirtalon
cpack --preset windows-zip" "$windows_commands"
# A zip made without the page stops with the same command.
grep -qF "[[$page_command]]" cmake/packaging.cmake ||
  fail "the zip's message for a missing page does not name: $page_command"

echo "== Windows zip (mingw preset)"
if [ -z "$page_html" ]; then
  echo "Windows zip skipped: it holds the page, which was skipped"
elif command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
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
  same "zip files" "$( (echo "$top/CHANGELOG.txt
$top/CZYTAJ.txt
$top/LICENSE.txt
$top/README.txt
$top/THIRD-PARTY-NOTICES.txt
$top/ZMIANY.txt
$top/mirtalon.exe
$top/mirtalon.html
$top/przyklad.roz") | LC_ALL=C sort)" \
    "$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)"
  readme_zip="$(awk '/^### Windows zip$/ { section = 1; next }
    section && /^#/ { exit } section { print }' README.md)"
  for name in $(unzip -Z1 "$zip" | grep -v '/$'); do
    grep -qF "\`${name#"$top/"}\`" <<<"$readme_zip" ||
      fail "README.md's Windows zip section does not name ${name#"$top/"}"
  done
  unzip -q "$zip" -d "$scratch/zip"
  unpacked="$scratch/zip/$top"
  cmp "$unpacked/mirtalon.html" build/web/mirtalon.html ||
    fail "the zip's mirtalon.html is not the page built"
  cmp "$unpacked/przyklad.roz" examples/przyklad.roz ||
    fail "the zip's example differs"

  # The texts as Notepad shows them right: CR LF line ends only, and the
  # UTF-8 mark on each guide and on every other text that holds more than
  # ASCII.
  for name in CZYTAJ.txt README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt \
    CHANGELOG.txt ZMIANY.txt; do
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
  for name in CZYTAJ.txt README.txt CHANGELOG.txt ZMIANY.txt; do
    cmp "$unpacked/$name" "windows/$name" || fail "the zip's $name differs"
  done
  for name in CHANGELOG.txt ZMIANY.txt; do
    ! grep -qF '`' "$unpacked/$name" || fail "$name holds Markdown"
    same "newest entry of $name" "$version" \
      "$(tr -d '\r' <"$unpacked/$name" | sed -n 's/^\([0-9][0-9.]*\) (.*$/\1/p' |
        head -n 1)"
  done
  for pair in LICENSE:LICENSE.txt THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt; do
    sed '1s/^\xef\xbb\xbf//' "$unpacked/${pair#*:}" | tr -d '\r' |
      cmp -s - "${pair%%:*}" || fail "${pair#*:} is not ${pair%%:*}"
  done
  guide="$(tr -d '\r' <"$unpacked/CZYTAJ.txt")"
  # How a Windows user checks the zip, as the README gives it.
  certutil="certutil -hashfile ${zip##*/} SHA256"
  grep -qxF -- "$certutil" README.md ||
    fail "README.md does not give: $certutil"
  # Its words, with the lines joined: a name may be wrapped.
  words="$(tr -s ' \n' ' ' <<<"$guide")"
  for want in "shell:sendto" "*.roz" "wykonano" "przekonwertowano" \
    "Input line" "Więcej informacji" "Uruchom mimo to" "--version" \
    "Unable to open file" "Unable to create file" "Stream write error" \
    "Stream read error" "List index" "is an invalid integer" \
    "Invalid option" "LICENSE.txt" "THIRD-PARTY-NOTICES.txt" \
    "$certutil"; do
    grep -qF -- "$want" <<<"$words" || fail "CZYTAJ.txt does not name $want"
  done
  grep -qF -- "$certutil" <<<"$(tr -d '\r' <"$unpacked/README.txt")" ||
    fail "README.txt does not give: $certutil"
  for code in 0 1 2; do
    grep -q "^  $code  " <<<"$guide" ||
      fail "CZYTAJ.txt does not explain exit code $code"
  done

  # The icon Explorer shows: one group holding the eight sizes.
  exe="$unpacked/mirtalon.exe"
  wrestool -x -t 14 "$exe" -o "$scratch/group.ico" ||
    fail "mirtalon.exe has no group icon"
  same "icon sizes" "16 20 24 32 40 48 64 256" \
    "$(icotool -l "$scratch/group.ico" |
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
  # No time in the program's header: the same sources, the same file.
  same "time stamp in the header of mirtalon.exe" "Thu Jan 1 00:00:00 1970" \
    "$(x86_64-w64-mingw32-objdump -p "$exe" |
      sed -n 's/^Time\/Date[[:space:]]*//p' | xargs)"
  cmp "$exe" build/mingw/mirtalon.exe ||
    fail "the zip's mirtalon.exe is not the one built"
  # The stack protector's routine is in the program (libssp.a, its message
  # with it), not in a DLL that would have to lie beside it.
  imports="$(x86_64-w64-mingw32-objdump -p "$exe" |
    sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')"
  echo "mirtalon.exe imports: $(paste -sd ' ' <<<"$imports")"
  same "DLLs of libssp or the compiler's runtime that mirtalon.exe imports" "" \
    "$(grep -iE '^(libssp|libgcc|libstdc|libwinpthread)' <<<"$imports" || true)"
  grep -qaF "stack smashing detected" "$exe" ||
    fail "mirtalon.exe holds no stack protector routine (libssp)"
else
  echo "Windows zip skipped: x86_64-w64-mingw32-g++ not found" \
    "(Debian package g++-mingw-w64-x86-64)"
fi

echo "== SHA256SUMS"
# The checksums of the release files, in sha256sum's format, beside them.
released=("${deb##*/}")
[ -z "${zip:-}" ] || released+=("${zip##*/}")
[ -z "$page_html" ] || released+=("${page_html##*/}")
(cd "$packages" && sha256sum "${released[@]}" >SHA256SUMS)
cat "$packages/SHA256SUMS"
(cd "$packages" && sha256sum -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

echo "== The same again from a fresh clone in another folder"
# The clone holds the last commit: what the quick start builds on a fresh
# clone, and what the packages above were made of when nothing is left
# uncommitted. Its folder name and path length differ from this one's, and
# everything there is built and packed under the umask 077, where the
# packages above were made under this script's (usually 022).
clone="$scratch/fresh-clone-for-a-second-build"
git clone -q --no-local "$root" "$clone"
git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"

# The README's first command, run as it stands there.
quick="$(sed -n 's/^ *\(cmake --preset quick .*\)$/\1/p' README.md)"
[ "$(wc -l <<<"$quick")" -eq 1 ] && [ -n "$quick" ] ||
  { echo "README.md has no one quick start command (cmake --preset quick ...)"; exit 1; }
echo "$ $quick"
status=0
(cd "$clone" && umask 077 && bash -c "$quick" </dev/null >"$scratch/quick" 2>&1) ||
  status=$?
cat "$scratch/quick"
[ "$status" -eq 0 ] || fail "the quick start failed (status $status)"
same "the quick start's last lines: the program's own" \
  $'wczytywanie pliku roz: examples/przyklad.roz\r
zapisywanie pliku srj: examples/przyklad.srj\r
wykonano\r' "$(tail -n 3 "$scratch/quick")"
lines=$(($(wc -l <"$scratch/quick") - 3))
echo "The quick start printed $lines lines besides the program's three."
[ "$lines" -le 10 ] || fail "the quick start printed $lines lines (at most 10)"

if [ -n "$(git status --porcelain)" ]; then
  echo "Second build skipped: this work tree has uncommitted changes, so its"
  echo "packages are not those of the last commit. Commit, then run again."
else
  # The Debian package is made from the quick start's build: the release
  # preset differs from it only in building the tests and in CMake's
  # messages, so a build of its own there would compile the same program
  # with the same flags again. The zip is made by the README's Windows
  # commands, as they stand there.
  (
    cd "$clone"
    umask 077
    cpack --config build/quick/CPackConfig.cmake -B build/packages >/dev/null
    if [ -n "${zip:-}" ]; then
      echo "$windows_commands" | sed 's/^/$ /'
      bash -c "$windows_commands" </dev/null >"$scratch/windows" 2>&1 || {
        tail -n 30 "$scratch/windows"
        echo "the README's Windows commands failed"
        exit 1
      }
    fi
    if [ -n "$page_html" ]; then
      cmake --preset web >/dev/null
      cmake --build --preset web -j "$jobs" --target page_package >/dev/null
    fi
  ) || fail "the second build failed"
  # The same files byte for byte: SHA256SUMS holds for the clone's too.
  (cd "$clone/build/packages" && sha256sum -c "$packages/SHA256SUMS") ||
    fail "the second build's packages differ from SHA256SUMS"
  if [ -n "${zip:-}" ]; then
    cmp build/mingw/mirtalon.exe "$clone/build/mingw/mirtalon.exe" ||
      fail "the second build's mirtalon.exe differs"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "== $failures package checks failed"
  exit 1
fi
echo "== Packages checked: ${released[*]} and SHA256SUMS in $packages"
