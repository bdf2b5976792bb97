# Regenerates translation.bin into OUTPUT and fails when it differs from COMMITTED. When the
# installed Unihan data is not the data the committed file was made from (another Debian
# release), the two cannot be compared: the check says so and is skipped; the committed file,
# which is what the program ships, is checked on its own by pinyin_unittests. A generator that
# fails, or ends without naming the data it read, is a failure, never a skip.
file(REMOVE ${OUTPUT} ${OUTPUT}.source)  # nothing stale from an earlier run
execute_process(COMMAND ${PYTHON} ${SCRIPT} --output ${OUTPUT}
  RESULT_VARIABLE generated OUTPUT_VARIABLE generator_output ERROR_VARIABLE generator_output)
if(NOT generated STREQUAL "0")
  message(FATAL_ERROR "the generator failed (${generated}; is unicode-data installed?):\n${generator_output}")
endif()
if(NOT EXISTS ${OUTPUT}.source)
  message(FATAL_ERROR "the generator wrote no ${OUTPUT}.source naming the data it read:\n${generator_output}")
endif()
file(READ ${COMMITTED}.source committed_source)
file(READ ${OUTPUT}.source installed_source)
if(NOT committed_source STREQUAL installed_source)
  string(STRIP "${committed_source}" committed_source)
  string(STRIP "${installed_source}" installed_source)
  message("SKIPPED: translation.bin was made from ${committed_source}; this machine has ${installed_source}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "resources/translation.bin is not what scripts/gen_translation_bin.py makes: regenerate and commit it")
endif()
