#!/bin/sh
# wine_prefix.sh -- the Windows tier's private Wine prefix, made before its tests and removed after.
#   wine_prefix.sh create|remove DIR
set -eu
dir=$2
export WINEPREFIX="$dir" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Programs under it run with no console of Wine's, no Mono and no Gecko to offer to install.
unset DISPLAY WAYLAND_DISPLAY

case $1 in
create)
  for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "no $tool: install Debian's wine and wine64"; exit 1; }
  done
  # A prefix a failed run left behind: its server first, then its files.
  if [ -e "$dir" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$dir"
  fi
  start=$(date +%s)
  wineboot -i
  wineserver -w
  [ -f "$dir/system.reg" ] || { echo "wineboot made no prefix at $dir"; exit 1; }
  echo "Wine prefix $dir made in $(($(date +%s) - start)) s"
  ;;
remove)
  # Only this prefix's server: other prefixes' programs are not ours.
  wineserver -k 2>/dev/null || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: wine_prefix.sh create|remove DIR" >&2
  exit 2
  ;;
esac
