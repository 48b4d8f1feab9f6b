#!/usr/bin/env bash
# package.sh -- the Windows downloads from a built vestigon.exe: a zip, the setup program
# (dist/windows/installer.nsi) and their SHA256SUMS, the same bytes from the same commit.
#   tools/windows/package.sh [--version V] [BUILD_DIR [OUT_DIR]]
# BUILD_DIR is the Windows build (default build/windows): its vestigon.exe, the icon it made and
# its CMake cache, whose project version names the files. OUT_DIR defaults to BUILD_DIR.
# --version V packages the same program as version V (the upgrade test makes an older one).
# Every time stamp is SOURCE_DATE_EPOCH, by default the commit's (git log -1 --format=%ct).
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
die() {
  echo "package.sh: $*" >&2
  exit 1
}

version=
if [ "${1:-}" = --version ]; then
  version=${2:?--version needs a version}
  shift 2
fi
build=$(cd "${1:-$src/build/windows}" && pwd)
out=${2:-$build}
exe=$build/vestigon.exe
icon=$build/windows/vestigon.ico
[ -f "$exe" ] || die "no $exe: build it first (./dev windows)"
[ -f "$icon" ] || die "no $icon (cmake/Windows.cmake makes it with the program)"

# The version the program was built as: project() in the root CMakeLists.txt, through the cache.
if [ -z "$version" ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null)
  [ -n "$version" ] || die "no project version in $build/CMakeCache.txt"
fi
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || die "version $version is not one to four numbers"
# Four numbers for the version resource: missing parts are 0, as the program's own resource has them.
IFS=. read -r -a parts <<<"$version"
while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
version4=$(IFS=.; echo "${parts[*]}")

# The home page as the metainfo gives it, the publisher as the licence names the copyright holder.
homepage=$(sed -n 's|.*<url type="homepage">\([^<]*\)</url>.*|\1|p' "$src"/dist/*.metainfo.xml)
publisher=$(sed -n 's/^Copyright (c) [0-9, -]* //p' "$src/LICENSE" | head -1)
[[ $homepage == https://* ]] || die "no home page in dist/*.metainfo.xml"
[ -n "$publisher" ] || die "no copyright line in LICENSE"

# shellcheck source=tools/package_stage.sh
. "$src/tools/package_stage.sh"

# What both downloads carry. Text with Windows line ends, for Notepad before Windows 10 1809.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }
cp "$exe" "$stage/vestigon.exe"
sed -e "s|@VERSION@|$version|g" -e "s|@HOMEPAGE@|$homepage|g" "$src/dist/windows/README.txt.in" | crlf >"$stage/README.txt"
crlf "$src/LICENSE" >"$stage/LICENSE.txt"
cp "$icon" "$stage/vestigon.ico"
# makensis stores each file's time in the installer.
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*

zip=vestigon-$version-windows-x86_64.zip
setup=vestigon-$version-setup.exe

# Entries in name order with the commit's time: the same bytes from the same commit.
"$src/tools/reproducible_zip.py" "$out/$zip.part" "$stage" vestigon.exe README.txt LICENSE.txt
mv "$out/$zip.part" "$out/$zip"

LC_ALL=C.UTF-8 makensis -V2 -WX -NOCD -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DVERSION4="$version4" -DHOMEPAGE="$homepage" -DPUBLISHER="$publisher" \
  -DICON="$stage/vestigon.ico" -DSTAGE="$stage" -DOUTFILE="$out/$setup.part" \
  "$src/dist/windows/installer.nsi" >"$stage/makensis.log" 2>&1 || { cat "$stage/makensis.log" >&2; die "makensis failed"; }
mv "$out/$setup.part" "$out/$setup"

(cd "$out" && sha256sum "$setup" "$zip" | LC_ALL=C sort -k2 >SHA256SUMS)
ls -l "$out/$zip" "$out/$setup"
