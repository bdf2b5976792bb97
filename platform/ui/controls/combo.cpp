/*
 * Keeps the combo's items and selection in elements_ and cur_sel_ and mirrors them into a Qt combo
 * box under the host widget. Each change to the item list adjusts cur_sel_ first and then rebuilds
 * the Qt list from both. A user's pick travels the other way, from Qt's activated signal through
 * OnNativeActivated to SelectItem, which raises kEventSelect.
 */
#include "platform/ui/controls/combo.h"

#include <QComboBox>
#include <QEvent>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/qt_render_context.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

namespace {

QComboBox* Native(const Combo* combo) { return internal::DirectChild<QComboBox>(combo->host()); }

// Qt's combo box makes its drop-down (a popup window, a list view and its scroll bars) on its
// first font change, long before anyone opens it. This one takes the skin's font at its start
// without that: nothing of it depends on the font yet, and the drop-down, made when first
// opened, inherits the box's font. Later font changes take Qt's own way.
class NativeCombo final : public QComboBox {
 public:
  NativeCombo(QWidget* parent, const QFont& font) : QComboBox(parent) {
    // setFont delivers the font change before it returns, so the flag covers just this call.
    taking_first_font_ = true;
    setFont(font);
    taking_first_font_ = false;
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (taking_first_font_ && event->type() == QEvent::FontChange) {
      QWidget::changeEvent(event);
      return;
    }
    QComboBox::changeEvent(event);
  }

 private:
  bool taking_first_font_ = false;
};

}  // namespace

Combo::Combo() {
  auto* native = new NativeCombo(host(), internal::MakeFont(L""));
  // Qt emits activated for user picks only, also when the item stays the same, and not for
  // setCurrentIndex.
  QObject::connect(native, &QComboBox::activated, native, [this](int index) { OnNativeActivated(index); });
  native->show();
}

Combo::~Combo() {
  // The handler captures this, and the widget still exists here, so it is disconnected before the
  // members go.
  if (QComboBox* native = Native(this)) QObject::disconnect(native, nullptr, nullptr, nullptr);
}

std::wstring Combo::GetType() const { return L"Combo"; }

void Combo::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    initial_sel_ = skin::ParseInt(value, -1);
    // Fails harmlessly while the item is missing; AddAt then applies initial_sel_.
    SelectItem(initial_sel_, false);
    return;
  }
  Box::SetAttribute(name, value);
}

bool Combo::Add(Control* control) { return AddAt(control, elements_.size()); }

bool Combo::AddAt(Control* control, size_t index) {
  if (!control) return false;
  if (index > elements_.size()) index = elements_.size();
  // The combo owns the control from here on.
  elements_.insert(elements_.begin() + static_cast<long>(index), std::unique_ptr<Control>(control));
  // The selection follows its item: with 2 selected, inserting at 1 makes it 3.
  if (cur_sel_ >= static_cast<int>(index)) ++cur_sel_;
  // With "selectedid" 2, the third item appended becomes selected, unless something already is.
  // initial_sel_ stays set, so refilling after RemoveAll selects it again.
  if (cur_sel_ < 0 && static_cast<int>(index) == initial_sel_) cur_sel_ = initial_sel_;
  SyncNative();
  return true;
}

bool Combo::RemoveAt(size_t index) {
  if (index >= elements_.size()) return false;
  elements_.erase(elements_.begin() + static_cast<long>(index));
  // Removing the selected item leaves no selection and raises no event; removing an earlier one
  // moves the index down.
  if (cur_sel_ == static_cast<int>(index)) cur_sel_ = -1;
  else if (cur_sel_ > static_cast<int>(index)) --cur_sel_;
  SyncNative();
  return true;
}

bool Combo::Remove(Control* control) {
  for (size_t i = 0; i < elements_.size(); ++i) {
    // RemoveAt destroys the control, so the caller's pointer is dead afterwards.
    if (elements_[i].get() == control) return RemoveAt(i);
  }
  return false;
}

void Combo::RemoveAll() {
  elements_.clear();
  cur_sel_ = -1;
  SyncNative();
}

ListContainerElement* Combo::AddTextItem(const std::wstring& text, const std::wstring& data_id) {
  auto* element = new ListContainerElement;
  // The text is set before AddAt because SyncNative copies it into the Qt list there.
  element->SetText(text);
  element->SetDataID(data_id);
  AddAt(element, elements_.size());
  return element;
}

size_t Combo::GetItemCount() const { return elements_.size(); }

ListContainerElement* Combo::GetElementAt(size_t index) const {
  return index < elements_.size() ? dynamic_cast<ListContainerElement*>(elements_[index].get()) : nullptr;
}

bool Combo::SelectItem(int index, bool trigger) {
  // -1 clears the selection. The count is cast to int, as an unsigned comparison would reject -1.
  if (index < -1 || index >= static_cast<int>(elements_.size())) return false;
  cur_sel_ = index;
  if (QComboBox* native = Native(this)) {
    QSignalBlocker block(native);
    native->setCurrentIndex(index);
  }
  if (trigger) SendEvent(kEventSelect, static_cast<WPARAM>(index), 0);
  return true;
}

std::wstring Combo::GetText() const {
  ListContainerElement* element = cur_sel_ >= 0 ? GetElementAt(static_cast<size_t>(cur_sel_)) : nullptr;
  return element ? element->GetText() : std::wstring();
}

void Combo::OnNativeActivated(int index) { SelectItem(index, true); }

void Combo::OnPosChanged() {
  if (QComboBox* native = Native(this)) {
    // Coordinates are relative to the host, hence the origin 0, 0.
    native->setGeometry(0, 0, GetPos().GetWidth(), GetPos().GetHeight());
  }
}

void Combo::SyncNative() {
  QComboBox* native = Native(this);
  if (!native) return;
  QSignalBlocker block(native);
  native->clear();
  for (size_t i = 0; i < elements_.size(); ++i) {
    auto* element = dynamic_cast<ListContainerElement*>(elements_[i].get());
    // Other kinds of control get an empty row, so that Qt's indexes match those of elements_.
    native->addItem(element ? internal::ToQString(element->GetText()) : QString());
  }
  // Qt selects the first item added to an empty box by itself; this restores cur_sel_, including
  // -1.
  native->setCurrentIndex(cur_sel_);
}

}  // namespace ui
