#!/bin/sh
# wine_prefix.sh -- a private Wine prefix for the Windows tests, made before them and removed after.
#   wine_prefix.sh create DIR [--private-home] [--own-user-folders]
#   wine_prefix.sh remove DIR
# --private-home: Wine sees a fresh, empty HOME while it makes the prefix, so nothing of this
#   machine's home goes into it; the home is removed once the prefix is made.
# --own-user-folders: the profile's Desktop, Documents and the like become folders of the prefix's
#   own instead of the links into HOME that Wine makes, so a program reaches nothing outside it.
set -eu
dir=$2
# Wine quiet, with no Mono or Gecko to offer to install, and no menu entries written into this
# machine's desktop; making the prefix needs no display.
export WINEPREFIX="$dir" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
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
  if [ -n "$home" ]; then
    rm -rf "$home"
    mkdir -p "$home"
  fi
  wineboot -i && wineserver -w && [ -f "$dir/system.reg" ] && [ -f "$dir/drive_c/windows/system32/kernel32.dll" ]
}

case $1 in
create)
  home=
  own_folders=
  shift 2
  for option in "$@"; do
    case $option in
    --private-home) home=$dir.home ;;
    --own-user-folders) own_folders=1 ;;
    *) echo "wine_prefix.sh: unknown option $option" >&2; exit 2 ;;
    esac
  done
  [ -n "$home" ] && export HOME="$home"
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
  if [ -n "$own_folders" ]; then
    for link in "$dir"/drive_c/users/*/*; do
      if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
      fi
    done
  fi
  [ -z "$home" ] || rm -rf "$home"
  echo "Wine prefix $dir made in $(($(date +%s) - start)) s"
  ;;
remove)
  remove_prefix
  ;;
*)
  echo "usage: wine_prefix.sh create DIR [--private-home] [--own-user-folders] | remove DIR" >&2
  exit 2
  ;;
esac
