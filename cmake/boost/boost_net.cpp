// The compiled part of Boost.Asio (with its TLS streams) and Boost.Beast, built once for the
// whole build instead of in every file that uses them (cmake/TalvoBoost.cmake).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
