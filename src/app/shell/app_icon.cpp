#include "app/shell/app_icon.h"

int& GetAppIconId() {
  static int icon_id = 0;
  return icon_id;
}
