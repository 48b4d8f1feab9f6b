#!/bin/sh
# wine_prefix.sh -- the Windows tier's private Wine prefix, made before its tests and removed after.
#   wine_prefix.sh create|remove DIR
set -eu
dir=$2
# Wine quiet, with no Mono or Gecko to offer to install; making the prefix needs no display.
export WINEPREFIX="$dir" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Ends the prefix's server and removes the prefix with the directory its server made under TMPDIR
# (named in the prefix), which wineserver leaves behind. Other prefixes' programs are not ours.
remove_prefix() {
  wineserver -k 2>/dev/null || true
  if [ -f "$dir/wineserver" ]; then
    name=$(cat "$dir/wineserver")
    case $name in wine-*) rm -rf "${TMPDIR:-/tmp}/$name" ;; esac
  fi
  rm -rf "$dir"
}

make_prefix() {
  wineboot -i && wineserver -w && [ -f "$dir/system.reg" ] && [ -f "$dir/drive_c/windows/system32/kernel32.dll" ]
}

case $1 in
create)
  for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "no $tool: install Debian's wine and wine64"; exit 1; }
  done
  # A prefix a failed run left behind.
  [ -e "$dir" ] && remove_prefix
  start=$(date +%s)
  # Once in a CI run, wineboot left the prefix without its system DLLs ("could not load
  # kernel32.dll", while another prefix was being made beside it): one more try on a clean one.
  if ! make_prefix; then
    echo "wineboot failed at $dir; once more"
    remove_prefix
    make_prefix || { echo "wineboot made no prefix at $dir"; exit 1; }
  fi
  echo "Wine prefix $dir made in $(($(date +%s) - start)) s"
  ;;
remove)
  remove_prefix
  ;;
*)
  echo "usage: wine_prefix.sh create|remove DIR" >&2
  exit 2
  ;;
esac
