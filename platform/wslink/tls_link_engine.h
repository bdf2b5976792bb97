// Between a LinkThread and the TLS link engine, a library of its own (libtalvo_tls_link.so)
// that the thread loads with its first link: a program whose links are made there carries no
// TLS stack (OpenSSL) until it first connects. The engine runs its links on a thread and loop
// of its own and hands each event to the LinkThread, so the events still arrive on it, in
// order, and none after the link is destroyed.
#pragma once

#include <memory>

#include "platform/wslink/link_thread.h"

namespace wslink {

inline constexpr char kTlsLinkLibraryName[] = "libtalvo_tls_link.so";
inline constexpr char kTlsLinkEngineFunction[] = "talvo_tls_link_engine";
// Makes an engine that posts its events with `post`; the caller owns it. `size` is
// sizeof(LinkPoster) as the caller was built: an engine of another build answers null.
using TlsLinkEngineFunction = LinkMaker* (*)(std::size_t size, const LinkPoster* post);

// The factory a LinkThread is given to make its links in the engine, loaded from the folder of
// the library (or program) this code is linked into. Without an engine every link fails at once
// (kFailLinkFailed), and the reason is printed once.
std::unique_ptr<LinkMaker> EngineLinks(boost::asio::io_context& io, LinkPoster post);

}  // namespace wslink
