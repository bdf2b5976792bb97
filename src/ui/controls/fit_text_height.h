// Gives a rich edit the height its text needs at the edit's fixed width (scaled to the
// screen's DPI), as the message box and the toast size their text.
#pragma once

namespace ui {
class RichEdit;
}

namespace nim_comp {

void FitRichEditHeight(ui::RichEdit* edit);

}  // namespace nim_comp
