# PictureTests.cmake -- tests that draw render_view's picture of a viewer state and compare it with
# a committed one byte for byte (ComparePicture.cmake).

# NAME: the test; RENDER_VIEW: the command that runs render_view (an emulator first, for a cross
# build); VIEW: x y yaw horizon; COMMITTED: the picture; REMEDY: what to do when they differ.
function(vestigon_picture_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;COMMITTED;REMEDY;LABEL" "RENDER_VIEW;VIEW")
  add_test(NAME ${arg_NAME}
    COMMAND ${CMAKE_COMMAND} "-DRENDER_VIEW=${arg_RENDER_VIEW}" "-DVIEW=${arg_VIEW}" -DCOMMITTED=${arg_COMMITTED}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME} "-DREMEDY=${arg_REMEDY}"
            -P ${PROJECT_SOURCE_DIR}/cmake/ComparePicture.cmake)
  if(arg_LABEL)
    set_tests_properties(${arg_NAME} PROPERTIES LABELS ${arg_LABEL})
  endif()
endfunction()

# The start position, as the program first shows it in a window: render_view's picture must be
# the headless loop's start frame, as the golden frames keep it.
function(vestigon_start_frame_test name label)
  vestigon_picture_test(NAME ${name} LABEL ${label} RENDER_VIEW ${ARGN} VIEW 1.5 18.5 0 0
    COMMITTED ${PROJECT_SOURCE_DIR}/tests/app/golden/start.png
    REMEDY "render_view and the headless loop draw the start apart")
endfunction()
