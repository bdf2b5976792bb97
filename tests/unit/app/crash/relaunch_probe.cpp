// Stands in for the program a crash handler relaunches: records its argument, the relaunch
// markers of its environment and the signal state it was started with (the blocked and the
// ignored signals, as /proc shows them) into the file named by TALVO_PROBE_OUT.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The hexadecimal set of a "Sig...:" line of /proc/self/status, or "?".
void CopySignalSet(const char* field, char* out, size_t size) {
  std::snprintf(out, size, "?");
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) != 0 || line[length] != ':') continue;
    std::sscanf(line + length + 1, "%63s", out);
    break;
  }
  std::fclose(status);
}

}  // namespace

int main(int argc, char** argv) {
  int inherited = 0;  // files the crashed process left open (its lock among them)
  for (int fd = 3; fd < 256; ++fd) inherited += fcntl(fd, F_GETFD) != -1;
  char blocked[64];
  char ignored[64];
  CopySignalSet("SigBlk", blocked, sizeof blocked);
  CopySignalSet("SigIgn", ignored, sizeof ignored);
  const char* out = std::getenv("TALVO_PROBE_OUT");
  if (!out) return 1;
  FILE* f = std::fopen(out, "w");
  if (!f) return 1;
  const char* by = std::getenv("TALVO_RELAUNCHED");
  const char* crash = std::getenv("TALVO_CRASH_RELAUNCH");
  std::fprintf(f, "%d\n%d\n%s\n%s\n%s\n%s\n%s\n", inherited, argc, argc > 1 ? argv[1] : "",
               by ? by : "", crash ? crash : "", blocked, ignored);
  std::fclose(f);
  return 0;
}
