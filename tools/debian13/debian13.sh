#!/usr/bin/env bash
# debian13.sh -- the test suite on a fresh Debian 13 root, then the real-display tiers again on
# sdl2-compat over SDL 3 with the same binaries. The fuzzer and the sanitizers, which test our
# own code, stay on the machine's release. VESTIGON_DEBIAN13_WINDOWS says what of Windows runs
# here: =host (the default) runs the Windows tiers under this release's Wine on the .exe and tests
# this machine cross-built (./dev suite leaves them in build/windows); =build cross-builds the
# .exe and the downloads with Debian 13's mingw-w64 instead, =wine also runs them; =none leaves
# Windows out. VESTIGON_DEBIAN13_WASM=node (the default) builds the WebAssembly tests and the page
# with Debian 13's emscripten and runs the wasm tier under its Node.js; =none leaves them out.
# VESTIGON_DEBIAN13_WEB, a list of engines (chromium firefox webkit), also runs the web tier there,
# on that page, in Debian 13's builds of them; by default (=none) it runs on this machine's only.
#
# VESTIGON_DEBIAN13_TIERS, a list of the tests' labels (windows, wasm, x11, mode, wayland, package,
# unit, app, desktop...), runs those tiers alone: the suite's build, then only the tests with one
# of the labels, in each pass that has them, e.g. `VESTIGON_DEBIAN13_TIERS=windows ./dev debian13`
# for the Windows tier under Debian 13's Wine. Windows and WebAssembly are then built only when
# their label (windows, wasm) is named or their variable set. VESTIGON_DEBIAN13_REPEAT=N runs each
# of those tests until it fails or N times. Run as root through `./dev debian13`.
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
  LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive ${CI:+CI=$CI}
  ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL})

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

# The labels of VESTIGON_DEBIAN13_TIERS as one ctest regular expression, empty for all tests.
tier_regex() {
  local labels
  read -ra labels <<<"${VESTIGON_DEBIAN13_TIERS:-}"
  [ ${#labels[@]} -eq 0 ] || echo "^($(IFS='|'; echo "${labels[*]}"))\$"
}

# Whether the tiers asked for include label $1 (all do when none is named).
tier_asked() {
  local labels
  read -ra labels <<<"${VESTIGON_DEBIAN13_TIERS:-}"
  [ ${#labels[@]} -eq 0 ] || [[ " ${labels[*]} " == *" $1 "* ]]
}

# Windows, WebAssembly and the browsers as asked: by their variables, else Windows and
# WebAssembly when all tiers or theirs are, and WebAssembly whenever the browsers are.
# The browsers are off by default: both releases' security updates carry the same Chromium and
# Firefox ESR, so of the engines only WebKitGTK differs from this machine's.
web_choice() { echo "${VESTIGON_DEBIAN13_WEB:-none}"; }
# The browser package each engine the web tier leaves out would have needed.
unused_browsers() {
  local engine package
  for engine in chromium:chromium firefox:firefox-esr webkit:webkit2gtk-driver; do
    package=${engine#*:}
    [[ " $(web_choice) " == *" ${engine%%:*} "* ]] || echo "$package"
  done
}
# GNOME's and KDE's compositors of this release (mutter 48, KWin 6.3) start and answer otherwise
# than Debian 12's, which the wayland tier's harness drives: their cases are left out here, by
# name, and their packages with them, until the harness drives them too. Sway's run as ever.
left_out_cases='/(Mutter|KWin)(Wayland|Xwayland)'
left_out_packages() { printf '%s\n' mutter kwin-wayland plasma-wayland-protocols; }

windows_choice() {
  echo "${VESTIGON_DEBIAN13_WINDOWS:-$(tier_asked windows || tier_asked desktop && echo host || echo none)}"
}
wasm_choice() {
  echo "${VESTIGON_DEBIAN13_WASM:-$(tier_asked wasm || [ "$(web_choice)" != none ] && echo node || echo none)}"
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

# The root's apt sources: the release, its updates and its security updates (the browsers come
# through these), from where this machine takes its own.
root_sources() {
  local suite
  for suite in "$(archive) $release $release-updates" "$(archive security) $release-security"; do
    # shellcheck disable=SC2086 # the URI, then the suites
    set -- $suite
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n' \
      "$1" "${*:2}"
  done
}

# The packages the root's suite needs, one a line: the WebAssembly build's among them (also when
# a run leaves it out, so that the base stays one); the web tier's browsers and npm only once a
# run has asked for them. The arm64 tier, which emulates another machine, runs on this one's only.
root_packages() {
  local web=browsers
  [ "$(web_choice)" != none ] || web=none
  { VESTIGON_ARM64_TIER=none VESTIGON_WEB_TIER=$web "$src/dev" packages; [ $web = none ] || echo npm; } |
    tr ' ' '\n' | grep -vxF -f <(unused_browsers; left_out_packages) | LC_ALL=C sort -u
}

# What base $1 lacks of the packages and the sources this run needs: empty when it is up to date.
base_lacks() {
  LC_ALL=C comm -23 <(root_packages) <(LC_ALL=C sort -u "$1/etc/vestigon-packages" 2>/dev/null)
  [ "$(root_sources)" = "$(cat "$1/etc/apt/sources.list.d/debian.sources" 2>/dev/null)" ] || echo "(the sources)"
}

# Installs into root $1 what root_packages names from root_sources, and notes that it holds them.
install_packages() {
  local root=$1 ok=0
  root_sources >"$root/etc/apt/sources.list.d/debian.sources"
  mount_system "$root"
  in_root "$root" "apt-get update -q && apt-get install -y -q $(root_packages | tr '\n' ' ') && apt-get clean" \
    >"$cache/base-install.log" 2>&1 || ok=$?
  unmount_system "$root"
  [ $ok -eq 0 ] || { tail -30 "$cache/base-install.log"; say "installing the packages failed"; return 1; }
  # What it held already stays listed (an older base's note, a hash, goes).
  { root_packages; grep -v '^[0-9a-f]\{16\}$' "$root/etc/vestigon-packages" 2>/dev/null || true; } |
    LC_ALL=C sort -u >"$root/etc/vestigon-packages.new"
  mv "$root/etc/vestigon-packages.new" "$root/etc/vestigon-packages"
}

# The base, made once; when a run needs packages or sources it lacks, they are installed into it,
# so that no run installs them again.
ensure_base() {
  if [ ! -d "$base" ]; then
    make_base
  elif [ -n "$(base_lacks "$base")" ]; then
    say "the base lacks $(base_lacks "$base" | tr '\n' ' '): bringing it up to date"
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
  local windows tiers
  windows=$(windows_choice)
  tiers=$(tier_regex)
  say "left out here: the wayland tier's cases on mutter and KWin (mutter 48, KWin 6.3: the harness drives Debian 12's)"
  # Every ctest run in the root, the suite's too, leaves those cases out; with tiers asked for
  # alone, it is also given their labels, and fails when none of its tests carries one (as a
  # misspelt label would make it).
  if [ -n "$tiers" ]; then
    say "only the tests labelled $tiers"
    printf '#!/bin/sh\nexec /usr/bin/ctest "$@" -E '"'%s'"' -L '"'%s'"' --no-tests=error%s\n' "$left_out_cases" "$tiers" \
      "${VESTIGON_DEBIAN13_REPEAT:+ --repeat until-fail:$VESTIGON_DEBIAN13_REPEAT}" >"$root/usr/local/bin/ctest"
  else
    printf '#!/bin/sh\nexec /usr/bin/ctest "$@" -E '"'%s'"'\n' "$left_out_cases" >"$root/usr/local/bin/ctest"
  fi
  chmod 755 "$root/usr/local/bin/ctest"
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
  local wasm web
  wasm=$(wasm_choice)
  web=$(web_choice)
  # The copy has no history: the downloads' time stamps are the commit's, from here.
  local suite="SOURCE_DATE_EPOCH=$epoch VESTIGON_WINDOWS_TIER=$windows VESTIGON_WASM_TIER=$wasm VESTIGON_ARM64_TIER=none"
  if [ "$web" = none ]; then
    suite+=" VESTIGON_WEB_TIER=none"
  else
    suite+=" VESTIGON_WEB_TIER=browsers VESTIGON_WEB_ENGINES='$web'"
  fi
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
  if [ "$wasm" != none ] && [ "$web" = none ]; then
    # The page is built with this release's emscripten even where no browser runs it, whatever
    # the tests said: its code must compile with both.
    say "the page with emscripten $(in_root "$root" "dpkg-query -W -f='\${Version}' emscripten")"
    in_root "$root" 'cd /src/vestigon && ./dev web' || failed+=("the page")
  fi

  # A package built on Debian 12 (by the suite on this machine) installs and runs here.
  local old
  old=$(ls "$src"/build/ci/tests/package/work/vestigon_*.deb 2>/dev/null | head -1 || true)
  if ! tier_asked package; then
    :
  elif [ -n "$old" ]; then
    say "the Debian 12 package $(basename "$old") on Debian 13"
    local pw=$root/src/vestigon/build/ci/tests/package/work
    rm -rf "$pw"/vestigon_*.deb "$pw/root"
    mkdir -p "$pw"
    cp "$old" "$pw/"
    dpkg-deb -x "$old" "$pw/root"
    in_root "$root" 'cd /src/vestigon && /usr/bin/ctest --preset ci --fixture-exclude-setup package -R "package\.apt|Unpacked"' ||
      failed+=("the Debian 12 package")
  else
    say "no Debian 12 package in build/ci to try (run ./dev suite first)"
  fi

  # Of the tiers asked for, those on a real display.
  local shim=() t
  for t in x11 mode wayland; do tier_asked $t || tier_asked desktop && shim+=("$t"); done
  if [ ${#shim[@]} -eq 0 ]; then
    :
  elif say "the real-display tiers again on sdl2-compat over SDL 3" &&
    in_root "$root" 'apt-get install -y -q libsdl2-compat-shim >/dev/null'; then
    say "now $(in_root "$root" "dpkg-query -W -f='\${Package} \${Version}, ' libsdl2-compat-shim libsdl3-0")"
    local regex
    regex="^($(IFS='|'; echo "${shim[*]}"))\$"
    in_root "$root" "cd /src/vestigon && /usr/bin/ctest --preset ci -L '$regex' -LE '^package\$' -E '$left_out_cases' ${VESTIGON_DEBIAN13_REPEAT:+--repeat until-fail:$VESTIGON_DEBIAN13_REPEAT}" ||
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
    [ -d "$base" ] && [ -z "$(base_lacks "$base")" ] && exit 0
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
    case $(windows_choice) in
      host | none | build | wine) ;;
      *) echo "debian13: VESTIGON_DEBIAN13_WINDOWS is host, none, build or wine" >&2; exit 2 ;;
    esac
    case $(wasm_choice) in
      none | node) ;;
      *) echo "debian13: VESTIGON_DEBIAN13_WASM is none or node" >&2; exit 2 ;;
    esac
    if [ "$(web_choice)" != none ]; then
      for t in $(web_choice); do
        [[ $t =~ ^(chromium|firefox|webkit)$ ]] || { echo "debian13: VESTIGON_DEBIAN13_WEB is none or engines: chromium, firefox, webkit" >&2; exit 2; }
      done
      [ "$(wasm_choice)" = node ] || { echo "debian13: the web tier runs the page, which VESTIGON_DEBIAN13_WASM=none leaves out" >&2; exit 2; }
    fi
    for t in ${VESTIGON_DEBIAN13_TIERS:-}; do
      [[ $t =~ ^[a-z0-9_]+$ ]] || { echo "debian13: VESTIGON_DEBIAN13_TIERS holds labels (such as windows or x11), not $t" >&2; exit 2; }
    done
    [[ ${VESTIGON_DEBIAN13_REPEAT:-1} =~ ^[1-9][0-9]*$ ]] || { echo "debian13: VESTIGON_DEBIAN13_REPEAT is a count of runs" >&2; exit 2; }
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
