#!/usr/bin/env bash
# deps.sh -- builds a cross build's libraries as static libraries and prints the prefix they are
# installed in. `deps.sh windows` (the default): SDL 2 and libpng for 64-bit Windows with
# mingw-w64; `deps.sh wasm`: zlib, libpng and Google Benchmark for WebAssembly with emscripten.
# They come from the Debian source packages pinned in tools/deps/versions; GoogleTest, for both,
# from this machine's /usr/src/googletest.
#
# They are built once into a cache named after their versions and the cross compiler's
# ($VESTIGON_WINDOWS_DEPS_CACHE or $VESTIGON_WASM_DEPS_CACHE, else $VESTIGON_ROOT_CACHE/TARGET-deps,
# else /var/cache/vestigon/TARGET-deps); with the cache full a run only prints the prefix.
# The sources come through apt with a private configuration (deb-src lines of its own, its
# own lists and cache), so apt checks them against the archive's signed index and the
# machine's apt setup stays as it is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
target=${1:-windows}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
root_cache=${VESTIGON_ROOT_CACHE:-/var/cache/vestigon}
case "$target" in
  windows)
    toolchain=$src/cmake/toolchain-mingw-w64-x86_64.cmake
    cache=${VESTIGON_WINDOWS_DEPS_CACHE:-$root_cache/windows-deps}
    ;;
  wasm)
    toolchain=$src/cmake/toolchain-emscripten.cmake
    cache=${VESTIGON_WASM_DEPS_CACHE:-$root_cache/wasm-deps}
    ;;
  *)
    echo "usage: $0 [windows|wasm]" >&2
    exit 2
    ;;
esac

say() { echo "$target-deps: $*" >&2; }
die() { say "$*"; exit 1; }

# The target's pinned source packages, in the file's order: name -> version, name -> suite.
declare -A version suite
names=()
while read -r name ver dist targets _; do
  case "$name" in '' | '#'*) continue ;; esac
  [[ ",$targets," == *",$target,"* ]] || continue
  names+=("$name")
  version[$name]=$ver
  suite[$name]=$dist
done <"$here/versions"
case "$target" in
  windows) needed=(libsdl2 libpng1.6) ;;
  wasm) needed=(zlib libpng1.6 benchmark) ;;
esac
for name in "${needed[@]}"; do
  [ -n "${version[$name]:-}" ] || die "tools/deps/versions pins no $name for $target"
done

installed() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
[ -d /usr/src/googletest ] || die "no /usr/src/googletest (the googletest package)"
# The compiler by name and version, and what else shapes the libraries besides this recipe, the
# toolchain file and GoogleTest: for Windows the target's C runtime and headers and zlib's headers.
case "$target" in
  windows)
    compiler=$(installed gcc-mingw-w64-x86-64-posix)
    [ -n "$compiler" ] || compiler=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion 2>/dev/null) ||
      die "no x86_64-w64-mingw32-gcc-posix (./dev windows installs it)"
    compiler=mingw-gcc-$compiler
    shaping=(mingw-w64-x86-64-dev libz-mingw-w64-dev googletest)
    ;;
  wasm)
    compiler=$(installed emscripten)
    [ -n "$compiler" ] || die "no emscripten (./dev wasm-tests installs it)"
    compiler=emscripten-$compiler
    shaping=(googletest)
    # emcc's JavaScript passes need the Node.js modules Debian installs beside its own Node.js.
    export NODE_PATH=/usr/share/nodejs
    ;;
esac

# The versions by name (an epoch left out: no colon in the path), and a short digest of the rest.
digest=$({
  cat "${BASH_SOURCE[0]}" "$toolchain"
  for pkg in "${shaping[@]}"; do installed "$pkg"; done
} | sha256sum | cut -c1-8)
key=
for name in "${names[@]}"; do key+="$name-${version[$name]#*:}_"; done
key+="${compiler}_${digest}"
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
work=$(mktemp -d "${TMPDIR:-/tmp}/vestigon-$target-deps.XXXXXX")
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
for name in "${names[@]}"; do requests+=("$name=${version[$name]}"); done
if ! (cd "$work/src" && apt-get "${apt_private[@]}" -q source --only-source "${requests[@]}") >>"$work/apt.log" 2>&1; then
  tail -5 "$work/apt.log" >&2
  for name in "${names[@]}"; do
    say "$name: pinned ${version[$name]}; the index offers" \
      "$(apt-cache "${apt_private[@]}" showsrc --only-source "$name" 2>/dev/null | sed -n 's/^Version: //p' | xargs)"
  done
  die "cannot fetch the pinned sources (tools/deps/versions)"
fi
# The unpacked source of a package: its directory is named after the package and its upstream version.
unpacked() {
  local dir
  dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*")
  [ -d "$dir" ] || die "the unpacked source of $1 is not where expected"
  echo "$dir"
}

# Installed under a staging root first and moved into the cache whole, so a failed build
# leaves nothing the next run would take as done.
stage=$work/stage
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DZLIB_USE_STATIC_LIBS=ON
  # The temporary build path stays out of the objects, and so out of the program.
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/=" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work/=")
# Runs a build step with its output in a log of its own, shown only when it fails.
logged() {
  local name=$1
  shift
  say "building $name"
  "$@" >"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; die "$name failed"; }
}
cmake_steps() {
  local name=$1 dir=$2
  shift 2
  cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" &&
    cmake --build "$work/build-$name" &&
    DESTDIR=$stage cmake --install "$work/build-$name"
}
build() { logged "$1" cmake_steps "$@"; }
# emcc links slowly (a pass through Node.js each time): the libraries' configure checks compile
# without linking, which is all they ask of a static build.
if [ "$target" = wasm ]; then common+=(-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY); fi

case "$target" in
  windows)
    # SDL for the Windows video driver (its default there), static, without SDL2main: the
    # program has a plain main().
    sdl_src=$(unpacked libsdl2)
    png_src=$(unpacked libpng1.6)
    build sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
      -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON
    build libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
    ;;
  wasm)
    # zlib's own configure: its CMake list builds a shared and a static libz.a side by side,
    # which emscripten, having no shared libraries, makes into the same file twice.
    zlib_src=$(unpacked zlib)
    png_src=$(unpacked libpng1.6)
    benchmark_src=$(unpacked benchmark)
    zlib_steps() (
      cd "$zlib_src" &&
        CFLAGS="-O2 -ffile-prefix-map=$work/=" emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j2 libz.a &&
        emmake make install DESTDIR="$stage"
    )
    logged zlib zlib_steps
    # No x86 intrinsics: wasm32 is not the x86 that emscripten's CMake platform calls it.
    build libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
      -DZLIB_INCLUDE_DIR="$stage$prefix/include" -DZLIB_LIBRARY="$stage$prefix/lib/libz.a"
    # Google Benchmark without its own tests. Debian's source takes its version from the build
    # (the git lookup is patched out), as its own packaging passes it.
    benchmark_version=${version[benchmark]#*:}
    build benchmark "$benchmark_src" -DGIT_VERSION="${benchmark_version%-*}" -DBENCHMARK_ENABLE_TESTING=OFF \
      -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
    ;;
esac
# GoogleTest without threads: on Windows its pthread path would need the same macro in every
# user, and a wasm build without shared memory has none.
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON

mv "$stage$prefix" "$prefix"
say "built $key in $(($(date +%s) - start)) s"
echo "$prefix"
