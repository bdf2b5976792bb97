// The skin attributes every control understands.
#include "platform/base/string_util.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

// Matching is exact and case-sensitive, and each call applies one attribute at once, so when two
// attributes set the same property the later call wins. The class attribute goes through SetClass
// and ApplyAttributeList, which call back here for each pair in the class. Its values therefore
// land at the point where class appears: attributes applied before it can be overwritten, those
// after it override it.
void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace skin;
  if (name == L"class") SetClass(value);
  else if (name == L"name") SetName(value);
  else if (name == L"dataid") SetDataID(value);
  else if (name == L"width") SetFixedWidth(ParseLength(value));
  else if (name == L"height") SetFixedHeight(ParseLength(value));
  else if (name == L"minwidth") SetMinWidth(ParseInt(value));
  else if (name == L"maxwidth") SetMaxWidth(ParseInt(value));
  else if (name == L"minheight") SetMinHeight(ParseInt(value));
  else if (name == L"maxheight") SetMaxHeight(ParseInt(value));
  else if (name == L"margin") SetMargin(ParseRect(value));
  else if (name == L"halign") {
    // Any value other than center or right, including an empty or misspelt one, sets left rather
    // than keeping the current alignment.
    if (value == L"center") SetHorAlignType(HorAlignment::kCenter);
    else if (value == L"right") SetHorAlignType(HorAlignment::kRight);
    else SetHorAlignType(HorAlignment::kLeft);
  } else if (name == L"valign") {
    // As with halign, an unrecognised value resets to the default, here top.
    if (value == L"center") SetVerAlignType(VerAlignment::kCenter);
    else if (value == L"bottom") SetVerAlignType(VerAlignment::kBottom);
    else SetVerAlignType(VerAlignment::kTop);
  } else if (name == L"float") SetFloat(ParseBool(value));
  else if (name == L"visible") SetVisible(ParseBool(value));
  else if (name == L"fadevisible") SetFadeVisible(ParseBool(value));
  else if (name == L"enabled") SetEnabled(ParseBool(value));
  else if (name == L"mouse") SetMouseEnabled(ParseBool(value));
  else if (name == L"keyboard") SetKeyboardEnabled(ParseBool(value));
  else if (name == L"bkcolor") SetBkColor(value);
  else if (name == L"bkimage") SetBkImage(value);
  else if (name == L"normalcolor") SetStateColor(kControlStateNormal, value);
  else if (name == L"hotcolor") SetStateColor(kControlStateHot, value);
  else if (name == L"pushedcolor") SetStateColor(kControlStatePushed, value);
  else if (name == L"disabledcolor") SetStateColor(kControlStateDisabled, value);
  else if (name == L"normalimage") SetStateImage(kControlStateNormal, value);
  else if (name == L"hotimage") SetStateImage(kControlStateHot, value);
  else if (name == L"pushedimage") SetStateImage(kControlStatePushed, value);
  else if (name == L"disabledimage") SetStateImage(kControlStateDisabled, value);
  else if (name == L"bordersize") {
    // A comma selects the form with a size per side: "1,0,1,0" is parsed as a rectangle, while "2"
    // is parsed as one number for the whole border. PaintBorder draws these two forms differently.
    if (value.find(L',') != std::wstring::npos) SetBorderSize(ParseRect(value));
    else SetBorderSize(ParseInt(value));
  } else if (name == L"bordercolor") SetBorderColor(value);
  else if (name == L"borderround") SetBorderRound(ParseSize(value));
  else if (name == L"alpha") SetAlpha(ParseInt(value, 255));
  else if (name == L"tooltiptext") SetToolTipText(value);
  else if (name == L"tooltiptextid") SetToolTipTextId(value);
  else if (name == L"cursortype") {
    // Unrecognised cursor names fall back to the arrow, replacing a cursor set earlier.
    if (value == L"hand") SetCursorType(CursorType::kHand);
    else if (value == L"ibeam") SetCursorType(CursorType::kIBeam);
    else SetCursorType(CursorType::kArrow);
  }
  // Unknown names are ignored, so skins may carry attributes another control understands.
}

// Classes apply from left to right, so with "a b" the values of b replace those of a wherever both
// set the same attribute.
void Control::SetClass(const std::wstring& classes) {
  for (const std::wstring& piece : nbase::StringSplit(classes, L" ")) {
    std::wstring class_name = nbase::StringTrim(piece);
    // Repeated spaces can yield empty pieces, which must not be looked up as class names.
    if (class_name.empty()) continue;
    ApplyAttributeList(GlobalManager::GetClassAttributes(class_name));
  }
}

// Pairs are applied in the order the parser returns them, each by the same path as a single
// attribute.
void Control::ApplyAttributeList(const std::wstring& list) {
  for (const auto& [name, value] : skin::ParseAttributeList(list)) SetAttribute(name, value);
}

}  // namespace ui
