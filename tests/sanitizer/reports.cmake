# cmake -DMODE=clear|check -DDIR=<folder> -P reports.cmake
# clear: an empty folder that every user may write (tests also run checks as "nobody").
# check: fails with every report in the folder.
if(MODE STREQUAL "clear")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  file(CHMOD ${DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
elseif(MODE STREQUAL "check")
  file(GLOB reports ${DIR}/*)
  if(reports)
    foreach(report ${reports})
      file(READ ${report} text)
      message("${report}:\n${text}")
    endforeach()
    list(LENGTH reports count)
    message(FATAL_ERROR "${count} sanitizer report(s) above")
  endif()
else()
  message(FATAL_ERROR "MODE must be clear or check")
endif()
