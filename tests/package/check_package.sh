#!/usr/bin/env bash
# check_package.sh -- builds the Debian package and checks it as Debian and desktops see it.
#   check_package.sh build WORK CPACK_CONFIG   cpack into WORK, unpack into WORK/root
#   check_package.sh CHECK WORK VERSION        lintian | desktop | metainfo | manpage | contents | apt
set -euo pipefail

step=$1
work=$2
app_id=${VESTIGON_APP_ID:?the application id comes from the build}
root=$work/root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a checker; fails when it fails or says anything on standard error.
quiet() {
  local err
  err=$(mktemp)
  if ! "$@" 2>"$err"; then
    cat "$err" >&2
    rm -f "$err"
    fail "$1 failed"
  fi
  if [ -s "$err" ]; then
    cat "$err" >&2
    rm -f "$err"
    fail "$1 warned"
  fi
  rm -f "$err"
}

deb() {
  local found=("$work"/vestigon_*.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one package in $work"
  echo "${found[0]}"
}

case "$step" in
  build)
    rm -rf "$work"
    mkdir -p "$work"
    cpack -G DEB --config "$3" -B "$work" >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
    dpkg-deb -x "$(deb)" "$root"
    ls -l "$(deb)"
    ;;
  lintian)
    # lintian only warns about running as root; everything else it says is on stdout.
    lintian --fail-on error,warning --info "$(deb)" || fail "lintian"
    ;;
  desktop)
    out=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop") || { echo "$out"; fail "desktop-file-validate"; }
    [ -z "$out" ] || { echo "$out"; fail "desktop-file-validate has remarks"; }
    ;;
  metainfo)
    meta=$root/usr/share/metainfo/$app_id.metainfo.xml
    out=$(appstreamcli validate --no-net --strict "$meta" 2>&1) && { echo "$out"; exit 0; }
    echo "$out"
    # AppStream before 1.0 (Debian 12) does not know <developer>, which 1.0 asks for: there that one
    # remark is let through, and only that one.
    appstreamcli --version | grep -q 'version: 0\.' || fail "appstreamcli"
    others=$(grep -E '^[EWI]: ' <<<"$out" | grep -Ev "^I: $app_id:[0-9]+: unknown-tag developer\$" || true)
    [ -z "$others" ] && grep -q ' unknown-tag developer$' <<<"$out" || fail "appstreamcli"
    appstreamcli validate --no-net "$meta" >/dev/null || fail "appstreamcli"
    echo "accepted: $(appstreamcli --version) does not know <developer>"
    ;;
  manpage)
    page=$root/usr/share/man/man6/vestigon.6.gz
    zcat "$page" | quiet groff -man -ww -z
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 quiet man --warnings -E UTF-8 -l "$page" >"$work/vestigon.6.txt"
    for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" FILES; do
      grep -q "^$section\$" "$work/vestigon.6.txt" || fail "the manual page has no $section section"
    done
    ;;
  contents)
    version=$3
    expected=$(printf '%s\n' ./usr/games/vestigon \
      "./usr/share/applications/$app_id.desktop" \
      ./usr/share/doc/vestigon/changelog.gz ./usr/share/doc/vestigon/copyright \
      "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/man/man6/vestigon.6.gz \
      $(for n in 16 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${n}x$n/apps/$app_id.png"; done) | sort)
    actual=$(dpkg-deb -c "$(deb)" | awk '$1 !~ /^d/ { print $6 }' | sort)
    [ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") || true; fail "file list"; }

    field() { dpkg-deb -f "$(deb)" "$1"; }
    [ "$(field Package)" = vestigon ] || fail "Package: $(field Package)"
    [ "$(field Section)" = games ] || fail "Section: $(field Section)"
    [ "$(field Version)" = "$version" ] || fail "Version $(field Version), project $version"
    # SDL opens libGL and libEGL itself; every library the program is linked to must come from a
    # dependency, named as this release names its package (libpng16-16 became libpng16-16t64).
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    deps=(libgl1 libegl1)
    for soname in $(objdump -p "$root/usr/games/vestigon" | awk '$1 == "NEEDED" { print $2 }'); do
      owner=$(dpkg-query -S "*/$multiarch/$soname" 2>/dev/null | grep -v '^diversion' | cut -d: -f1 | sort -u)
      [ "$(wc -w <<<"$owner")" -eq 1 ] || fail "no one installed package has $soname: ${owner:-none}"
      deps+=("$owner")
    done
    for dep in "${deps[@]}"; do
      field Depends | tr ',' '\n' | grep -q "^ *$dep\b" || fail "Depends lacks $dep: $(field Depends)"
    done
    [ "$(field Recommends)" = zenity ] || fail "Recommends: $(field Recommends)"

    # One version everywhere: the project, the changelog and the newest release in the metainfo.
    changelog_version=$(zcat "$root/usr/share/doc/vestigon/changelog.gz" | dpkg-parsechangelog -l - -S Version)
    [ "$changelog_version" = "$version" ] || fail "changelog says $changelog_version, project $version"
    release=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/$app_id.metainfo.xml" | head -1 | cut -d'"' -f2)
    [ "$release" = "$version" ] || fail "metainfo's newest release is $release, project $version"
    # One home page: the package's and the metainfo's.
    grep -qF "<url type=\"homepage\">$(field Homepage)</url>" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
      fail "the package's home page ($(field Homepage)) is not the metainfo's"

    # One name everywhere: the menu entry starts the packaged program and matches its window.
    entry=$root/usr/share/applications/$app_id.desktop
    grep -qx "Exec=vestigon" "$entry" || fail "Exec is not the packaged program"
    grep -qx "Icon=$app_id" "$entry" || fail "Icon is not $app_id"
    grep -qx "StartupWMClass=$app_id" "$entry" || fail "StartupWMClass is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
      fail "the metainfo does not launch $app_id.desktop"

    file "$root/usr/games/vestigon" | grep -q ', stripped' || fail "the program is not stripped"
    for n in 16 24 32 48 64 128 256; do
      file "$root/usr/share/icons/hicolor/${n}x$n/apps/$app_id.png" | grep -q "PNG image data, $n x $n, 8-bit/color RGBA" ||
        fail "the ${n}x$n icon is not a $n x $n RGBA PNG"
    done
    # gzip -9n: no file name (flag 0x08) and no time stamp in the header.
    for gz in usr/share/man/man6/vestigon.6.gz usr/share/doc/vestigon/changelog.gz; do
      header=$(od -An -tu1 -N8 "$root/$gz" | tr -s ' ')
      read -r _ _ _ flags t0 t1 t2 t3 <<<"$header"
      [ $((flags & 8)) -eq 0 ] && [ $((t0 + t1 + t2 + t3)) -eq 0 ] || fail "$gz keeps a name or a time stamp"
    done
    ;;
  apt)
    out=$(apt-get install --simulate "$(deb)" 2>&1) || { echo "$out"; fail "apt-get cannot install it"; }
    grep -q '^Inst vestigon ' <<<"$out" || { echo "$out"; fail "apt-get would not install vestigon"; }
    ;;
  *)
    sed -n '2,5p' "$0" >&2
    exit 2
    ;;
esac
