#!/usr/bin/env bash
# deps.sh -- cross-builds the Windows program's libraries as static libraries and prints the
# prefix they are installed in: SDL 2 and libpng from the Debian source packages pinned in
# tools/windows/versions, GoogleTest from this machine's /usr/src/googletest.
#
# They are built once into a cache named after their versions and the cross compiler's
# ($VESTIGON_WINDOWS_DEPS_CACHE, else $VESTIGON_ROOT_CACHE/windows-deps, else
# /var/cache/vestigon/windows-deps); with the cache full a run only prints the prefix.
# The sources come through apt with a private configuration (deb-src lines of its own, its
# own lists and cache), so apt checks them against the archive's signed index and the
# machine's apt setup stays as it is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
toolchain=$src/cmake/toolchain-mingw-w64-x86_64.cmake
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cache=${VESTIGON_WINDOWS_DEPS_CACHE:-${VESTIGON_ROOT_CACHE:-/var/cache/vestigon}/windows-deps}

say() { echo "windows-deps: $*" >&2; }
die() { say "$*"; exit 1; }

# The pinned source packages: name -> version, name -> suite.
declare -A version suite
while read -r name ver dist _; do
  case "$name" in '' | '#'*) continue ;; esac
  version[$name]=$ver
  suite[$name]=$dist
done <"$here/versions"
for name in libsdl2 libpng1.6; do
  [ -n "${version[$name]:-}" ] || die "tools/windows/versions pins no $name"
done

installed() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
compiler=$(installed gcc-mingw-w64-x86-64-posix)
[ -n "$compiler" ] || compiler=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion 2>/dev/null) ||
  die "no x86_64-w64-mingw32-gcc-posix (./dev windows installs it)"
[ -d /usr/src/googletest ] || die "no /usr/src/googletest (the googletest package)"

# The versions by name, and a short digest of the rest that shapes the libraries: this recipe,
# the toolchain file, the target's C runtime and headers, zlib's headers and GoogleTest.
digest=$({
  cat "${BASH_SOURCE[0]}" "$toolchain"
  installed mingw-w64-x86-64-dev
  installed libz-mingw-w64-dev
  installed googletest
} | sha256sum | cut -c1-8)
key="libsdl2-${version[libsdl2]}_libpng1.6-${version[libpng1.6]}_mingw-gcc-${compiler}_${digest}"
prefix=$cache/$key

if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
# One build at a time; whoever waited finds it done.
exec 9>"$cache/.lock"
flock 9
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

# shellcheck source=tools/debian_archive.sh
. "$(dirname "${BASH_SOURCE[0]}")/../debian_archive.sh"
mirror=${VESTIGON_DEBIAN_MIRROR:-$(archive)}

start=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/vestigon-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt downloads as _apt when run as root: it must be able to reach the lists and the sources.
chmod 755 "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work/src"; fi
for dist in $(printf '%s\n' "${suite[@]}" | sort -u); do
  echo "deb-src [signed-by=$keyring] $mirror $dist main"
done >"$work/apt/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")

say "fetching the sources from $mirror"
apt-get "${apt_private[@]}" -q update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; die "apt-get update failed"; }
requests=()
for name in "${!version[@]}"; do requests+=("$name=${version[$name]}"); done
if ! (cd "$work/src" && apt-get "${apt_private[@]}" -q source --only-source "${requests[@]}") >>"$work/apt.log" 2>&1; then
  tail -5 "$work/apt.log" >&2
  for name in "${!version[@]}"; do
    say "$name: pinned ${version[$name]}; the index offers" \
      "$(apt-cache "${apt_private[@]}" showsrc --only-source "$name" 2>/dev/null | sed -n 's/^Version: //p' | xargs)"
  done
  die "cannot fetch the pinned sources (tools/windows/versions)"
fi
sdl_src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*')
png_src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*')
[ -d "$sdl_src" ] && [ -d "$png_src" ] || die "the unpacked sources are not where expected"

# Installed under a staging root first and moved into the cache whole, so a failed build
# leaves nothing the next run would take as done.
stage=$work/stage
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DZLIB_USE_STATIC_LIBS=ON
  # The temporary build path stays out of the objects, and so out of the program.
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/=" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work/=")
build() {
  local name=$1 dir=$2
  shift 2
  say "building $name"
  { cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" &&
    cmake --build "$work/build-$name" &&
    DESTDIR=$stage cmake --install "$work/build-$name"; } >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; die "$name failed"; }
}
# SDL for the Windows video driver (its default there), static, without SDL2main: the
# program has a plain main().
build sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON
build libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
# GoogleTest's own threads on Windows; its pthread path would need the same macro in every user.
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON

mv "$stage$prefix" "$prefix"
say "built $key in $(($(date +%s) - start)) s"
echo "$prefix"
