// Talvo: the chat-room client.
#include "app/shell/app_main.h"

int main(int argc, char** argv) { return RunTalvo(argc, argv); }
