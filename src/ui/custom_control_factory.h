// The program's control factory for skin tags the toolkit does not know. The toolkit owns
// what it returns; unknown tags give null.
#pragma once

#include <functional>
#include <string>

namespace ui {
class Control;
}

// "ImageView", "HeartbeatAniBox", "UiDashangView", "UiSeatView", "MenuedRichEdit",
// "CustomButtonBox" (exact, case-sensitive).
ui::Control* CreateCustomControl(const std::wstring& tag);

// Makes `tag` create what `make` returns from now on, in place of its stand-in; for controls of
// libraries above this one (the room window's seat). UI thread.
void RegisterCustomControl(const std::wstring& tag, std::function<ui::Control*()> make);
