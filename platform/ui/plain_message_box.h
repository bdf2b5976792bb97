// A plain modal message box with one OK button, usable before the toolkit has started (no
// skin, no owner). Returns when the user has closed it.
#pragma once

#include <string>

namespace ui {

void ShowPlainMessageBox(const std::wstring& text, const std::wstring& caption);

// False where nobody could see a window (Qt's offscreen or minimal platform): a modal box there
// would wait for an answer for ever.
bool CanShowPlainMessageBox();

}  // namespace ui
