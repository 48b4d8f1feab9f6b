# The browser backend. Its plain logic (the tick rule, keys, touch stick and device pixels) has no
# emscripten in it: the native unit tests link it too. The program and its page are built only by
# emscripten.
add_library(vestigon_web_logic STATIC src/platform/web/callback_ticks.cpp src/platform/web/web_input.cpp)
target_include_directories(vestigon_web_logic PUBLIC src)
target_link_libraries(vestigon_web_logic PUBLIC vestigon_input)
# The program's exports, as bridge.h lists them: the link's list (the vestigon_web target) and the
# page's build checks (src/platform/web/CMakeLists.txt) read them from here.
set(VESTIGON_BRIDGE ${CMAKE_SOURCE_DIR}/src/platform/web/bridge.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESTIGON_BRIDGE})
file(READ ${VESTIGON_BRIDGE} bridge)
string(REGEX MATCHALL "\n *CALL\\([a-z_]+," bridge_calls "${bridge}")
list(TRANSFORM bridge_calls REPLACE "^\n *CALL\\(([a-z_]+)," "_\\1")
list(JOIN bridge_calls "," VESTIGON_WEB_EXPORTS)

if(EMSCRIPTEN)
  add_subdirectory(src/platform/web)
endif()
