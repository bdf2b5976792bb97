// The interpreter of the desktop player's launcher file ("#!" this program): runs the file with
// /bin/sh, without the libraries the tests preload into the program. The program hands its
// environment to the players it starts, and in the sanitizer build those libraries need the
// sanitizer's run-time of an instrumented program: /bin/sh and paplay, which have none, die
// before their first line ("undefined symbol: __asan_..."). A desktop player never has them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: desktop_shell SCRIPT [ARG...]\n");
    return 2;
  }
  ::unsetenv("LD_PRELOAD");
  argv[0] = const_cast<char*>("/bin/sh");
  ::execv("/bin/sh", argv);
  std::perror("desktop_shell: /bin/sh");
  return 127;
}
