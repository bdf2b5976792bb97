// Data the program attaches to a control (a list row's record, an order category...).
#pragma once

namespace ui {

class UserDataBase {
 public:
  virtual ~UserDataBase() = default;
};

}  // namespace ui
