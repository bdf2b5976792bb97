// EngineLinks (tls_link_engine.h): loads the TLS link engine with the first link of a thread.
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/wslink/tls_link_engine.h"

namespace wslink {
namespace {

// The folder of the library or program this code is in, where the engine lies.
std::string EngineFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&EngineFolder), &info) == 0 || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The engine's function; null, with the reason printed once, when it cannot be had.
TlsLinkEngineFunction LoadEngine() {
  static TlsLinkEngineFunction function = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string path = EngineFolder() + kTlsLinkLibraryName;
    // Kept for the life of the process: its code runs in the events it posted.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      function =
          reinterpret_cast<TlsLinkEngineFunction>(dlsym(handle, kTlsLinkEngineFunction));
    }
    if (!function) {
      const char* why = dlerror();
      std::fprintf(stderr, "wslink: TLS link engine %s unusable: %s\n", path.c_str(),
                   why ? why : "no engine function");
    }
  });
  return function;
}

// Without an engine: each link fails as a link that cannot be made, on the thread.
class NoEngine final : public LinkMaker {
 public:
  explicit NoEngine(LinkPoster post) : post_(std::move(post)) {}
  std::unique_ptr<LinkTransport> Connect(const LinkTarget&, LinkEvents& events) override {
    auto transport = std::make_unique<Refused>(events);
    post_([relay = transport->relay] {
      if (LinkEvents* events = std::exchange(*relay, nullptr)) events->OnLinkClosed(kFailLinkFailed);
    });
    return transport;
  }

 private:
  struct Refused final : LinkTransport {
    explicit Refused(LinkEvents& events) : relay(std::make_shared<LinkEvents*>(&events)) {}
    ~Refused() override { *relay = nullptr; }
    void Send(const std::string&) override {}
    std::shared_ptr<LinkEvents*> relay;
  };
  const LinkPoster post_;
};

}  // namespace

std::unique_ptr<LinkMaker> EngineLinks(boost::asio::io_context&, LinkPoster post) {
  if (TlsLinkEngineFunction function = LoadEngine()) {
    if (LinkMaker* engine = function(sizeof(LinkPoster), &post)) {
      return std::unique_ptr<LinkMaker>(engine);
    }
    std::fprintf(stderr, "wslink: TLS link engine of another build\n");
  }
  return std::make_unique<NoEngine>(std::move(post));
}

}  // namespace wslink
