# WebPage.cmake -- puts the page together in WEB_DIR beside the program (vestigon.js, .wasm):
# its files from PAGE_DIR and the icons from ICON_DIR, @VERSION@ replaced by the build's version.
#   cmake -DPAGE_DIR=... -DICON_DIR=... -DWEB_DIR=... -DPROJECT_VERSION=... -P WebPage.cmake
# The version is the project's and the first 12 digits of a hash over every file the page is made
# of: two builds of the same files are one version, and any change is a new one.
set(icons vestigon.png icon-192.png icon-512.png)
set(stamped index.html sw.js vestigon.webmanifest)
set(copied page.js page.css)

set(hashes "")
foreach(file IN ITEMS ${WEB_DIR}/vestigon.js ${WEB_DIR}/vestigon.wasm)
  file(SHA256 ${file} hash)
  string(APPEND hashes "${hash}\n")
endforeach()
foreach(file IN LISTS stamped copied)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
endforeach()
foreach(file IN LISTS icons)
  file(SHA256 ${ICON_DIR}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
endforeach()
string(SHA256 digest "${hashes}")
string(SUBSTRING "${digest}" 0 12 digest)
set(VERSION "${PROJECT_VERSION}-${digest}")

foreach(file IN LISTS stamped)
  configure_file(${PAGE_DIR}/${file} ${WEB_DIR}/${file} @ONLY)
endforeach()
foreach(file IN LISTS copied)
  configure_file(${PAGE_DIR}/${file} ${WEB_DIR}/${file} COPYONLY)
endforeach()
foreach(file IN LISTS icons)
  configure_file(${ICON_DIR}/${file} ${WEB_DIR}/${file} COPYONLY)
endforeach()
