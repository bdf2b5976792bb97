// The data object that carries what is copied, cut or dragged out of a rich edit with the
// program's callback: formats with their media, in the order they were set.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/controls/data_object.h"

namespace nim_comp {

class SdkDataObject : public ui::DataObject {
 public:
  ui::HRESULT GetData(const ui::FormatEtc* format, ui::StgMedium* medium) override;
  ui::HRESULT QueryGetData(const ui::FormatEtc* format) override;
  ui::HRESULT SetData(const ui::FormatEtc* format, ui::StgMedium* medium, bool release) override;
  ui::HRESULT EnumFormatEtc(std::uint32_t direction, std::vector<ui::FormatEtc>* formats) override;

 private:
  std::vector<std::pair<ui::FormatEtc, ui::StgMedium>> stored_;
};

}  // namespace nim_comp
