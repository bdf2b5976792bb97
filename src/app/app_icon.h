// The application icon: its id (the resource id of the program's icon group, set at start-up)
// and the image that stands for each icon id among the theme's files.
#pragma once

#include <string>

int& GetAppIconId();

// The image of an icon id, relative to the theme folder; "" for an id the program lacks.
std::wstring AppIconImage(int icon_id);
