# The JSON reader check over a small tree with each kind of fault: it must fail and name
# exactly these, and nothing that is allowed (the bounded reader, writers, comments, texts).
execute_process(
  COMMAND ${PYTHON} ${CHECK} ${CMAKE_CURRENT_LIST_DIR}/fixture
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that reads JSON by other ways")
endif()
set(expected
  "src/reads.cpp:1: includes <json/reader.h>"
  "src/reads.cpp:4: reads JSON with jsoncpp's reader \\(CharReaderBuilder\\)"
  "src/reads.cpp:6: reads JSON with jsoncpp's reader \\(Json::Reader\\)"
  "service/streams.cpp:8: reads JSON with jsoncpp's stream operator \\(>> settings\\)"
  "platform/qt_reader.h:2: includes <QJsonDocument>"
  "platform/qt_reader.h:4: reads JSON with Qt's JSON reader \\(QJsonDocument::fromJson\\)"
  "6 JSON reading fault\\(s\\) in 5 files")
foreach(line ${expected})
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "the check did not report: ${line}")
  endif()
endforeach()
