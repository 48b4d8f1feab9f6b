# Cross-compiles for 64-bit ARM Linux with Debian's cross compilers, against the arm64 libraries
# multiarch installs beside this machine's own (dpkg --add-architecture arm64; libsdl2-dev:arm64 and
# the like): their headers and libraries sit in /usr/include and /usr/lib under the triplet, so the
# root stays /, and only the triplet's folders are searched.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and packages of the target only: without this, find_library would also take this
# machine's from /usr/lib/x86_64-linux-gnu, found through the compiler-independent prefixes.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_IGNORE_PREFIX_PATH /usr/lib/x86_64-linux-gnu)
# pkg-config (FindX11's helpers, Wayland's client) reads the target's .pc files alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# This machine has no binfmt_misc entry for arm64 programs: the tests and the tools run under the
# user-mode emulator, named. It finds the arm64 loader and libraries where multiarch put them.
find_program(VESTIGON_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64)
if(VESTIGON_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESTIGON_QEMU_AARCH64})
endif()
