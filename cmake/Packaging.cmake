# Packaging.cmake -- installs Vestigon as a desktop program and builds its Debian package (cpack -G DEB).
# Included from the root after the `vestigon` target; the id, home page and icons come from Identity.cmake.
include(GNUInstallDirs)

# Debian puts games in /usr/games (Policy 11.11), with their manual pages in section 6.
set(VESTIGON_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed, relative to the prefix")

# The manual page and the changelog go in as `gzip -9n` makes them: no name, no time stamp.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(VESTIGON_MANPAGE ${CMAKE_BINARY_DIR}/dist/vestigon.6.gz)
set(VESTIGON_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.gz)
foreach(pair "vestigon.6|${VESTIGON_MANPAGE}" "changelog|${VESTIGON_CHANGELOG}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 packed)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
    COMMAND sh -c "${GZIP_PROGRAM} -9n < \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/dist/${source} ${packed}
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/${source}
    VERBATIM)
endforeach()
add_custom_target(dist_files ALL DEPENDS ${VESTIGON_MANPAGE} ${VESTIGON_CHANGELOG})

install(TARGETS vestigon RUNTIME DESTINATION ${VESTIGON_INSTALL_GAMESDIR})
install(FILES dist/${VESTIGON_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/${VESTIGON_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(DIRECTORY ${VESTIGON_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
install(FILES ${VESTIGON_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian's names, not GNUInstallDirs' DOCDIR (which would use the capitalised project name).
install(FILES dist/copyright ${VESTIGON_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vestigon)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestigon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vestigon developers")
set(CPACK_PACKAGE_CONTACT "Vestigon developers <vestigon@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VESTIGON_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person viewer of a small walled level")
# Debian wants lines of at most 80 columns; CPack indents them and marks the empty one.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vestigon shows a small walled grid level from the eyes of a viewer standing"
  "in it. It draws the walls as stretched, distance-shaded texture columns over"
  "a grey floor ramp, at 320 x 240 pixels, in a window or full screen."
  ""
  "Walk with W and S, step sideways with A and D, and turn and tilt the view"
  "with the mouse. Everything it shows is built into the program: it reads no"
  "files and keeps nothing between runs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack would name this machine's architecture; a cross build's package is the target's (its
# dependencies are the target's libraries': dpkg-shlibdeps takes those of the program's own machine).
if(CMAKE_CROSSCOMPILING)
  set(debian_architectures "aarch64|arm64" "x86_64|amd64")
  foreach(pair ${debian_architectures})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 processor)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
      list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()
# SDL opens these with dlopen, so the computed dependencies cannot show them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# SDL shows the question box through zenity on Wayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS zenity)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
