# Draws render_view's picture of VIEW into a scratch directory and fails unless it equals the
# committed picture COMMITTED byte for byte; REMEDY says what to do then.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RENDER_VIEW} ${VIEW} ${WORK}/drawn.png RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "render_view failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${WORK}/drawn.png RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what render_view draws today (${WORK}/drawn.png): ${REMEDY}")
endif()
