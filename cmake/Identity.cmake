# Identity.cmake -- what names and shows the program to desktops and installers, made once for the
# Debian package and the Windows build alike: its id, its home page and its icons.
# Included from the root once gen_icons is there.

# One reverse-DNS id names the program to desktops: the window's class and app_id, the desktop
# entry, the icons and the metainfo.
set(VESTIGON_APP_ID io.github.vestigon.Vestigon)

# The home page as the metainfo gives it (the scripts outside the build read it there too).
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/${VESTIGON_APP_ID}.metainfo.xml homepage REGEX "<url type=\"homepage\">")
string(REGEX REPLACE ".*<url type=\"homepage\">([^<]*)</url>.*" "\\1" VESTIGON_HOMEPAGE "${homepage}")
if(NOT VESTIGON_HOMEPAGE MATCHES "^https://")
  message(FATAL_ERROR "No home page in dist/${VESTIGON_APP_ID}.metainfo.xml")
endif()

# Icons at every desktop size, from the lettering texture: the package installs them all, the
# Windows build makes its .ico from four of them. A WebAssembly build has no icons' maker.
if(NOT TARGET gen_icons)
  return()
endif()
set(VESTIGON_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(VESTIGON_ICONS)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND VESTIGON_ICONS ${VESTIGON_ICON_DIR}/${size}x${size}/apps/${VESTIGON_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${VESTIGON_ICONS}
  COMMAND gen_icons ${CMAKE_SOURCE_DIR}/assets/Tile3.png ${VESTIGON_APP_ID} ${VESTIGON_ICON_DIR}
  DEPENDS gen_icons ${CMAKE_SOURCE_DIR}/assets/Tile3.png
  COMMENT "Making the icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${VESTIGON_ICONS})
