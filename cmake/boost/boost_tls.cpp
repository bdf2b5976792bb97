// The compiled part of Boost.Asio's TLS streams (cmake/TalvoBoost.cmake): apart from the rest
// of Asio, so that code with a loop and no TLS of its own links no OpenSSL.
#include <boost/asio/ssl/impl/src.hpp>
