// The end of every way out of the program: every registered window is destroyed and the UI
// loop is told to quit. The logout road calls this after logging the IM client out; the login
// window and a termination signal call it directly while nobody is logged in.
#pragma once

void QuitApp();
