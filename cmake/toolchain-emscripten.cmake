# Cross-compiles for WebAssembly with Debian's emscripten. VESTIGON_WASM_DEPS, when set, is a
# prefix of libraries built for the target (tools/deps/deps.sh wasm) that find_package searches too.

# Programs run under Node.js. Its built-in fetch would make the runtime fetch the .wasm as from a
# web server instead of reading the file beside the script.
find_program(VESTIGON_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VESTIGON_NODE};--no-experimental-fetch")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${VESTIGON_WASM_DEPS})

# emcc's JavaScript passes load acorn and terser as Node.js modules, which only Debian's own
# Node.js finds without help: the configure checks and every link are told where they are.
set(VESTIGON_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${VESTIGON_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VESTIGON_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VESTIGON_NODE_PATH})
