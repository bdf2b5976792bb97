# Boost.Asio and Boost.Beast in separate compilation: their non-template code is compiled once,
# in talvo_boost_net (cmake/boost/boost_net.cpp), instead of in every file that includes them,
# which made those files the slowest of the build. Every target that links Boost::headers gets
# the two definitions and the library, so a new user of Asio or Beast needs nothing more; all
# files of one program must agree on the definitions, so nothing compiles Asio without them.
# Their templates are another matter: every WebSocket or HTTPS stream over TLS is a
# wslink::TlsByteStream (platform/wslink/tls_byte_stream.h), whose TLS and socket layers are
# compiled once instead of once for each operation and call site above them.
add_library(talvo_boost_net STATIC ${CMAKE_CURRENT_LIST_DIR}/boost/boost_net.cpp)
target_include_directories(talvo_boost_net SYSTEM PUBLIC ${Boost_INCLUDE_DIRS})
target_compile_definitions(talvo_boost_net PUBLIC
  BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
target_link_libraries(talvo_boost_net PUBLIC Threads::Threads)
# Asio's TLS streams, with OpenSSL: linked by what uses them (talvo_tls_stream), so that a loop
# without TLS (the IM SDK's link thread) does not load OpenSSL with its library.
add_library(talvo_boost_tls STATIC ${CMAKE_CURRENT_LIST_DIR}/boost/boost_tls.cpp)
target_link_libraries(talvo_boost_tls PUBLIC talvo_boost_net OpenSSL::SSL OpenSSL::Crypto)
# Linked into the IM SDK's shared libraries too, which export only their C entry points.
foreach(boost_library talvo_boost_net talvo_boost_tls)
  set_target_properties(${boost_library} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    UNITY_BUILD OFF)
  # Shipped inside the program and the IM SDK: a section per function, as platform/ and src/
  # (talvo_shipped_code_options), so the start-up orders can place what runs at start.
  target_compile_options(${boost_library} PRIVATE -ffunction-sections)
  # Third-party code like the system's own libraries: the sanitizer build does not instrument
  # it (it was a tenth of that build), and still checks every use our code makes of it.
  if(TALVO_SANITIZE)
    target_compile_options(${boost_library} PRIVATE -fno-sanitize=all)
  endif()
endforeach()
set_property(TARGET Boost::headers APPEND PROPERTY INTERFACE_LINK_LIBRARIES talvo_boost_net)
