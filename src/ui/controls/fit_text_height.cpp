#include "ui/controls/fit_text_height.h"

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"

namespace nim_comp {

void FitRichEditHeight(ui::RichEdit* edit) {
  if (!edit) return;
  int height = edit->GetNaturalSize(edit->GetFixedWidth()).cy;
  if (height == ui::DUI_LENGTH_STRETCH || height == ui::DUI_LENGTH_AUTO) {
    // the toolkit's two special lengths pass unscaled
  } else if (height < 0) {
    return;
  } else {
    const ui::DpiManager* dpi = ui::DpiManager::GetInstance();
    if (dpi->IsAdaptDPI() && dpi->GetScale() != 100) {
      height = static_cast<int>((static_cast<long long>(height) * dpi->GetScale() + 50) / 100);
    }
  }
  if (height == edit->GetFixedHeight()) return;  // no relayout for an unchanged height
  edit->SetFixedHeight(height, true, false);
}

}  // namespace nim_comp
