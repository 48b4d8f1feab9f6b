# WebPage.cmake -- puts the page together in WEB_DIR beside the program (vestigon.js, .wasm): the
# files PAGE_DIR/files names, from PAGE_DIR (@VERSION@ and @PAGE_FILES@ replaced), ICON_DIR or
# MADE_DIR (copied as they are).
#   cmake -DPAGE_DIR=... -DICON_DIR=... -DMADE_DIR=... -DWEB_DIR=... -DPROJECT_VERSION=... -P WebPage.cmake
# The version is the project's and the first 12 digits of a hash over every file the page is made
# of: two builds of the same files are one version, and any change is a new one.
file(STRINGS ${PAGE_DIR}/files files REGEX "^[^#]")

set(hashes "")
set(sources "")
foreach(file IN LISTS files)
  set(source "")
  foreach(dir IN ITEMS ${PAGE_DIR} ${ICON_DIR} ${MADE_DIR} ${WEB_DIR})
    if(source STREQUAL "" AND EXISTS ${dir}/${file})
      set(source ${dir}/${file})
    endif()
  endforeach()
  if(source STREQUAL "")
    message(FATAL_ERROR "The page's ${file} is nowhere to be found")
  endif()
  list(APPEND sources ${source})
  file(SHA256 ${source} hash)
  string(APPEND hashes "${hash} ${file}\n")
endforeach()
string(SHA256 digest "${hashes}")
string(SUBSTRING "${digest}" 0 12 digest)
set(VERSION "${PROJECT_VERSION}-${digest}")
# The offline copy's list, as a JavaScript array.
list(JOIN files "', '" PAGE_FILES)
set(PAGE_FILES "['${PAGE_FILES}']")

foreach(file source IN ZIP_LISTS files sources)
  if(source STREQUAL "${PAGE_DIR}/${file}")
    configure_file(${source} ${WEB_DIR}/${file} @ONLY)
  elseif(NOT source STREQUAL "${WEB_DIR}/${file}")
    configure_file(${source} ${WEB_DIR}/${file} COPYONLY)
  endif()
endforeach()
