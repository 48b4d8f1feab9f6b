#!/usr/bin/env bash
# package.sh -- the page as one zip for game sites: index.html at its root, the program, the
# offline copy's worker, the manifest and icons, and the licence; and its SHA-256. The same
# bytes from the same build and commit.
#   tools/web/package.sh [WEB_DIR [OUT_DIR]]   (WEB_DIR: build/web, from ./dev web; OUT_DIR: build)
# Writes OUT_DIR/vestigon-VERSION-web.zip and OUT_DIR/vestigon-VERSION-web.zip.sha256; VERSION is
# the project's, as the page's stamp begins. Every date is SOURCE_DATE_EPOCH, by default the
# commit's (git log -1 --format=%ct).
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
die() {
  echo "package.sh: $*" >&2
  exit 1
}

web=${1:-$src/build/web}
out=${2:-$src/build}
mapfile -t files < <(grep -v '^#' "$src/src/platform/web/page/files")
for f in "${files[@]}"; do
  [ -f "$web/$f" ] || die "no $web/$f: build the page first (./dev web)"
done

# The page's stamp is the project's version and a hash of its files (cmake/WebPage.cmake).
stamp=$(sed -n 's/.*<meta name="version" content="\([^"]*\)">.*/\1/p' "$web/index.html")
version=${stamp%%-*}
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || die "no version stamped in $web/index.html"

# shellcheck source=tools/package_stage.sh
. "$src/tools/package_stage.sh"
for f in "${files[@]}"; do cp "$web/$f" "$stage/$f"; done
cp "$src/LICENSE" "$stage/LICENSE.txt"

zip=vestigon-$version-web.zip
"$src/tools/reproducible_zip.py" "$out/$zip.part" "$stage" "${files[@]}" LICENSE.txt
mv "$out/$zip.part" "$out/$zip"
(cd "$out" && sha256sum "$zip" >"$zip.sha256")
ls -l "$out/$zip"
