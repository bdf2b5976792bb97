// The program's entry: start-up, the UI thread's run and the shut-down, in their order.
#pragma once

// argv as main() receives it; the command line is argv[1..] joined with blanks. Returns 0 on
// every path.
int RunTalvo(int argc, char** argv);
