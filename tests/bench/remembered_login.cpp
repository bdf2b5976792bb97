// Writes one remembered login (account, password, "remember" ticked, the latest) into the
// login records of the data folder that the environment names (XDG_DATA_HOME), as the program
// keeps them after a login with the password remembered. The start-up benchmark and
// scripts/record_startup_order.py start the program on such a folder too: the login window of
// a returning user is filled from it.
#include <cstdio>

#include "login/db/login_db.h"

int main() {
  nim_comp::LoginDB db;
  LoginData record;
  record.uid = "13800000000";
  record.name = "remembered";
  record.password = "remembered-password";
  record.status = kLoginStatusLatest;
  record.remember = 1;
  if (!db.Load() || !db.Insert(record)) {
    std::fprintf(stderr, "remembered_login: cannot write the login records\n");
    return 1;
  }
  return 0;
}
