// ui::Slider: a value between a minimum and a maximum, dragged by the user. A change made by
// the user raises kEventValueChange (46) with the value, truncated to an integer, in wParam.
// The value is a double with kSubSteps positions per unit (GetDoubleValue); the integer
// functions read and set whole units.
// Skin: min, max, value, step (each may have a fraction, e.g. step="0.05"), vertical.
#pragma once

#include "platform/ui/core/control.h"

namespace ui {

class Slider : public Control {
 public:
  Slider();
  std::wstring GetType() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetEnabled(bool enabled = true) override;

  int GetValue() const;
  void SetValue(int value);
  int GetMinValue() const;
  int GetMaxValue() const;
  void SetMinValue(int value);
  void SetMaxValue(int value);
  void SetStep(int step);

  static constexpr int kSubSteps = 100;
  double GetDoubleValue() const;
  void SetDoubleValue(double value);
  void SetDoubleRange(double min, double max);
  void SetDoubleStep(double step);
  void AttachValueChange(const EventCallback& cb) { AttachEvent(kEventValueChange, cb); }

 protected:
  void OnPosChanged() override;
};

}  // namespace ui
