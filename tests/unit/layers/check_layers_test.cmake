# The layer check over a small tree with one fault of each kind: it must fail and name
# exactly these faults, and nothing that is allowed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes")
endif()
set(expected
  "low/low.h: includes \"mid/mid.h\" of layer mid, above its own layer low"
  "mid/sub/sub.cpp: includes \"high/high.h\" of layer high, above its own layer mid"
  "high/high.h: includes \"top/top.h\" from outside top/, which nothing else includes"
  "stray/stray.cpp: its folder is in no layer of layers.cmake"
  "4 layer fault\\(s\\) in 7 files")
foreach(line ${expected})
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "the check did not report: ${line}")
  endif()
endforeach()
string(REGEX MATCHALL "includes \"|in no layer" reported "${out}")
list(LENGTH reported count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "the check reported ${count} faults, not 4")
endif()
