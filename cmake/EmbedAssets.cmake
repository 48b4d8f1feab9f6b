# Turns each image in assets/ into a generated source holding its bytes, built into
# vestigon_core as `embedded_<name>` (e.g. embedded_Tile1_png) and `..._size`.
file(GLOB VESTIGON_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.png)
foreach(asset IN LISTS VESTIGON_ASSETS)
  get_filename_component(name ${asset} NAME)
  string(MAKE_C_IDENTIFIER "embedded_${name}" symbol)
  set(generated ${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${asset} -DOUTPUT=${generated} -DSYMBOL=${symbol}
            -P ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake
    DEPENDS ${asset} ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(vestigon_core PRIVATE ${generated})
endforeach()
