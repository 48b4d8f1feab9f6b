#!/usr/bin/env bash
# check_arm64_package.sh WORK -- what makes the package in WORK (made by the package tests' build
# step, unpacked into WORK/root) an arm64 one: its architecture, an arm64 program, and
# dependencies computed for arm64, each one's package installed for arm64 here, and apt would
# install it beside this machine's packages.
set -euo pipefail
work=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
found=("$work"/vestigon_*_arm64.deb)
[ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one vestigon_*_arm64.deb in $work"
deb=${found[0]}

[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
file -L "$work/root/usr/games/vestigon" | grep -q 'ELF 64-bit LSB .*ARM aarch64' ||
  fail "not an arm64 program: $(file -L "$work/root/usr/games/vestigon")"

# Every dependency but the two SDL opens itself carries the version dpkg-shlibdeps read from the
# arm64 library's symbols, and names a package installed for arm64 here.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
while read -r dep; do
  name=${dep%% *}
  case $name in libgl1 | libegl1) continue ;; esac
  dpkg-query -W -f='${Status}' "$name:arm64" 2>/dev/null | grep -q "install ok installed" ||
    fail "$name is no package installed for arm64"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//')
grep -q 'libc6 (>= ' <<<"$depends" || fail "no versioned libc6 in Depends: dpkg-shlibdeps did not run"

out=$(apt-get install --simulate "$deb" 2>&1) || { echo "$out"; fail "apt-get cannot install it"; }
grep -q '^Inst vestigon:arm64 ' <<<"$out" || { echo "$out"; fail "apt-get would not install vestigon:arm64"; }
! grep -q '^Remv ' <<<"$out" || { echo "$out"; fail "installing it would remove packages"; }
