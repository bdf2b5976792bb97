// A stand-in for the desktop's notification area, for tests. While it lives, trays ask it
// whether a notification area exists, a tray waiting for one looks again every few
// milliseconds, and the icons they show can be read back and clicked. One at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ui::testing {

class FakeTrayArea {
 public:
  struct Icon {
    std::wstring image;
    std::wstring tooltip;
    bool operator==(const Icon&) const = default;
  };
  // How the desktop reports a click on an icon.
  enum class Click { kLeft, kDouble, kContext, kMiddle };

  explicit FakeTrayArea(bool present);
  ~FakeTrayArea();
  FakeTrayArea(const FakeTrayArea&) = delete;
  FakeTrayArea& operator=(const FakeTrayArea&) = delete;

  void SetPresent(bool present) { present_ = present; }
  // The icons shown now, oldest tray first.
  std::vector<Icon> Icons() const;
  // Reports a click on the shown icon `index`; false when there is no such icon.
  bool ClickIcon(size_t index, Click click);

 private:
  bool present_;
};

}  // namespace ui::testing
