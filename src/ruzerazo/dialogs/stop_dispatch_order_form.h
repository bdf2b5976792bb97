// StopDispatchOrderForm: why the running dispatch order ends: a reward, a deal ("success", the
// default) or given up ("discard"). "btn_stop_dispatch" hands the reason to the callback and
// closes; any other close reports nothing and the order goes on. One at a time: an open one is
// raised and keeps the callback it was made with. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/window/window.h"
#include "ui/window/window_ex.h"

// The reason of option index 0 to 2; the default ("success") for any other index.
std::string StopDispatchReason(int index);

class StopDispatchOrderForm : public nim_comp::WindowEx {
 public:
  using ResultCallback = std::function<void(const std::string& reason)>;

  static void ShowForm(ui::WindowHandle parent, ResultCallback callback);

  explicit StopDispatchOrderForm(ResultCallback callback) : result_callback_(std::move(callback)) {}

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);

  ResultCallback result_callback_;
  int reason_index_ = 1;  // "success"
};
