// Whether a file is a picture the program can show.
#pragma once

#include <string>

namespace nim_comp {

// True when the file exists and decodes as an image (a truncated or foreign file does not).
// A file is decoded once: the answer is kept with the file's size, modification time and
// identity, and the file is decoded again only when one of them has changed.
bool IsValidImageFile(const std::wstring& path);

// The same answer without keeping it, for a file that is about to be moved or deleted.
bool DecodesAsImage(const std::wstring& path);

// Keeps "valid" for a file just made as a copy of one that decoded, so it is not decoded again.
void RememberValidImageFile(const std::wstring& path);

}  // namespace nim_comp
