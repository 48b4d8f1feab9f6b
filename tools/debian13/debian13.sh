#!/usr/bin/env bash
# debian13.sh -- the test suite on a fresh Debian 13 root, then the real-display tiers again on
# sdl2-compat over SDL 3 with the same binaries. The fuzzer and the sanitizers, which test our
# own code, stay on the machine's release. VESTIGON_DEBIAN13_WINDOWS says what of Windows runs
# here: =host (the default) runs the Windows tiers under this release's Wine on the .exe and tests
# this machine cross-built (./dev suite leaves them in build/windows); =build cross-builds the
# .exe and the downloads with Debian 13's mingw-w64 instead, =wine also runs them; =none leaves
# Windows out. The WebAssembly build stays on the machine's release too; VESTIGON_DEBIAN13_WASM=node
# builds it with Debian 13's emscripten and runs its tier. Run as root through `./dev debian13`.
#
# The root is made with debootstrap from the Debian archive in this machine's apt sources and
# cached as a base (packages installed, nothing built or run in it); each run works on a copy
# in a private mount and process namespace, so its mounts and anything the tests leave
# running go with it, and the copy is removed afterwards, also on failure.
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
cache=${VESTIGON_ROOT_CACHE:-/var/cache/vestigon}
base=$cache/debian13-base
release=trixie
chroot_env=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive ${CI:+CI=$CI})

say() { echo "debian13: $*"; }

# shellcheck source=tools/debian_archive.sh
. "$(dirname "${BASH_SOURCE[0]}")/../debian_archive.sh"

# Mounts what the tests need inside root $1: its own /proc for the new process namespace,
# the machine's /sys, /dev and /dev/pts, and a /dev/shm of its own that every user can write
# (the compositor runs as nobody and allocates its buffers there).
mount_system() {
  mount -t proc proc "$1/proc"
  mount --bind /sys "$1/sys"
  mount --bind /dev "$1/dev"
  mount --bind /dev/pts "$1/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$1/dev/shm"
  cp -L /etc/resolv.conf "$1/etc/resolv.conf"
}

unmount_system() {
  local m
  for m in var/cache/vestigon/windows-deps var/cache/vestigon/wasm-deps dev/shm dev/pts dev sys proc; do umount "$1/$m" 2>/dev/null || true; done
}

# What a run needs of this machine: root, and private mount namespaces, which a plain chroot
# (whose / is no mount point) cannot make: said at once, not after the suite.
check_machine() {
  [ "$(id -u)" -eq 0 ] || { echo "debian13: needs root (debootstrap, chroot, mounts)" >&2; return 1; }
  unshare --mount --propagation private true 2>/dev/null || {
    echo "debian13: cannot make a private mount namespace here (in a chroot, bind-mount its folder onto itself before entering it)" >&2
    return 1
  }
}

in_root() {
  local root=$1
  shift
  chroot "$root" "${chroot_env[@]}" bash -c "$*"
}

make_base() {
  local new=$base.new mirror
  mirror=$(archive)
  say "making the base root from $mirror"
  rm -rf --one-file-system "$new"
  mkdir -p "$cache"
  debootstrap --variant=minbase --include=ca-certificates "$release" "$new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; say "debootstrap failed"; return 1; }
  printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" "$release" "$release" >"$new/etc/apt/sources.list.d/debian.sources"
  rm -f "$new/etc/apt/sources.list"
  # The machine's own settings for reaching the archive (a snapshot's Valid-Until, proxies)
  # hold here too; no questions about configuration files.
  {
    apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy|Retries) ' || true
    echo 'Dpkg::Options { "--force-confdef"; "--force-confold"; };'
  } >"$new/etc/apt/apt.conf.d/99vestigon-host"
  install_packages "$new" || return 1
  mv "$new" "$base"
}

# The packages the root's suite needs: without the WebAssembly and web tiers', which it runs only
# when asked (emscripten with its compilers and Chromium are large downloads).
root_packages() { VESTIGON_WASM_TIER=none VESTIGON_WEB_TIER=none "$1" packages; }

# The packages the root's suite needs, as a stamp a base carries.
packages_stamp() { root_packages "$src/dev" | tr ' ' '\n' | LC_ALL=C sort -u | sha256sum | cut -c1-16; }

# Installs into root $1 what root_packages names, and stamps it with the list.
install_packages() {
  local root=$1 ok=0
  mount_system "$root"
  in_root "$root" "apt-get update -q && apt-get install -y -q $(root_packages "$src/dev") && apt-get clean" \
    >"$cache/base-install.log" 2>&1 || ok=$?
  unmount_system "$root"
  [ $ok -eq 0 ] || { tail -30 "$cache/base-install.log"; say "installing the packages failed"; return 1; }
  packages_stamp >"$root/etc/vestigon-packages"
}

# The base, made once; when the project's package list has grown since, what it lacks is
# installed into it, so that no run installs it again.
ensure_base() {
  if [ ! -d "$base" ]; then
    make_base
  elif [ "$(cat "$base/etc/vestigon-packages" 2>/dev/null)" != "$(packages_stamp)" ]; then
    say "the package list changed: bringing the base up to date"
    install_packages "$base"
  fi
}

# Inside the private namespaces: a copy of the base, the clone in it, the suite, the shim.
inside() {
  local work=$1 root=$1/root
  ensure_base
  mkdir -p "$root" "$work/upper" "$work/scratch"
  # A copy-on-write view of the base where the kernel offers one, a plain copy elsewhere.
  if ! mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/scratch" "$root" 2>/dev/null; then
    cp -a "$base/." "$root/"
  fi
  mkdir -p "$root/src/vestigon"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$root/src/vestigon"
  mount_system "$root"

  local failed=()
  say "the suite with SDL $(in_root "$root" "dpkg-query -W -f='\${Version}' libsdl2-2.0-0" || echo '?')"
  local windows=${VESTIGON_DEBIAN13_WINDOWS:-host}
  local epoch
  epoch=$(git -C "$src" log -1 --format=%ct)
  if [ "$windows" = host ]; then
    # The files the Windows tiers read of a cross build: the programs (the test build with its
    # virtual pad too), the icon and the version.
    local built=$src/build/windows f
    local files=(vestigon.exe vestigon_tests.exe virtual_pad/vestigon.exe CMakeCache.txt windows/vestigon.ico)
    windows=prebuilt
    for f in "${files[@]}"; do
      [ -f "$built/$f" ] && continue
      say "no $f in build/windows (./dev suite or ./dev windows-tests makes it): Windows left out"
      windows=none
    done
    if [ "$windows" = prebuilt ]; then
      for f in "${files[@]}"; do
        mkdir -p "$(dirname "$root/src/vestigon/build/windows/$f")"
        cp -p "$built/$f" "$root/src/vestigon/build/windows/$f"
      done
    fi
  fi
  local wasm=${VESTIGON_DEBIAN13_WASM:-none}
  # The copy has no history: the downloads' time stamps are the commit's, from here. The web tier
  # runs on this machine's release only.
  local suite="SOURCE_DATE_EPOCH=$epoch VESTIGON_WINDOWS_TIER=$windows VESTIGON_WASM_TIER=$wasm VESTIGON_WEB_TIER=none"
  suite+=" VESTIGON_PASSES=ci ./dev suite"
  if [ "$wasm" != none ]; then
    # The WebAssembly libraries' cache is this machine's too; their keys name the emscripten.
    mkdir -p "$cache/wasm-deps" "$root/var/cache/vestigon/wasm-deps"
    mount --bind "$cache/wasm-deps" "$root/var/cache/vestigon/wasm-deps"
  fi
  if [ "$windows" = build ] || [ "$windows" = wine ]; then
    # The Windows libraries' cache is this machine's, where its keys keep the two releases'
    # cross compilers apart.
    mkdir -p "$cache/windows-deps" "$root/var/cache/vestigon/windows-deps"
    mount --bind "$cache/windows-deps" "$root/var/cache/vestigon/windows-deps"
    suite+=" && SOURCE_DATE_EPOCH=$epoch ./dev windows-package"
  fi
  in_root "$root" "apt-get update -q >/dev/null && cd /src/vestigon && $suite" || failed+=("the suite")

  # A package built on Debian 12 (by the suite on this machine) installs and runs here.
  local old
  old=$(ls "$src"/build/ci/tests/package/work/vestigon_*.deb 2>/dev/null | head -1 || true)
  if [ -n "$old" ]; then
    say "the Debian 12 package $(basename "$old") on Debian 13"
    local pw=$root/src/vestigon/build/ci/tests/package/work
    rm -rf "$pw"/vestigon_*.deb "$pw/root"
    mkdir -p "$pw"
    cp "$old" "$pw/"
    dpkg-deb -x "$old" "$pw/root"
    in_root "$root" 'cd /src/vestigon && ctest --preset ci --fixture-exclude-setup package -R "package\.apt|Unpacked"' ||
      failed+=("the Debian 12 package")
  else
    say "no Debian 12 package in build/ci to try (run ./dev suite first)"
  fi

  say "the real-display tiers again on sdl2-compat over SDL 3"
  if in_root "$root" 'apt-get install -y -q libsdl2-compat-shim >/dev/null'; then
    say "now $(in_root "$root" "dpkg-query -W -f='\${Package} \${Version}, ' libsdl2-compat-shim libsdl3-0")"
    in_root "$root" 'cd /src/vestigon && ctest --preset ci -L "^(x11|mode|wayland)$" -LE "^package$"' ||
      failed+=("the real-display tiers on sdl2-compat")
  else
    failed+=("installing sdl2-compat")
  fi
  [ ${#failed[@]} -eq 0 ] || { say "failed: ${failed[*]}"; return 1; }
}

case "${1:-}" in
  --check)
    check_machine
    ;;
  --base)
    check_machine || exit 1
    # The cached base alone (debootstrap and the packages), e.g. while something else builds.
    [ -d "$base" ] && [ "$(cat "$base/etc/vestigon-packages" 2>/dev/null)" = "$(packages_stamp)" ] && exit 0
    exec unshare --mount --pid --fork --propagation private "$0" --make-base
    ;;
  --make-base)
    ensure_base
    ;;
  --inside)
    work=$2
    trap 'unmount_system "$work/root"; umount "$work/root" 2>/dev/null || true' EXIT
    inside "$work"
    ;;
  *)
    check_machine || exit 1
    case ${VESTIGON_DEBIAN13_WINDOWS:-none} in
      host | none | build | wine) ;;
      *) echo "debian13: VESTIGON_DEBIAN13_WINDOWS is host, none, build or wine" >&2; exit 2 ;;
    esac
    case ${VESTIGON_DEBIAN13_WASM:-none} in
      none | node) ;;
      *) echo "debian13: VESTIGON_DEBIAN13_WASM is none or node" >&2; exit 2 ;;
    esac
    mkdir -p /var/tmp
    work=$(mktemp -d /var/tmp/vestigon-debian13.XXXXXX)
    trap 'rm -rf --one-file-system "$work"' EXIT
    start=$(date +%s)
    rc=0
    unshare --mount --pid --fork --propagation private "$0" --inside "$work" || rc=$?
    say "done in $(($(date +%s) - start)) s, exit $rc"
    exit $rc
    ;;
esac
