# Draws the README's picture into a scratch directory and fails unless it equals the committed one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RENDER_VIEW} ${VIEW} ${WORK}/vestigon.png RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "render_view failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${WORK}/vestigon.png RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "docs/vestigon.png is not what render_view draws today; "
                      "rebuild it with the target readme_picture and commit it")
endif()
