# Wasm.cmake -- what a WebAssembly build adds: its programs (the tests, the one-frame tool, the
# benchmarks) run under Node.js and read and write the machine's files by path, as the native
# ones do. Included from the root before the libraries are found; does nothing elsewhere.
if(NOT EMSCRIPTEN)
  return()
endif()

# A 5 MiB stack for every program, as emscripten had by default until 3.1.27: Debian 13's (3.1.69)
# gives 64 KiB, and a Canvas (320 x 240 pixels held in the object, 300 KiB) made on the stack, as
# the tests do, overruns it at once. The older name, which both releases take.
add_link_options(-sTOTAL_STACK=5242880)

option(VESTIGON_WASM_SIMD "Let the compiler use WebAssembly's 128-bit SIMD (-msimd128)" OFF)
if(VESTIGON_WASM_SIMD)
  add_compile_options(-msimd128)
endif()

# The programs are made further down the root list.
cmake_language(DEFER CALL vestigon_wasm_node_programs)

function(vestigon_wasm_node_programs)
  foreach(target vestigon_tests render_view canvas_bench view_bench)
    if(TARGET ${target})
      # Node.js's own file system rather than one in memory; the exit code is main's; memory
      # grows as the program asks.
      target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
    endif()
  endforeach()
endfunction()
