#!/usr/bin/env bash
# root.sh -- an emulated arm64 Debian root, to try the program and its suite as an arm64 machine
# would: debootstrap's first stage here, its second stage and everything after under proot with
# qemu's user-mode emulator named (-q), which needs no binfmt_misc entry and no kernel registration.
#   root.sh make DIR [SUITE]   makes the root in DIR (bookworm unless SUITE), and beside it
#                              DIR-checkout, a clone of this checkout's committed state
#   root.sh enter DIR CMD...   runs CMD in it as root, in the clone, with X's sockets bound in
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
mirror=${VESTIGON_DEBIAN_MIRROR:-http://deb.debian.org/debian}

need() {
  local missing=()
  for tool in debootstrap proot qemu-aarch64-static aarch64-linux-gnu-gcc git; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] || { echo "root.sh: needs debootstrap, proot, qemu-user-static, gcc-aarch64-linux-gnu and git: ${missing[*]}" >&2; exit 1; }
}

# As root in the root: proot's own fake root, the emulator for every arm64 program, and a plain
# environment (the display's name and the tiers' switches passed on).
enter() {
  local dir=$1 pass=() name
  shift
  for name in DISPLAY CMAKE_BUILD_PARALLEL_LEVEL VESTIGON_PASSES VESTIGON_WASM_TIER VESTIGON_WEB_TIER VESTIGON_WINDOWS_TIER \
    VESTIGON_ARM64_TIER; do
    [ -z "${!name:-}" ] || pass+=("$name=${!name}")
  done
  mkdir -p /tmp/.X11-unix
  # The checkout is seen in the root at its path on this machine: proot translates no path of a
  # system call newer than it (faccessat2, which glibc's access() makes), so cmake and python look
  # for the checkout's files at that path on this machine.
  dir=$(cd "$dir" && pwd)
  proot -0 -q qemu-aarch64-static -r "$dir" -b /dev -b /proc -b /sys -b /tmp/.X11-unix -b "$dir-checkout" \
    -w "$dir-checkout" \
    /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive LD_PRELOAD=/usr/local/lib/libvestigon_access_shim.so "${pass[@]}" "$@"
}

case "${1:-}" in
  make)
    need
    dir=$2
    suite=${3:-bookworm}
    [ "$(id -u)" -eq 0 ] || { echo "root.sh: debootstrap's first stage needs root" >&2; exit 1; }
    debootstrap --foreign --arch=arm64 --variant=minbase --include=ca-certificates,sudo "$suite" "$dir" "$mirror"
    # The second stage runs the root's own arm64 programs: through the emulator.
    proot -0 -q qemu-aarch64-static -r "$dir" -b /dev -b /proc -b /sys -w / /usr/bin/env -i DEBOOTSTRAP_DIR=/debootstrap \
      PATH=/usr/sbin:/usr/bin:/sbin:/bin /debootstrap/debootstrap --second-stage
    echo "deb $mirror $suite main" >"$dir/etc/apt/sources.list"
    # access() answered from stat() (access_shim.c), built with the arm64 cross compiler here.
    aarch64-linux-gnu-gcc -O2 -shared -fPIC -o "$dir/usr/local/lib/libvestigon_access_shim.so" "$here/tools/arm64/access_shim.c"
    # No services start in a root: without this, packages with one (x11-common, dbus) fail to configure.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod +x "$dir/usr/sbin/policy-rc.d"
    rm -rf "$dir-checkout"
    git clone --quiet "$here" "$dir-checkout"
    echo "root.sh: $dir is an arm64 $suite root; enter it with: $0 enter $dir CMD"
    ;;
  enter)
    need
    dir=$2
    shift 2
    enter "$dir" "$@"
    ;;
  *)
    sed -n '2,7p' "$0" >&2
    exit 2
    ;;
esac
