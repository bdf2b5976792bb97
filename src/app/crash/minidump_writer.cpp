#include "app/crash/minidump_writer.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "app/crash/elf_build_id.h"
#include "app/crash/minidump_format.h"

namespace crash {
namespace {

namespace md = minidump;

// ---- little-endian packing into a fixed record ----------------------------------------

template <size_t N>
struct Record {
  uint8_t bytes[N] = {};
  size_t pos = 0;
  void Put8(uint8_t v) { bytes[pos++] = v; }
  void Put16(uint16_t v) { for (int i = 0; i < 2; ++i) Put8(static_cast<uint8_t>(v >> (8 * i))); }
  void Put32(uint32_t v) { for (int i = 0; i < 4; ++i) Put8(static_cast<uint8_t>(v >> (8 * i))); }
  void Put64(uint64_t v) { for (int i = 0; i < 8; ++i) Put8(static_cast<uint8_t>(v >> (8 * i))); }
  void Zeros(size_t n) { pos += n; }
  void Location(uint32_t size, uint32_t rva) { Put32(size); Put32(rva); }
};

// ---- the output file -------------------------------------------------------------------

class DumpFile {
 public:
  explicit DumpFile(int fd) : fd_(fd) {}

  uint32_t pos() const { return pos_; }
  bool ok() const { return ok_; }

  // Appends `len` bytes and returns where they start. Bytes that cannot be read from memory
  // (EFAULT) end the write early; the result is how many were written. The write is the
  // system call itself: the bytes are raw process memory (thread stacks), which only the
  // kernel may judge, and a sanitizer's check of the buffer would stop the dump at a stack's
  // red zones.
  size_t AppendMemory(const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < len) {
      const ssize_t n = syscall(SYS_write, fd_, p + done, len - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (errno != EFAULT) ok_ = false;
        break;
      }
      done += static_cast<size_t>(n);
    }
    pos_ += static_cast<uint32_t>(done);
    return done;
  }

  uint32_t Append(const void* data, size_t len) {
    const uint32_t at = pos_;
    if (AppendMemory(data, len) != len) ok_ = false;
    return at;
  }

  template <size_t N>
  uint32_t Append(const Record<N>& r) { return Append(r.bytes, N); }

  void AlignTo(uint32_t alignment) {
    static const uint8_t kZeros[16] = {};
    const uint32_t pad = (alignment - pos_ % alignment) % alignment;
    if (pad) Append(kZeros, pad);
  }

  void WriteAt(uint32_t rva, const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < len) {
      ssize_t n = pwrite(fd_, p + done, len - done, static_cast<off_t>(rva + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok_ = false;
        return;
      }
      done += static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
  uint32_t pos_ = 0;
  bool ok_ = true;
};

// ---- static state: prepared once, or filled while writing -----------------------------

constexpr size_t kMaxMapsBytes = 512 * 1024;
constexpr size_t kMaxMapEntries = 4096;
constexpr size_t kMaxModules = 1024;
constexpr size_t kMaxThreads = 1024;
constexpr size_t kMaxPathChars = 4096;
constexpr size_t kStackBelowSp = 128;   // the x86-64 red zone
constexpr size_t kMaxStackBytes = 64 * 1024;

struct MapEntry {
  uint64_t start, end, offset;
  bool readable;
  const char* path;  // into g_maps; not terminated
  size_t path_len;
};

struct Module {
  uint64_t start, end;
  const char* path;
  size_t path_len;
  bool referenced;
  uint32_t name_rva;
  uint32_t cv_rva, cv_size;  // the CodeView record with the build id
};

char g_maps[kMaxMapsBytes];
size_t g_maps_len = 0;
MapEntry g_entries[kMaxMapEntries];
size_t g_entry_count = 0;
Module g_modules[kMaxModules];
size_t g_module_count = 0;
pid_t g_threads[kMaxThreads];
size_t g_thread_count = 0;
uint16_t g_utf16[kMaxPathChars + 1];

Record<md::kSystemInfoSize> g_system_info;  // CSD version RVA patched while writing
uint16_t g_csd_version[512];
size_t g_csd_version_len = 0;

// ---- small signal-safe parsing helpers ------------------------------------------------

bool ParseHex(const char*& p, const char* end, uint64_t& out) {
  out = 0;
  const char* begin = p;
  for (; p < end; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    out = out * 16 + static_cast<uint64_t>(d);
  }
  return p != begin;
}

void SkipSpaces(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
}

void SkipField(const char*& p, const char* end) {
  while (p < end && *p != ' ' && *p != '\n') ++p;
  SkipSpaces(p, end);
}

// UTF-8 to UTF-16 (invalid bytes become U+FFFD); returns the number of 16-bit units.
size_t Utf8ToUtf16(const char* s, size_t len, uint16_t* out, size_t cap) {
  size_t n = 0;
  for (size_t i = 0; i < len && n + 2 <= cap;) {
    uint32_t c = static_cast<uint8_t>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (extra == 9 || i + extra >= len) {
      c = 0xfffd;
      extra = 0;
    } else if (extra) {
      c &= (0x3f >> extra);
      for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3f);
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out[n++] = static_cast<uint16_t>(0xd800 + (c >> 10));
      out[n++] = static_cast<uint16_t>(0xdc00 + (c & 0x3ff));
    } else {
      out[n++] = static_cast<uint16_t>(c);
    }
  }
  return n;
}

// A MINIDUMP_STRING: byte length, UTF-16LE text, a terminator not counted in the length.
uint32_t AppendString(DumpFile& file, const uint16_t* text, size_t units) {
  file.AlignTo(4);
  Record<4> length;
  length.Put32(static_cast<uint32_t>(units * 2));
  const uint32_t rva = file.Append(length);
  for (size_t i = 0; i < units; ++i) {
    Record<2> unit;
    unit.Put16(text[i]);
    file.Append(unit);
  }
  Record<2> terminator;
  file.Append(terminator);
  return rva;
}

// ---- gathering ------------------------------------------------------------------------

void ReadMaps() {
  g_maps_len = 0;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  while (g_maps_len < kMaxMapsBytes) {
    ssize_t n = read(fd, g_maps + g_maps_len, kMaxMapsBytes - g_maps_len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    g_maps_len += static_cast<size_t>(n);
  }
  close(fd);
}

// "start-end perms offset dev inode   path"
void ParseMaps() {
  g_entry_count = 0;
  const char* p = g_maps;
  const char* end = g_maps + g_maps_len;
  while (p < end && g_entry_count < kMaxMapEntries) {
    const char* line_end = p;
    while (line_end < end && *line_end != '\n') ++line_end;
    MapEntry e{};
    const char* q = p;
    if (ParseHex(q, line_end, e.start) && q < line_end && *q == '-' &&
        ParseHex(++q, line_end, e.end)) {
      SkipSpaces(q, line_end);
      e.readable = q < line_end && *q == 'r';
      SkipField(q, line_end);  // perms
      ParseHex(q, line_end, e.offset);
      SkipSpaces(q, line_end);
      SkipField(q, line_end);  // dev
      SkipField(q, line_end);  // inode
      e.path = q;
      e.path_len = static_cast<size_t>(line_end - q);
      g_entries[g_entry_count++] = e;
    }
    p = line_end + 1;
  }
}

// A module is a file mapped from offset 0, together with the mappings of the same file that
// follow it.
void CollectModules() {
  g_module_count = 0;
  for (size_t i = 0; i < g_entry_count; ++i) {
    const MapEntry& e = g_entries[i];
    if (e.path_len == 0 || e.path[0] != '/') continue;
    Module* last = g_module_count ? &g_modules[g_module_count - 1] : nullptr;
    if (last && last->path_len == e.path_len && memcmp(last->path, e.path, e.path_len) == 0 &&
        e.start >= last->end) {
      last->end = e.end;
      continue;
    }
    if (e.offset != 0 || g_module_count == kMaxModules) continue;
    g_modules[g_module_count++] = Module{e.start, e.end, e.path, e.path_len, false, 0, 0, 0};
  }
}

void MarkReferenced(uint64_t address) {
  for (size_t i = 0; i < g_module_count; ++i) {
    if (address >= g_modules[i].start && address < g_modules[i].end) {
      g_modules[i].referenced = true;
      return;
    }
  }
}

// Modules that a copied stack points into (return addresses, function pointers) go into the
// list. The words are raw stack memory, a sanitizer build's red zones included, so they are
// read unchecked.
__attribute__((no_sanitize("address"))) void MarkStackReferences(uint64_t start, size_t size) {
  const auto* words = reinterpret_cast<const uint64_t*>(start);
  for (size_t i = 0; i < size / 8; ++i) MarkReferenced(words[i]);
}

const MapEntry* FindEntry(uint64_t address) {
  for (size_t i = 0; i < g_entry_count; ++i) {
    if (address >= g_entries[i].start && address < g_entries[i].end) return &g_entries[i];
  }
  return nullptr;
}

bool IsReadable(uint64_t address, size_t size) {
  const MapEntry* e = FindEntry(address);
  return e && e->readable && size <= e->end - address;
}

// A CodeView record of the ELF kind: its signature, then the build id, so that symbol files
// can be matched to the module on any machine.
uint32_t AppendBuildIdRecord(DumpFile& file, uint64_t base, uint32_t& size) {
  static uint8_t build_id[md::kMaxBuildIdSize];
  size = 0;
  const size_t len = ReadElfBuildId(base, IsReadable, build_id, sizeof(build_id));
  if (len == 0) return 0;
  file.AlignTo(4);
  Record<4> signature;
  signature.Put32(md::kCvSignatureElf);
  const uint32_t rva = file.Append(signature);
  file.Append(build_id, len);
  size = static_cast<uint32_t>(4 + len);
  return rva;
}

struct linux_dirent64_view {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

void ListThreads(pid_t crashing) {
  g_thread_count = 0;
  g_threads[g_thread_count++] = crashing;
  int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) static char buffer[8192];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      const auto* d = reinterpret_cast<const linux_dirent64_view*>(buffer + off);
      off += d->d_reclen;
      pid_t tid = 0;
      const char* c = d->d_name;
      if (*c < '0' || *c > '9') continue;
      for (; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
      if (tid != crashing && g_thread_count < kMaxThreads) g_threads[g_thread_count++] = tid;
    }
  }
  close(fd);
}

// ---- records --------------------------------------------------------------------------

struct Registers {
  uint64_t ip = 0, sp = 0;
};

Registers ReadRegisters(const ucontext_t* uc) {
  Registers r;
  if (!uc) return r;
#if defined(__x86_64__)
  r.ip = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
  r.sp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  r.ip = uc->uc_mcontext.pc;
  r.sp = uc->uc_mcontext.sp;
#endif
  return r;
}

// The crashing thread's registers as a CONTEXT_AMD64 record; 0 bytes on other machines.
uint32_t AppendContext(DumpFile& file, const ucontext_t* uc, uint32_t& size) {
  size = 0;
#if defined(__x86_64__)
  if (!uc) return 0;
  const greg_t* g = uc->uc_mcontext.gregs;
  static Record<md::kContextAmd64Size> ctx;
  ctx = {};
  ctx.Zeros(48);  // register home addresses
  uint32_t flags = md::kContextAmd64 | md::kContextControl | md::kContextInteger |
                   md::kContextSegments;
  const auto* fp = reinterpret_cast<const uint8_t*>(uc->uc_mcontext.fpregs);
  if (fp) flags |= md::kContextFloatingPoint;
  ctx.Put32(flags);
  ctx.Put32(fp ? uc->uc_mcontext.fpregs->mxcsr : 0);
  const uint64_t csgsfs = static_cast<uint64_t>(g[REG_CSGSFS]);
  ctx.Put16(static_cast<uint16_t>(csgsfs));        // cs
  ctx.Put16(0);                                    // ds
  ctx.Put16(0);                                    // es
  ctx.Put16(static_cast<uint16_t>(csgsfs >> 32));  // fs
  ctx.Put16(static_cast<uint16_t>(csgsfs >> 16));  // gs
  ctx.Put16(static_cast<uint16_t>(csgsfs >> 48));  // ss
  ctx.Put32(static_cast<uint32_t>(g[REG_EFL]));
  ctx.Zeros(6 * 8);  // debug registers
  const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                       REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15,
                       REG_RIP};
  for (int reg : order) ctx.Put64(static_cast<uint64_t>(g[reg]));
  if (fp) {
    for (size_t i = 0; i < 512; ++i) ctx.Put8(fp[i]);  // the FXSAVE area, as the kernel saved it
  }
  size = md::kContextAmd64Size;
  file.AlignTo(16);
  return file.Append(ctx);
#else
  (void)file;
  (void)uc;
  return 0;
#endif
}

}  // namespace

void PrepareMiniDumpWriter() {
  struct utsname u {};
  uname(&u);
  uint32_t major = 0, minor = 0, build = 0;
  {
    uint32_t* parts[] = {&major, &minor, &build};
    const char* c = u.release;
    for (uint32_t* part : parts) {
      for (; *c >= '0' && *c <= '9'; ++c) *part = *part * 10 + static_cast<uint32_t>(*c - '0');
      if (*c != '.') break;
      ++c;
    }
  }
  char csd[sizeof(u.sysname) + sizeof(u.release) + sizeof(u.version) + sizeof(u.machine) + 4];
  size_t n = 0;
  for (const char* part : {u.sysname, u.release, u.version, u.machine}) {
    if (n) csd[n++] = ' ';
    for (const char* c = part; *c && n + 1 < sizeof(csd); ++c) csd[n++] = *c;
  }
  g_csd_version_len = Utf8ToUtf16(csd, n, g_csd_version, sizeof(g_csd_version) / 2);

  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  g_system_info = {};
#if defined(__x86_64__)
  g_system_info.Put16(md::kArchAmd64);
#elif defined(__aarch64__)
  g_system_info.Put16(md::kArchArm64);
#else
  g_system_info.Put16(md::kArchUnknown);
#endif
  g_system_info.Put16(0);  // processor level
  g_system_info.Put16(0);  // processor revision
  g_system_info.Put8(static_cast<uint8_t>(cpus > 0 && cpus < 255 ? cpus : 255));
  g_system_info.Put8(1);  // product type: workstation
  g_system_info.Put32(major);
  g_system_info.Put32(minor);
  g_system_info.Put32(build);
  g_system_info.Put32(md::kPlatformLinux);
  // The CSD version RVA is patched in while writing; suite mask and the CPU record stay 0.
}

bool WriteMiniDump(int fd, const CrashInfo& info) {
  DumpFile file(fd);
  ReadMaps();
  ParseMaps();
  CollectModules();
  ListThreads(info.thread_id);
  const Registers regs = ReadRegisters(info.context);

  constexpr uint32_t kStreams = 7;
  static Record<md::kHeaderSize + kStreams * md::kDirectoryEntrySize> head;
  head = {};
  file.Append(head);  // rewritten at the end, once every stream's place is known

  Record<md::kDirectoryEntrySize * kStreams> dir;
  auto add_stream = [&dir](uint32_t type, uint32_t size, uint32_t rva) {
    dir.Put32(type);
    dir.Location(size, rva);
  };

  // System information.
  const uint32_t csd_rva = AppendString(file, g_csd_version, g_csd_version_len);
  Record<md::kSystemInfoSize> sys = g_system_info;
  sys.pos = md::kSystemInfoCsdVersionOffset;
  sys.Put32(csd_rva);
  file.AlignTo(4);
  add_stream(md::kSystemInfoStream, md::kSystemInfoSize, file.Append(sys));

  // The crashing thread: registers and stack memory.
  uint32_t context_size = 0;
  const uint32_t context_rva = AppendContext(file, info.context, context_size);
  uint64_t stack_start = 0;
  uint32_t stack_size = 0, stack_rva = 0;
  if (const MapEntry* e = regs.sp ? FindEntry(regs.sp) : nullptr; e && e->readable) {
    stack_start = regs.sp - kStackBelowSp < e->start ? e->start : regs.sp - kStackBelowSp;
    uint64_t stack_end = e->end - stack_start > kMaxStackBytes ? stack_start + kMaxStackBytes : e->end;
    file.AlignTo(16);
    stack_rva = file.pos();
    const size_t wanted = static_cast<size_t>(stack_end - stack_start);
    stack_size = static_cast<uint32_t>(
        file.AppendMemory(reinterpret_cast<const void*>(stack_start), wanted));
    MarkStackReferences(stack_start, stack_size);
  }
  MarkReferenced(regs.ip);
  MarkReferenced(info.fault_address);

  // Exception.
  Record<md::kExceptionStreamSize> exc;
  exc.Put32(static_cast<uint32_t>(info.thread_id));
  exc.Put32(0);
  exc.Put32(static_cast<uint32_t>(info.signal));
  exc.Put32(static_cast<uint32_t>(info.code));
  exc.Put64(0);  // no nested exception record
  exc.Put64(info.fault_address);
  exc.Put32(0);  // parameters
  exc.Put32(0);
  exc.Zeros(15 * 8);
  exc.Location(context_size, context_rva);
  file.AlignTo(4);
  add_stream(md::kExceptionStream, md::kExceptionStreamSize, file.Append(exc));

  // Thread list: the crashing thread first with its registers and stack; the others by id.
  file.AlignTo(4);
  Record<4> count;
  count.Put32(static_cast<uint32_t>(g_thread_count));
  const uint32_t threads_rva = file.Append(count);
  for (size_t i = 0; i < g_thread_count; ++i) {
    Record<md::kThreadSize> t;
    t.Put32(static_cast<uint32_t>(g_threads[i]));
    t.Zeros(4 + 4 + 4 + 8);  // suspend count, priority class, priority, TEB
    const bool crashing = i == 0;
    t.Put64(crashing ? stack_start : 0);
    t.Location(crashing ? stack_size : 0, crashing ? stack_rva : 0);
    t.Location(crashing ? context_size : 0, crashing ? context_rva : 0);
    file.Append(t);
  }
  add_stream(md::kThreadListStream,
             4 + static_cast<uint32_t>(g_thread_count) * md::kThreadSize, threads_rva);

  // Module list: names and build ids first, then the records that point at them.
  uint32_t modules = 0;
  for (size_t i = 0; i < g_module_count; ++i) {
    Module& m = g_modules[i];
    if (!m.referenced) continue;
    size_t units = Utf8ToUtf16(m.path, m.path_len, g_utf16, kMaxPathChars);
    m.name_rva = AppendString(file, g_utf16, units);
    m.cv_rva = AppendBuildIdRecord(file, m.start, m.cv_size);
    ++modules;
  }
  file.AlignTo(4);
  count = {};
  count.Put32(modules);
  const uint32_t modules_rva = file.Append(count);
  for (size_t i = 0; i < g_module_count; ++i) {
    const Module& m = g_modules[i];
    if (!m.referenced) continue;
    Record<md::kModuleSize> r;
    r.Put64(m.start);
    r.Put32(static_cast<uint32_t>(m.end - m.start));
    r.Put32(0);  // checksum
    r.Put32(0);  // time stamp
    r.Put32(m.name_rva);
    r.Zeros(md::kVersionInfoSize);
    r.Location(m.cv_size, m.cv_rva);
    // The misc record and the reserved fields stay 0.
    file.Append(r);
  }
  add_stream(md::kModuleListStream, 4 + modules * md::kModuleSize, modules_rva);

  // Memory list: the stack that was saved.
  Record<4 + md::kMemoryDescriptorSize> mem;
  mem.Put32(stack_size ? 1 : 0);
  mem.Put64(stack_start);
  mem.Location(stack_size, stack_rva);
  file.AlignTo(4);
  add_stream(md::kMemoryListStream, stack_size ? 4 + md::kMemoryDescriptorSize : 4,
             file.Append(mem));

  // Misc info: the process id (readers take it from here).
  Record<md::kMiscInfoSize> misc;
  misc.Put32(md::kMiscInfoSize);
  misc.Put32(md::kMiscInfoProcessId);
  misc.Put32(static_cast<uint32_t>(getpid()));
  file.AlignTo(4);
  add_stream(md::kMiscInfoStream, md::kMiscInfoSize, file.Append(misc));

  // The process's memory map as text.
  add_stream(md::kLinuxMapsStream, static_cast<uint32_t>(g_maps_len),
             file.Append(g_maps, g_maps_len));

  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  head = {};
  head.Put32(md::kSignature);
  head.Put32(md::kVersion);
  head.Put32(kStreams);
  head.Put32(md::kHeaderSize);
  head.Put32(0);  // checksum
  head.Put32(static_cast<uint32_t>(now.tv_sec));
  head.Put64(md::kDumpFlags);
  for (size_t i = 0; i < dir.pos; ++i) head.Put8(dir.bytes[i]);
  file.WriteAt(0, head.bytes, sizeof(head.bytes));
  return file.ok();
}

}  // namespace crash
