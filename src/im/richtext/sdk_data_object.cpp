/*
 * Keeps formats paired with their media in one list and answers requests from it. SetData appends
 * without looking for an earlier entry of the same format, and GetData searches from the front, so
 * of two equal formats the first one set is returned.
 */
#include "im/richtext/sdk_data_object.h"

namespace nim_comp {

using namespace ui;

HRESULT SdkDataObject::GetData(const FormatEtc* format, StgMedium* medium) {
  if (!format || !medium) return E_INVALIDARG;
  // Emptied first, so that a request that finds nothing leaves no old block behind.
  medium->block.reset();
  if (stored_.empty()) return DV_E_FORMATETC;
  for (const auto& [stored_format, stored_medium] : stored_) {
    if ((stored_format.tymed & format->tymed) && stored_format.aspect == format->aspect &&
        stored_format.format == format->format) {
      return CopyStgMedium(&stored_medium, medium);
    }
  }
  return DV_E_FORMATETC;
}

HRESULT SdkDataObject::QueryGetData(const FormatEtc* format) {
  if (!format) return E_INVALIDARG;
  if (!(format->aspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
  if (stored_.empty()) return DV_E_TYMED;
  HRESULT answer = DV_E_TYMED;
  for (const auto& [stored_format, stored_medium] : stored_) {
    const bool tymed_matches = (stored_format.tymed & format->tymed) != 0;
    if (tymed_matches && stored_format.format == format->format) return S_OK;
    // Overwritten at each entry, so without a match the error describes the last one stored.
    answer = tymed_matches ? DV_E_CLIPFORMAT : DV_E_TYMED;
  }
  return answer;
}

HRESULT SdkDataObject::SetData(const FormatEtc* format, StgMedium* medium, bool release) {
  if (!format || !medium) return E_INVALIDARG;
  if (format->tymed != medium->tymed) return E_FAIL;
  StgMedium kept;
  // With release set, this object takes the medium over and the caller is left with an empty one;
  // otherwise a copy is stored and the caller's medium is not reset.
  if (release) {
    kept = std::move(*medium);
    *medium = StgMedium{};
  } else {
    CopyStgMedium(medium, &kept);
  }
  stored_.emplace_back(*format, std::move(kept));
  return S_OK;
}

HRESULT SdkDataObject::EnumFormatEtc(std::uint32_t direction, std::vector<FormatEtc>* formats) {
  if (!formats) return E_INVALIDARG;
  formats->clear();
  if (direction != DATADIR_GET) return E_NOTIMPL;
  for (const auto& pair : stored_) formats->push_back(pair.first);
  return S_OK;
}

}  // namespace nim_comp
