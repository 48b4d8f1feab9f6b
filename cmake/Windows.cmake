# Windows.cmake -- what a Windows build adds: one static .exe (no DLL beside it), a plain main()
# without SDL2main, and the program's icon, version information and manifest as resources.
# Included from the root before the libraries are found; does nothing elsewhere.

# The .exe's resources, called from the root once the program's target and the icons
# (Identity.cmake) are there.
function(vestigon_windows_program)
  if(NOT WIN32)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/windows)
  set_target_properties(vestigon PROPERTIES WIN32_EXECUTABLE ON)  # -mwindows: no console window

  # The .ico from gen_icons' PNGs: 16 to 48 as bitmaps, which every part of Windows reads; 256 as PNG.
  set(png_dir ${VESTIGON_ICON_DIR})
  set(small)
  foreach(size 16 32 48)
    list(APPEND small ${png_dir}/${size}x${size}/apps/${VESTIGON_APP_ID}.png)
  endforeach()
  set(large ${png_dir}/256x256/apps/${VESTIGON_APP_ID}.png)
  set(VESTIGON_WINDOWS_ICO ${dir}/vestigon.ico)
  add_custom_command(OUTPUT ${VESTIGON_WINDOWS_ICO}
    COMMAND ${VESTIGON_ICOTOOL} -c -o ${VESTIGON_WINDOWS_ICO} ${small} -r ${large}
    DEPENDS ${small} ${large}
    COMMENT "Making the Windows icon"
    VERBATIM)

  # Four numbers for the version resource: missing parts are 0.
  set(parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(JOIN "," VESTIGON_WINDOWS_VERSION_COMMAS ${parts})
  string(JOIN "." VESTIGON_WINDOWS_VERSION_DOTS ${parts})
  # The copyright line as the licence gives it.
  file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\(c\\) " "" VESTIGON_WINDOWS_COPYRIGHT "${copyright}")
  if(VESTIGON_WINDOWS_COPYRIGHT STREQUAL "")
    message(FATAL_ERROR "No copyright line in LICENSE")
  endif()

  set(VESTIGON_WINDOWS_MANIFEST ${dir}/vestigon.exe.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vestigon.exe.manifest.in ${VESTIGON_WINDOWS_MANIFEST} @ONLY)
  set(rc ${dir}/vestigon.rc)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vestigon.rc.in ${rc} @ONLY)

  # windres by hand: the project's compile options are the compilers', not windres's.
  set(resources ${dir}/vestigon_resources.o)
  add_custom_command(OUTPUT ${resources}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${resources}
    DEPENDS ${rc} ${VESTIGON_WINDOWS_ICO} ${VESTIGON_WINDOWS_MANIFEST}
    COMMENT "Compiling the Windows resources"
    VERBATIM)
  target_sources(vestigon PRIVATE ${resources})
  # A test build of the program carries the same: its manifest shapes its windows and question box.
  set(VESTIGON_WINDOWS_RESOURCES ${resources} PARENT_SCOPE)
endfunction()

if(NOT WIN32)
  return()
endif()

# zlib, the C++ runtime, libgcc and winpthread go into the .exe too.
set(ZLIB_USE_STATIC_LIBS ON)
add_link_options(-static)
# No link time in the header: two builds of the same sources give the same bytes.
add_link_options(LINKER:--no-insert-timestamp)
add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)
# SDL's header would otherwise rename main() to SDL_main, which needs SDL2main's WinMain.
add_compile_definitions(SDL_MAIN_HANDLED)

find_program(VESTIGON_ICOTOOL icotool REQUIRED)
