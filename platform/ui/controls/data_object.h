// ui::DataObject: what a copy, cut or drag carries, as a list of formats with their data, the
// shape the rich edit's callback fills and reads. The rich edit turns it into Qt's clipboard
// and drag data and back: "text/plain" (UTF-8) for the two text formats, and a registered
// format under its own name, which is also its X selection target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
inline constexpr HRESULT DV_E_CLIPFORMAT = static_cast<HRESULT>(0x8004006Au);
inline constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);

using ClipFormat = std::uint32_t;
inline constexpr ClipFormat CF_TEXT = 1;
inline constexpr ClipFormat CF_UNICODETEXT = 13;

// Registered formats get numbers from 0xC000 up, the same number for the same name during
// the process; 0 for an empty name.
ClipFormat RegisterClipboardFormat(const std::wstring& name);
// The name a registered format was given; empty for any other number.
std::wstring GetClipboardFormatName(ClipFormat format);

// Medium kinds (bits).
inline constexpr std::uint32_t TYMED_HGLOBAL = 1;
inline constexpr std::uint32_t TYMED_FILE = 2;
inline constexpr std::uint32_t TYMED_ISTREAM = 4;
inline constexpr std::uint32_t TYMED_ISTORAGE = 8;
inline constexpr std::uint32_t TYMED_GDI = 16;
inline constexpr std::uint32_t TYMED_MFPICT = 32;
inline constexpr std::uint32_t TYMED_ENHMF = 64;

inline constexpr std::uint32_t DVASPECT_CONTENT = 1;
inline constexpr std::uint32_t DVASPECT_ICON = 4;
inline constexpr std::uint32_t DATADIR_GET = 1;
inline constexpr std::uint32_t DATADIR_SET = 2;

struct FormatEtc {
  ClipFormat format = 0;
  std::uint32_t aspect = DVASPECT_CONTENT;
  std::int32_t index = -1;
  std::uint32_t tymed = TYMED_HGLOBAL;
};

// A block of bytes (what global memory holds). Copies of a medium share the block for stream
// and storage kinds and duplicate it for the others, as the owner of each copy may change it.
struct StgMedium {
  std::uint32_t tymed = 0;
  std::shared_ptr<std::string> block;
  // Whoever must be told when the medium is released (shared between copies).
  std::shared_ptr<void> release_object;
};

// A copy of `from` following the rule above; E_INVALIDARG without a source or target.
HRESULT CopyStgMedium(const StgMedium* from, StgMedium* to);

class DataObject {
 public:
  virtual ~DataObject() = default;
  virtual HRESULT GetData(const FormatEtc* format, StgMedium* medium) = 0;
  virtual HRESULT GetDataHere(const FormatEtc*, StgMedium*) { return E_NOTIMPL; }
  virtual HRESULT QueryGetData(const FormatEtc* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FormatEtc*, FormatEtc*) { return E_NOTIMPL; }
  // `release` true: the object takes the medium over (the caller's is emptied).
  virtual HRESULT SetData(const FormatEtc* format, StgMedium* medium, bool release) = 0;
  // The formats held, in order; E_NOTIMPL for other directions than DATADIR_GET.
  virtual HRESULT EnumFormatEtc(std::uint32_t direction, std::vector<FormatEtc>* formats) = 0;
};

}  // namespace ui
