// ui::Option (a selectable button, optionally in a group in which one is selected) and
// ui::CheckBox (a toggle). Selecting raises kEventSelect (37), unselecting kEventUnSelect
// (38), when asked to. Skin: group, selected, selectednormalimage, selectedhotimage,
// selectedpushedimage, selecteddisabledimage, selectednormalcolor, selectedhotcolor,
// selectedtextcolor.
#pragma once

#include <map>

#include "platform/ui/controls/button.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/life_watch.h"

namespace ui {

// Adds a selected state to a button. A group lives in the window as a list of plain pointers under
// the group's name, so an option has to take itself out before it is destroyed, changes window or
// changes group.
template <typename InheritType = Control>
class OptionTemplate : public ButtonTemplate<InheritType> {
 public:
  ~OptionTemplate() override {
    // Otherwise the window's group would keep a pointer to a destroyed option.
    if (!group_.empty() && this->GetWindow()) this->GetWindow()->RemoveOptionGroup(group_, this);
  }

  std::wstring GetType() const override {
    return std::is_same_v<InheritType, Control> ? L"Option" : L"OptionBox";
  }

  void SetWindow(Window* window, Box* parent, bool init = true) override {
    // Leaving the old group has to happen before the base call, while GetWindow still returns the
    // old window.
    if (!group_.empty() && this->GetWindow() && this->GetWindow() != window) {
      this->GetWindow()->RemoveOptionGroup(group_, this);
    }
    ButtonTemplate<InheritType>::SetWindow(window, parent, init);
    if (!group_.empty() && window) {
      window->AddOptionGroup(group_, this);
      // An option selected before it had a window could not reach the others, so it does now,
      // without events. If two options of a group are both marked selected in the skin, the one
      // that joins later wins.
      if (selected_) UnselectOthers(false);
    }
  }

  void ForgetWindow() override {
    // Done before the base call, as the window is needed to find the group.
    if (!group_.empty() && this->GetWindow()) this->GetWindow()->RemoveOptionGroup(group_, this);
    ButtonTemplate<InheritType>::ForgetWindow();
  }

  const std::wstring& GetGroup() const { return group_; }
  void SetGroup(const std::wstring& group) {
    if (group_ == group) return;
    if (!group_.empty() && this->GetWindow()) this->GetWindow()->RemoveOptionGroup(group_, this);
    group_ = group;
    // Without a window only the name is kept; SetWindow registers the option later.
    if (!group_.empty() && this->GetWindow()) this->GetWindow()->AddOptionGroup(group_, this);
  }

  bool IsSelected() const { return selected_; }
  // Selects or unselects; with `trigger_event` raises select/unselect. Selecting an option of
  // a group unselects the others of the group (raising their unselect when asked).
  virtual void Selected(bool selected, bool trigger_event = false) {
    // Because of this return, unselecting a whole group raises the unselect event only for a
    // member that was really selected.
    if (selected_ == selected) return;
    selected_ = selected;
    // The others go first: when B is chosen while A is selected, A's unselect event comes before
    // B's select event, and B already reads as selected during A's.
    if (selected_) UnselectOthers(trigger_event);
    this->Invalidate();
    if (trigger_event) this->SendEvent(selected_ ? kEventSelect : kEventUnSelect);
  }

  void Activate() override {
    if (!this->IsEnabled()) return;
    const LifeWatch self(this);
    ButtonTemplate<InheritType>::Activate();
    // The button's activation runs handlers that may delete this option, so the members below are
    // read only if it still exists.
    if (self.IsGone()) return;
    // In a group a click can only select, so clicking the selected option changes nothing and
    // raises no selection event; outside a group each click toggles.
    if (!group_.empty()) Selected(true, true);
    else Selected(!selected_, true);
  }

  void AttachSelect(const EventCallback& cb) { this->AttachEvent(kEventSelect, cb); }
  void AttachUnSelect(const EventCallback& cb) { this->AttachEvent(kEventUnSelect, cb); }

  void SetSelectedStateImage(ControlStateType state, const std::wstring& image) {
    selected_images_[state] = image;
    this->ReleaseShownImages();
    this->Invalidate();
  }
  void SetSelectedStateColor(ControlStateType state, const std::wstring& color) {
    selected_colors_[state] = color;
    this->Invalidate();
  }
  void SetSelectedTextColor(const std::wstring& color) {
    selected_text_color_ = color;
    this->Invalidate();
  }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    if (name == L"group") SetGroup(value);
    else if (name == L"selected") Selected(skin::ParseBool(value), false);
    else if (name == L"selectednormalimage") SetSelectedStateImage(kControlStateNormal, value);
    else if (name == L"selectedhotimage") SetSelectedStateImage(kControlStateHot, value);
    else if (name == L"selectedpushedimage") SetSelectedStateImage(kControlStatePushed, value);
    else if (name == L"selecteddisabledimage") SetSelectedStateImage(kControlStateDisabled, value);
    else if (name == L"selectednormalcolor") SetSelectedStateColor(kControlStateNormal, value);
    else if (name == L"selectedhotcolor") SetSelectedStateColor(kControlStateHot, value);
    else if (name == L"selectedpushedcolor") SetSelectedStateColor(kControlStatePushed, value);
    else if (name == L"selectedtextcolor") SetSelectedTextColor(value);
    else ButtonTemplate<InheritType>::SetAttribute(name, value);
  }

  void PaintStatusColor(IRenderContext* ctx) override {
    std::wstring color = selected_ ? this->ValueForState(selected_colors_, this->GetPaintState()) : std::wstring();
    // Unselected, or with no selected colour for this state, the button paints its own colour.
    if (color.empty()) {
      ButtonTemplate<InheritType>::PaintStatusColor(ctx);
      return;
    }
    DWORD argb = GlobalManager::GetTextColor(color);
    // A selected colour that resolves to 0 fills nothing, and the button's colour is not used in
    // its place.
    if (argb) this->FillShape(ctx, argb);
  }

  void PaintStatusImage(IRenderContext* ctx) override {
    std::wstring image = selected_ ? this->ValueForState(selected_images_, this->GetPaintState()) : std::wstring();
    // Same fallback as for the colour: without a selected image the button's own image is drawn.
    if (image.empty()) {
      ButtonTemplate<InheritType>::PaintStatusImage(ctx);
      return;
    }
    this->DrawImage(ctx, image);
  }

 protected:
  std::wstring CurrentTextColor() const override {
    // One colour serves all states, so once set it also wins over the hot and disabled text
    // colours while selected.
    if (selected_ && !selected_text_color_.empty()) return selected_text_color_;
    return ButtonTemplate<InheritType>::CurrentTextColor();
  }

 private:
  void UnselectOthers(bool trigger_event) {
    if (group_.empty() || !this->GetWindow()) return;
    const std::vector<Control*>* members = this->GetWindow()->GetOptionGroup(group_);
    if (!members) return;
    // Unselecting may run handlers that add or remove group members, which would invalidate
    // iteration over the window's own vector.
    std::vector<Control*> copy = *members;
    for (Control* member : copy) {
      if (member == this) continue;
      // A group may mix options and option boxes (two instantiations of this template).
      if (auto* option = dynamic_cast<OptionTemplate<Control>*>(member)) option->Selected(false, trigger_event);
      else if (auto* box = dynamic_cast<OptionTemplate<Box>*>(member)) box->Selected(false, trigger_event);
    }
  }

  // Written only in Selected, which keeps the group and the events in step with it.
  bool selected_ = false;
  std::wstring group_;
  std::map<ControlStateType, std::wstring> selected_images_;
  std::map<ControlStateType, std::wstring> selected_colors_;
  std::wstring selected_text_color_;
};

// A toggle: never part of a group.
template <typename InheritType = Control>
class CheckBoxTemplate : public OptionTemplate<InheritType> {
 public:
  std::wstring GetType() const override {
    return std::is_same_v<InheritType, Control> ? L"CheckBox" : L"CheckBoxBox";
  }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    // Ignoring the attribute leaves group_ empty when loaded from a skin, and an empty group is
    // what makes Activate toggle.
    if (name == L"group") return;
    OptionTemplate<InheritType>::SetAttribute(name, value);
  }
};

using Option = OptionTemplate<Control>;
using OptionBox = OptionTemplate<Box>;
using CheckBox = CheckBoxTemplate<Control>;
using CheckBoxBox = CheckBoxTemplate<Box>;

}  // namespace ui
