// Whether a file is a picture the program can show.
#pragma once

#include <string>

namespace nim_comp {

// True when the file exists and decodes as an image (a truncated or foreign file does not).
bool IsValidImageFile(const std::wstring& path);

}  // namespace nim_comp
