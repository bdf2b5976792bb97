// ScoreOrderForm: the boss rates the order he was served, one to five stars (five at first) and
// a comment of at most 300 characters, sent with the order's id. "btn_confirm" and the caption's
// "close_btn" both send; Escape and the system close send nothing. The dialog closes once the
// service accepts; a refusal is toasted and leaves the choice as it was, to be sent again. One
// send at a time. A new dialog each time the room window asks. UI thread only, but for the
// reply, which only posts its work back.
#pragma once

#include <array>
#include <string>

#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

// The score a star's name gives: the digit its name ends with ("score_3" gives 3), else 0.
int ScoreOfStarName(const std::wstring& name);

class ScoreOrderForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"ScoreOrderForm";
  static constexpr int kStarCount = 5;
  static constexpr int kCommentLimit = 300;

  static void ShowForm(ui::WindowHandle parent, const std::string& room_id, const std::string& order_id);

  ScoreOrderForm(std::string room_id, std::string order_id)
      : room_id_str_(std::move(room_id)), order_id_(std::move(order_id)) {}

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // Sends the rating unless one is on its way.
  void SubmitScore();

  int score() const { return score_; }
  const std::string& order_id() const { return order_id_; }
  bool submitting() const { return submitting_; }

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  void ShowScore(int score);
  void OnScoreReply(bool ok, int code, const std::string& reply);

  std::array<ui::Option*, kStarCount> star_options_{};
  ui::RichEdit* comment_edit_ = nullptr;
  int score_ = kStarCount;
  std::string room_id_str_;
  std::string order_id_;
  bool submitting_ = false;
};
