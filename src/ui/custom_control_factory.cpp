/*
 * Makes the control for a skin tag by looking first among the makers registered at run time, then
 * in a fixed built-in table. Both lookups need the exact tag, and a tag found in neither gives
 * null.
 */
#include "ui/custom_control_factory.h"

#include <functional>
#include <map>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/box.h"
#include "ui/controls/custom_button_box.h"
#include "ui/controls/rich_edit_with_def_menu.h"
#include "ui/image_view/image_view.h"

namespace {

std::map<std::wstring, std::function<ui::Control*()>>& Registered() {
  // Built on first use, so a registration made during another file's static initialisation still
  // finds a ready map.
  static std::map<std::wstring, std::function<ui::Control*()>> registered;
  return registered;
}

}  // namespace

void RegisterCustomControl(const std::wstring& tag, std::function<ui::Control*()> make) {
  // Registering a tag again replaces its earlier maker.
  Registered()[tag] = std::move(make);
}

ui::Control* CreateCustomControl(const std::wstring& tag) {
  // Asked first, so a maker registered for "UiSeatView" wins over the plain ButtonBox below.
  if (const auto it = Registered().find(tag); it != Registered().end()) return it->second();
  // The room window's widgets not registered (seat, gift banner) stand as their toolkit
  // bases until their own classes exist.
  static const std::map<std::wstring, std::function<ui::Control*()>> kFactories = {
      {L"ImageView", [] { return new ImageView; }},
      {L"UiDashangView", [] { return new ui::ButtonBox; }},
      {L"UiSeatView", [] { return new ui::ButtonBox; }},
      {L"MenuedRichEdit", [] { return new nim_comp::RichEditWithDefMenu; }},
      {L"CustomButtonBox", [] { return new nim_comp::CustomButtonBox; }},
  };
  auto it = kFactories.find(tag);
  return it == kFactories.end() ? nullptr : it->second();
}
