/*
 * Holds one writable icon id and maps the known id to its image, others to empty text.
 */
#include "app/shell/app_icon.h"

#include "app/shell/shell_constants.h"

int& GetAppIconId() {
  static int icon_id = 0;
  return icon_id;
}

std::wstring AppIconImage(int icon_id) {
  return icon_id == shell::kAppIconId ? shell::kAppIconImage : L"";
}
