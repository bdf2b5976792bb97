/*
 * Numbers clipboard formats by name for the whole process and copies media. Both lookups go
 * through one registry under its lock.
 */
#include "platform/ui/controls/data_object.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

constexpr ClipFormat kFirstRegisteredFormat = 0xC000;

// The two maps mirror each other, so both change under the same lock.
struct FormatRegistry {
  std::mutex lock;
  std::map<std::wstring, ClipFormat> by_name;
  std::map<ClipFormat, std::wstring> by_number;
};

FormatRegistry& Registry() {
  static FormatRegistry registry;
  return registry;
}

}  // namespace

ClipFormat RegisterClipboardFormat(const std::wstring& name) {
  if (name.empty()) return 0;
  FormatRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto [it, added] = registry.by_name.try_emplace(
      name, static_cast<ClipFormat>(kFirstRegisteredFormat + registry.by_name.size()));
  if (added) registry.by_number[it->second] = name;
  return it->second;
}

std::wstring GetClipboardFormatName(ClipFormat format) {
  FormatRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto it = registry.by_number.find(format);
  return it == registry.by_number.end() ? std::wstring() : it->second;
}

HRESULT CopyStgMedium(const StgMedium* from, StgMedium* to) {
  if (!from || !to) return E_INVALIDARG;
  to->tymed = from->tymed;
  if (from->tymed & (TYMED_ISTREAM | TYMED_ISTORAGE)) {
    // Both media now point at the same bytes, so a change through one shows in the other.
    to->block = from->block;
  } else {
    // A missing block stays null.
    to->block = from->block ? std::make_shared<std::string>(*from->block) : nullptr;
  }
  to->release_object = from->release_object;
  return S_OK;
}

}  // namespace ui
