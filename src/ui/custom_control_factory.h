// The program's control factory for skin tags the toolkit does not know. The toolkit owns
// what it returns; unknown tags give null.
#pragma once

#include <string>

namespace ui {
class Control;
}

// "ImageView", "HeartbeatAniBox", "UiDashangView", "UiSeatView", "MenuedRichEdit",
// "CustomButtonBox" (exact, case-sensitive).
ui::Control* CreateCustomControl(const std::wstring& tag);
