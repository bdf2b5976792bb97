// The compiled part of Boost.Asio and Boost.Beast, built once for the whole build instead of in
// every file that uses them (cmake/TalvoBoost.cmake). Asio's TLS streams are in boost_tls.cpp.
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
