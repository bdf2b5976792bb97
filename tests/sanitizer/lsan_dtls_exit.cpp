// Ends with a block of dynamic TLS (lsan_dtls_module's thread_local) that malloc placed 16 bytes
// past the start of a page, as a library of the program's own once got by chance. From that
// offset the sanitizers' run-time of clang 14 takes the block for one of glibc 2.19, which had a
// header of the block's bounds in front of it, and reads the bounds from there; what stands
// there is the allocator's own chunk header, and the leak check at exit scanned from an address
// near zero: "Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error".
//   lsan_dtls_exit MODULE [leak]
// Prints the block's offset in its page ("dtls page offset 0x10"), and keeps a heap block that
// only the TLS block points to. With "leak" it also leaks one of 77 bytes, which the check must
// still report.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr std::size_t kBlock = 16;       // the module's TLS block: two pointers
constexpr std::size_t kChunk = 32;       // the allocator's chunk for it: header and block
constexpr std::uintptr_t kPage = 4096;
void* g_probes[kPage / kChunk + 1];      // held, so none is a leak

std::uintptr_t PageOffset(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kPage; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lsan_dtls_exit MODULE [leak]\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  auto slots = module ? reinterpret_cast<void** (*)()>(dlsym(module, "DtlsSlots")) : nullptr;
  if (!slots) {
    std::fprintf(stderr, "lsan_dtls_exit: %s\n", dlerror());
    return 2;
  }
  // Blocks of this size come one chunk after another: take them until the next one starts a
  // page, so that the TLS block, the next of this size, lies 16 bytes into it.
  for (void*& probe : g_probes) {
    probe = std::malloc(kBlock);
    if ((PageOffset(probe) + kChunk) % kPage == kChunk - kBlock) break;
  }
  void** tls = slots();
  std::printf("dtls page offset %#lx\n", static_cast<unsigned long>(PageOffset(tls)));
  tls[0] = std::malloc(100);
  // On a thread that has ended, whose stack the check no longer reads: no stale copy of the
  // pointer keeps the block.
  if (argc > 2 && std::strcmp(argv[2], "leak") == 0) std::thread([] { std::printf("leaked %p\n", std::malloc(77)); }).join();
  std::fflush(stdout);
  return 0;
}
