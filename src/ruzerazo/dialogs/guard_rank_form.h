// GuardRankForm: the guard ranking of one host, asked once when the window opens, one row per
// guard with his rank from 1 in the service's order. UI thread only; the reply is brought to it,
// bound weakly.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/room_list_records.h"
#include "ui/window/window_ex.h"

class GuardRankForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"GuardRankForm";
  explicit GuardRankForm(const std::string& host_token) : host_token_(host_token) {}

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  const std::string& host_token() const { return host_token_; }
  void FillRank(const std::vector<GuardRankModel>& ranking);

 private:
  void RequestRank();

  const std::string host_token_;
  ui::ListBox* guard_rank_list_ = nullptr;
};
