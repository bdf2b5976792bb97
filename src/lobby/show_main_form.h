// How the program shows the lobby (the login's MainFormOpener).
#pragma once

#include <string>

// Raises the lobby registered under `window_id` when it is open, else makes it, centres it and
// shows it.
void OpenMainForm(const std::wstring& window_id);
