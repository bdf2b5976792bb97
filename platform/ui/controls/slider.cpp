#include "platform/ui/controls/slider.h"

#include <QSlider>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

namespace {
QSlider* NativeSlider(const Slider* slider) {
  return internal::DirectChild<QSlider>(slider->host());
}
}  // namespace

Slider::Slider() {
  auto* native = new QSlider(Qt::Horizontal, host());
  native->setRange(0, 100);
  // SetValue blocks the signal, so only the user's changes raise the event.
  QObject::connect(native, &QSlider::valueChanged, native,
                   [this](int value) { SendEvent(kEventValueChange, static_cast<WPARAM>(value)); });
  native->show();
}

std::wstring Slider::GetType() const { return L"Slider"; }

void Slider::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"min") SetMinValue(skin::ParseInt(value));
  else if (name == L"max") SetMaxValue(skin::ParseInt(value));
  else if (name == L"value") SetValue(skin::ParseInt(value));
  else if (name == L"step") SetStep(skin::ParseInt(value, 1));
  else if (name == L"vertical") {
    if (QSlider* native = NativeSlider(this)) native->setOrientation(skin::ParseBool(value) ? Qt::Vertical : Qt::Horizontal);
  } else Control::SetAttribute(name, value);
}

void Slider::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  if (QSlider* native = NativeSlider(this)) native->setEnabled(IsEnabled());
}

int Slider::GetValue() const { return NativeSlider(this) ? NativeSlider(this)->value() : 0; }
int Slider::GetMinValue() const { return NativeSlider(this) ? NativeSlider(this)->minimum() : 0; }
int Slider::GetMaxValue() const { return NativeSlider(this) ? NativeSlider(this)->maximum() : 0; }

void Slider::SetValue(int value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setValue(value);
  }
}
// A new range may move the value; that is the program's change, not the user's: no event.
void Slider::SetMinValue(int value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setMinimum(value);
  }
}
void Slider::SetMaxValue(int value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setMaximum(value);
  }
}
void Slider::SetStep(int step) {
  if (QSlider* native = NativeSlider(this)) {
    native->setSingleStep(step);
    native->setPageStep(step);
  }
}

void Slider::OnPosChanged() {
  if (QSlider* native = NativeSlider(this)) native->setGeometry(0, 0, GetPos().GetWidth(), GetPos().GetHeight());
}

}  // namespace ui
