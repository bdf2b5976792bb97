// Private: window and tray icons from picture files.
#pragma once

#include <QIcon>

#include <string>

namespace ui::internal {

// The icon of the picture at the absolute path; an empty icon when it cannot be read. The file
// is read as the toolkit reads every picture, its format told by its content: a QIcon made
// from a file name loads every image-format plugin to ask which one takes a PNG, before the
// first window shows.
QIcon IconFromFile(const std::wstring& path);

}  // namespace ui::internal
