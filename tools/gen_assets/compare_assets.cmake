# Runs the generator into a scratch directory and fails unless each image equals the committed one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GENERATOR} ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gen_assets failed: ${result}")
endif()
foreach(name Tile1.png Tile2.png Tile3.png floor.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ASSETS}/${name} ${WORK}/${name}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "assets/${name} is not what gen_assets writes today; rerun it and commit")
  endif()
endforeach()
