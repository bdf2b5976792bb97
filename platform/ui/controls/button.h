// ui::ButtonTemplate<>: a clickable control or box. The mouse makes it hot and pushed; a
// button released over it raises kEventClick (36). A clickable box also hears the mouse on
// its children (their events reach its internal handling), so the whole box is the button.
#pragma once

#include "platform/ui/controls/label.h"
#include "platform/ui/window/window.h"

namespace ui {

template <typename InheritType = Control>
class ButtonTemplate : public LabelTemplate<InheritType> {
 public:
  ButtonTemplate() {
    this->SetTextStyle(kTextCenter | kTextVCenter | kTextSingleLine);
  }

  std::wstring GetType() const override {
    return std::is_same_v<InheritType, Control> ? L"Button" : L"ButtonBox";
  }
  bool IsClickable() const override { return true; }

  void Activate() override {
    if (!this->IsEnabled()) return;
    this->SendEvent(kEventClick);
  }

  void HandleMessage(EventArgs& msg) override {
    if (!this->IsEnabled()) return;
    switch (msg.Type) {
      case kEventMouseEnter:
        if (HoverInside()) this->SetState(kControlStatePushed == this->GetState() ? kControlStatePushed : kControlStateHot);
        return;
      case kEventMouseLeave:
        if (!HoverInside() && this->GetState() != kControlStatePushed) this->SetState(kControlStateNormal);
        return;
      case kEventMouseButtonDown:
      case kEventMouseDoubleClick:
        this->SetState(kControlStatePushed);
        return;
      case kEventMouseButtonUp: {
        const bool inside = this->HitTestWithAncestors(msg.ptMouse);
        this->SetState(inside ? kControlStateHot : kControlStateNormal);
        if (inside) Activate();
        return;
      }
      default:
        InheritType::HandleMessage(msg);
    }
  }

 private:
  bool HoverInside() const {
    Window* window = this->GetWindow();
    Control* hover = window ? window->GetHoverControl() : nullptr;
    return hover && hover->IsDescendantOf(this);
  }
};

using Button = ButtonTemplate<Control>;
using ButtonBox = ButtonTemplate<Box>;

}  // namespace ui
