# Runs the translation.bin check (CHECK) with a stand-in generator (FAKE, a shell script run by
# INTERPRETER in place of Python) in each of its modes and fails unless each mode passes, is
# skipped or fails as it should.
set(cases
  "same|pass"
  "other_data|skip"
  "changed|fail"
  "fails|fail"
  "killed|fail"
  "no_record|fail")
file(MAKE_DIRECTORY ${WORK_DIR})
set(problems "")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 mode)
  list(GET fields 1 expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env FAKE_GENERATOR_MODE=${mode} FAKE_GENERATOR_COMMITTED=${COMMITTED}
      ${CMAKE_COMMAND} -DPYTHON=${INTERPRETER} -DSCRIPT=${FAKE} -DOUTPUT=${WORK_DIR}/${mode}.bin
        -DCOMMITTED=${COMMITTED} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    set(seen fail)
  elseif(output MATCHES "SKIPPED: ")
    set(seen skip)
  else()
    set(seen pass)
  endif()
  if(NOT seen STREQUAL expected)
    string(APPEND problems "generator '${mode}': the check gave ${seen}, not ${expected}:\n${output}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
