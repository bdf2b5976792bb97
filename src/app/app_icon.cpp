/*
 * Holds one process-wide icon id, zero until set, and maps ids to images.
 */
#include "app/app_icon.h"

#include "app/app_constants.h"

int& GetAppIconId() {
  static int icon_id = 0;
  return icon_id;
}

std::wstring AppIconImage(int icon_id) {
  return icon_id == app_names::kAppIconId ? app_names::kAppIconImage : L"";
}
