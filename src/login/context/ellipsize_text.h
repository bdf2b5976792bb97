#pragma once

#include <cstddef>
#include <string>

// `text` itself when it has at most `limit` UTF-16 units; otherwise its first `limit` units
// followed by "...". A character that would be cut in half is left out whole.
std::wstring EllipsizeText(const std::wstring& text, size_t limit);
