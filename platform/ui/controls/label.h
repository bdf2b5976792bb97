// ui::Label and the text part shared by buttons, options and labelled boxes.
// Skin: text, textid, font, normaltextcolor, hottextcolor, pushedtextcolor, disabledtextcolor,
// align / text_align ("left,vcenter"...), textpadding, singleline, endellipsis.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>

#include "platform/base/string_util.h"
#include "platform/ui/core/box.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/render_context.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/core/text_measure.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

// InheritType decides the kind: over Control this is a plain text leaf, over Box a container that
// can also carry text. SetText, SetFont, SetTextPadding and SetSingleLine end in TextChanged
// because they can alter the measured size; the colour setters only ask for a repaint.
template <typename InheritType = Control>
class LabelTemplate : public InheritType {
 public:
  LabelTemplate() {
    // Only the plain label starts auto-sized; with another base the sizing that base set up stays
    // as it is.
    if constexpr (std::is_same_v<InheritType, Control>) {
      this->SetFixedWidth(DUI_LENGTH_AUTO, false, false);
      this->SetFixedHeight(DUI_LENGTH_AUTO, false, false);
    }
  }

  std::wstring GetType() const override {
    return std::is_same_v<InheritType, Control> ? L"Label" : L"LabelBox";
  }

  // Measuring, painting and GetUTF8Text read the text through this virtual, so an override changes
  // what is shown and sized. SetText still compares with the stored text_ only.
  virtual std::wstring GetText() const { return text_; }
  std::string GetUTF8Text() const { return nbase::WideToUTF8(GetText()); }
  virtual void SetText(const std::wstring& text) {
    // An unchanged text costs no layout or repaint, so callers may set it repeatedly.
    if (text_ == text) return;
    text_ = text;
    TextChanged();
  }
  void SetUTF8Text(const std::string& text) { SetText(nbase::UTF8ToWide(text)); }
  // The id is resolved once, here, and only the resulting string is kept; a later change in the
  // string table shows after the id is set again.
  void SetTextId(const std::wstring& id) { SetText(MutiLanSupport::GetInstance()->GetStringViaID(id)); }

  UINT GetTextStyle() const { return text_style_; }
  void SetTextStyle(UINT style) {
    text_style_ = style;
    this->Invalidate();
  }
  // Exact lookup: an empty string means this state has no colour of its own. Painting asks
  // CurrentTextColor instead.
  std::wstring GetStateTextColor(ControlStateType state) const {
    auto it = text_colors_.find(state);
    return it == text_colors_.end() ? std::wstring() : it->second;
  }
  void SetStateTextColor(ControlStateType state, const std::wstring& color) {
    text_colors_[state] = color;
    this->Invalidate();
  }
  const std::wstring& GetFont() const { return font_; }
  void SetFont(const std::wstring& font) {
    font_ = font;
    TextChanged();
  }
  void SetFont(int index) { SetFont(std::to_wstring(index)); }
  const UiRect& GetTextPadding() const { return text_padding_; }
  void SetTextPadding(const UiRect& padding, bool need_dpi_scale = true) {
    text_padding_ = padding;
    // text_padding_ holds the scaled values, so pass need_dpi_scale as false when handing back
    // what GetTextPadding returned, or it is scaled twice.
    if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(text_padding_);
    TextChanged();
  }
  bool IsSingleLine() const { return (text_style_ & kTextSingleLine) != 0; }
  void SetSingleLine(bool single) {
    if (single) text_style_ |= kTextSingleLine;
    else text_style_ &= ~static_cast<UINT>(kTextSingleLine);
    TextChanged();
  }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    if (name == L"text") SetText(value);
    else if (name == L"textid") SetTextId(value);
    else if (name == L"font") SetFont(value);
    else if (name == L"normaltextcolor") SetStateTextColor(kControlStateNormal, value);
    else if (name == L"hottextcolor") SetStateTextColor(kControlStateHot, value);
    else if (name == L"pushedtextcolor") SetStateTextColor(kControlStatePushed, value);
    else if (name == L"disabledtextcolor") SetStateTextColor(kControlStateDisabled, value);
    else if (name == L"align" || name == L"text_align") {
      // Only the single-line and ellipsis bits survive; the old alignment bits are replaced as a
      // whole. The skin can therefore give align before or after singleline and endellipsis.
      SetTextStyle((text_style_ & (kTextSingleLine | kTextEndEllipsis)) | skin::ParseTextAlign(value));
    } else if (name == L"textpadding") SetTextPadding(skin::ParseRect(value));
    else if (name == L"singleline") SetSingleLine(skin::ParseBool(value));
    else if (name == L"endellipsis") {
      if (skin::ParseBool(value)) text_style_ |= kTextEndEllipsis;
      else text_style_ &= ~static_cast<UINT>(kTextEndEllipsis);
    } else InheritType::SetAttribute(name, value);
  }

  UiSize EstimateContentSize(UiSize available) override {
    int max_width = available.cx - text_padding_.left - text_padding_.right;
    // A fixed width replaces the offered one, and a negative value means none is fixed. With a
    // fixed width of 100 and 8 of padding on each side, the text is measured in 84 and the 16 is
    // added back below.
    if (this->GetFixedWidth() >= 0) max_width = this->GetFixedWidth() - text_padding_.left - text_padding_.right;
    UiSize size = measured_.Measure(GetText(), font_, text_style_, max_width);
    size.cx += text_padding_.left + text_padding_.right;
    size.cy += text_padding_.top + text_padding_.bottom;
    UiSize base = InheritType::EstimateContentSize(available);
    // Each axis takes the larger need, so a box has room for its text and for what its base asks:
    // text of 80x20 over a base of 60x40 gives 80x40.
    return UiSize{std::max(size.cx, base.cx), std::max(size.cy, base.cy)};
  }

  void PaintText(IRenderContext* ctx) override {
    std::wstring text = GetText();
    if (text.empty()) return;
    UiRect rc = this->GetPos();
    // The same padding was taken off when measuring, so the text is drawn in the area it was
    // measured for. rc is a copy; the control's own position is untouched.
    rc.Deflate(text_padding_);
    ctx->DrawText(rc, text, TextColorOrBlack(CurrentTextColor()), font_, text_style_);
  }

 protected:
  // The text colour for the current state (subclasses add selected colours).
  virtual std::wstring CurrentTextColor() const {
    return this->ValueForState(text_colors_, this->GetPaintState());
  }
  void TextChanged() {
    // The repaint below is asked for separately, since a label of fixed size may need no new
    // layout yet must show its new text.
    this->ArrangeIfAutoSized();
    this->Invalidate();
  }

 private:
  std::wstring text_;
  std::wstring font_;
  UINT text_style_ = kTextLeft | kTextVCenter | kTextSingleLine;
  UiRect text_padding_;
  std::map<ControlStateType, std::wstring> text_colors_;
  // Text, font, style and width are passed in at each measurement, so the setters do not have to
  // reset this.
  TextMeasureCache measured_;
};

using Label = LabelTemplate<Control>;
using LabelBox = LabelTemplate<Box>;

}  // namespace ui
