# The program refuses to start without a "cef" folder next to it (the browser engine's
# files); the build lays an empty one there.
if(NOT TARGET talvo_cef_folder)
  add_custom_target(talvo_cef_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVO_BIN_DIR}/cef
    COMMENT "Laying the cef folder next to the program"
    VERBATIM)
endif()
