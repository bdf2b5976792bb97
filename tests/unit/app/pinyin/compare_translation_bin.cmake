# Regenerates translation.bin into OUTPUT and fails when it differs from COMMITTED.
execute_process(COMMAND ${PYTHON} ${SCRIPT} --output ${OUTPUT} RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
  message(FATAL_ERROR "the generator failed (is unicode-data installed?)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "resources/translation.bin is not what scripts/gen_translation_bin.py makes: regenerate and commit it")
endif()
