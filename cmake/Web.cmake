# The browser backend. Its plain logic (the tick rule, keys, touch stick and device pixels) has no
# emscripten in it: the native unit tests link it too. The program and its page are built only by
# emscripten.
add_library(vestigon_web_logic STATIC src/platform/web/callback_ticks.cpp src/platform/web/web_input.cpp)
target_include_directories(vestigon_web_logic PUBLIC src)
target_link_libraries(vestigon_web_logic PUBLIC vestigon_input)
if(EMSCRIPTEN)
  add_subdirectory(src/platform/web)
endif()
