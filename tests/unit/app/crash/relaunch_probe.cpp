// Stands in for the program a crash handler relaunches: records its argument and the
// relaunch markers of its environment into the file named by TALVO_PROBE_OUT.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  int inherited = 0;  // files the crashed process left open (its lock among them)
  for (int fd = 3; fd < 256; ++fd) inherited += fcntl(fd, F_GETFD) != -1;
  const char* out = std::getenv("TALVO_PROBE_OUT");
  if (!out) return 1;
  FILE* f = std::fopen(out, "w");
  if (!f) return 1;
  const char* by = std::getenv("TALVO_RELAUNCHED");
  const char* crash = std::getenv("TALVO_CRASH_RELAUNCH");
  std::fprintf(f, "%d\n%d\n%s\n%s\n%s\n", inherited, argc, argc > 1 ? argv[1] : "", by ? by : "", crash ? crash : "");
  std::fclose(f);
  return 0;
}
