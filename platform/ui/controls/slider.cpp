/*
 * Wraps a Qt slider that counts in hundredths, so that fractional values fit Qt's integer
 * positions. The value and range setters convert with ToNative and block Qt's signal, while a move
 * by the user reaches the lambda in the constructor, which sends kEventValueChange. The getters
 * convert back, to whole units or to a double. Qt keeps the value inside the current range, so the
 * range has to be set before the value.
 */
#include "platform/ui/controls/slider.h"

#include <QSlider>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

namespace {
QSlider* NativeSlider(const Slider* slider) {
  return internal::DirectChild<QSlider>(slider->host());
}
// Rounds because a product can fall just short: 0.29 * 100 is 28.999... as a double and must
// become 29, not 28.
int ToNative(double value) { return static_cast<int>(std::lround(value * Slider::kSubSteps)); }
// Whole units toward zero, as a truncated double would be.
int ToUnits(int native) { return native / Slider::kSubSteps; }
// stod throws on text without a number or out of range, but stops quietly at trailing text;
// comparing `used` with the length gives "5px" the fallback instead of 5.
double ParseNumber(const std::wstring& value, double fallback) {
  try {
    size_t used = 0;
    const double number = std::stod(value, &used);
    return used == value.size() ? number : fallback;
  } catch (...) {
    return fallback;
  }
}
}  // namespace

Slider::Slider() {
  auto* native = new QSlider(Qt::Horizontal, host());
  native->setRange(0, 100 * kSubSteps);
  native->setSingleStep(kSubSteps);
  native->setPageStep(kSubSteps);
  // SetValue blocks the signal, so only the user's changes raise the event.
  QObject::connect(native, &QSlider::valueChanged, native,
                   [this](int value) { SendEvent(kEventValueChange, static_cast<WPARAM>(ToUnits(value))); });
  native->show();
}

std::wstring Slider::GetType() const { return L"Slider"; }

void Slider::SetAttribute(const std::wstring& name, const std::wstring& value) {
  QSlider* native = NativeSlider(this);
  // Each bound is set along with the other's current value, divided as a double so that a bound
  // such as 0.5 keeps its fraction.
  if (name == L"min") SetDoubleRange(ParseNumber(value, 0), native ? native->maximum() / double(kSubSteps) : 0);
  else if (name == L"max") SetDoubleRange(native ? native->minimum() / double(kSubSteps) : 0, ParseNumber(value, 0));
  else if (name == L"value") SetDoubleValue(ParseNumber(value, 0));
  else if (name == L"step") SetDoubleStep(ParseNumber(value, 1));
  else if (name == L"vertical") {
    if (QSlider* native = NativeSlider(this)) native->setOrientation(skin::ParseBool(value) ? Qt::Vertical : Qt::Horizontal);
  } else Control::SetAttribute(name, value);
}

void Slider::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  if (QSlider* native = NativeSlider(this)) native->setEnabled(IsEnabled());
}

int Slider::GetValue() const { return NativeSlider(this) ? ToUnits(NativeSlider(this)->value()) : 0; }
int Slider::GetMinValue() const { return NativeSlider(this) ? ToUnits(NativeSlider(this)->minimum()) : 0; }
int Slider::GetMaxValue() const { return NativeSlider(this) ? ToUnits(NativeSlider(this)->maximum()) : 0; }
double Slider::GetDoubleValue() const {
  return NativeSlider(this) ? NativeSlider(this)->value() / static_cast<double>(kSubSteps) : 0;
}

void Slider::SetValue(int value) { SetDoubleValue(value); }
void Slider::SetDoubleValue(double value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setValue(ToNative(value));
  }
}
// A new range may move the value; that is the program's change, not the user's: no event.
void Slider::SetMinValue(int value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setMinimum(ToNative(value));
  }
}
void Slider::SetMaxValue(int value) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setMaximum(ToNative(value));
  }
}
void Slider::SetDoubleRange(double min, double max) {
  if (QSlider* native = NativeSlider(this)) {
    QSignalBlocker block(native);
    native->setRange(ToNative(min), ToNative(max));
  }
}
void Slider::SetStep(int step) { SetDoubleStep(step); }
void Slider::SetDoubleStep(double step) {
  if (QSlider* native = NativeSlider(this)) {
    // A step of 0.05 gives 5 positions; 0.004 rounds to 0 and is raised to 1, or the keys would
    // not move the slider.
    const int native_step = std::max(1, ToNative(step));
    native->setSingleStep(native_step);
    native->setPageStep(native_step);
  }
}

void Slider::OnPosChanged() {
  // The native slider is a child of the host widget, so it starts at 0, 0 there and takes only the
  // size from GetPos().
  if (QSlider* native = NativeSlider(this)) native->setGeometry(0, 0, GetPos().GetWidth(), GetPos().GetHeight());
}

}  // namespace ui
