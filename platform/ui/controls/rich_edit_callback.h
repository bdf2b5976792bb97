// What a program hangs on a ui::RichEdit to take part in its copy, cut, drag, paste and drop
// (the rich edit's OLE callback). The edit asks it before doing its own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/controls/data_object.h"

namespace ui {

// Clipboard operations the callback is asked about.
inline constexpr std::uint32_t RECO_PASTE = 0;
inline constexpr std::uint32_t RECO_DROP = 1;
inline constexpr std::uint32_t RECO_COPY = 2;
inline constexpr std::uint32_t RECO_CUT = 3;
inline constexpr std::uint32_t RECO_DRAG = 4;

// A range of character positions [cpMin, cpMax).
struct CharRange {
  long cpMin = 0;
  long cpMax = 0;
};

class RichEditOleCallback {
 public:
  virtual ~RichEditOleCallback() = default;
  // Content leaves the edit (copy, cut, drag). S_OK with `*data` filled (a new object made
  // when it is null): the edit hands that on; any other answer: the edit makes its own.
  virtual HRESULT GetClipboardData(CharRange range, std::uint32_t operation,
                                   std::shared_ptr<DataObject>* data) = 0;
  // Content comes in (paste, drop). S_FALSE: the callback has put it in, the edit inserts
  // nothing; S_OK: the edit inserts the data's text itself.
  virtual HRESULT QueryAcceptData(DataObject* data, ClipFormat* format, std::uint32_t operation,
                                  bool really) = 0;
};

}  // namespace ui
