# Builds the images in assets/ into the program: one generated source holding their bytes
# and the constant table (name, bytes, size) that EmbeddedImages() returns, in this order.
set(VESTIGON_ASSETS Tile1.png Tile2.png Tile3.png floor.png)
list(TRANSFORM VESTIGON_ASSETS PREPEND ${CMAKE_SOURCE_DIR}/assets/ OUTPUT_VARIABLE asset_paths)
set(generated ${CMAKE_BINARY_DIR}/embedded/embedded_images.cpp)
string(REPLACE ";" "|" inputs "${asset_paths}")
add_custom_command(OUTPUT ${generated}
  COMMAND ${CMAKE_COMMAND} "-DINPUTS=${inputs}" -DOUTPUT=${generated}
          -P ${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake
  DEPENDS ${asset_paths} ${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake
  COMMENT "Embedding ${VESTIGON_ASSETS}"
  VERBATIM)
target_sources(vestigon_core PRIVATE ${generated})
