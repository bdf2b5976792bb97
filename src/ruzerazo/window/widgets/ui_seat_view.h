// UiSeatView: one seat of the room window, a clickable box drawing what its SeatView holds
// (picture or the user's round avatar, name, mute mask, charm, king or queen tag, selection
// frame, publish button), the speaking mark for 2 s and a seat emoji for 4 s. It owns the seat's
// right-click menus and forwards clicks and menu choices, with itself in the event's wParam,
// to the callbacks its window gives. The window's seat board holds the state (Bind); a seat
// view not bound keeps its own. UI thread only, except OnHttpResourceReady.
#pragma once

#include <functional>
#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/box.h"
#include "ruzerazo/window/seat_board.h"
#include "ruzerazo/window/seat_menu_plan.h"
#include "ui/http/http_resource_type.h"

class ImageView;
struct EmotionInfo;
struct SeatInfo;

namespace ui {
class CMenuWnd;
class ListBox;
class MenuElement;
}

class UiSeatView : public ui::ButtonTemplate<ui::Box>, public virtual nbase::SupportWeakCallback {
 public:
  static constexpr wchar_t kSkin[] = L"ruzerazo/ui_seat_view.xml";
  static constexpr int64_t kSpeakingUs = 2'000'000;
  static constexpr int64_t kEmojiUs = 4'000'000;

  UiSeatView();
  ~UiSeatView() override;

  // Draws `seat` of `board` from now on (both outlive this view).
  void Bind(SeatBoard* board, SeatView* seat);
  SeatView& seat() { return *seat_; }
  const SeatView& seat() const { return *seat_; }

  void SetCallbacks(ui::EventCallback click, ui::EventCallback menu_command);
  virtual bool OnSeatClicked(ui::EventArgs* args);
  bool OnMenuItemSelected(ui::EventArgs* args);
  bool OnSeatMenu(ui::EventArgs* args);
  void ShowHostSeatMenu();

  // The seat rules on the bound seat, each drawn at once.
  void SetSeatKind(int index, int kind);
  bool SetUser(const RoomMember& member);
  void ClearUser();
  void SetLocked();
  void SetUnlocked();
  void ShowClosedImage();
  void Reset();
  void ApplySeatInfo(const SeatInfo& info);
  void SetMuted(bool on);
  void ShowCharm(int charm);
  void ShowCrownTag(bool on);
  void ShowMemberCharm(const RoomMember& member);
  void ShowPublishButton();
  void ShowUnselectedFrame(bool on);
  void SetSelected(bool on);
  // The speaking mark for 2 s after the last call.
  void ShowSpeaking();
  // The emoji's picture for 4 s; a second emoji replaces the first and starts the 4 s again.
  void ShowEmoji(const EmotionInfo& info);
  void HideEmoji();

  bool IsOccupied() const { return seat_->IsOccupied(); }
  bool HasUser(const std::string& token) const { return seat_->HasUser(token); }
  bool HasUserNumber(unsigned number) const { return seat_->HasUserNumber(number); }
  std::string GetUserToken() const { return seat_->member.token; }

  // Draws the seat's state again (after the board changed it).
  void Refresh();
  // Download completions, any thread.
  void OnHttpResourceReady(HttpResourceType type, const std::string& id, const std::wstring& path);

  // The menu opened last, for its owner's checks; null once it closed.
  ui::CMenuWnd* open_menu() const { return open_menu_; }
  const SeatMenuPlan& last_menu_plan() const { return last_menu_plan_; }
  // What the seat picture and the emoji show now.
  std::wstring seat_picture() const;
  const std::wstring& emoji_picture() const { return emoji_picture_; }

 private:
  SeatContext Context() const;
  SeatMenuInput MenuInput() const;
  void OpenMenu(const SeatMenuPlan& plan);
  static ui::MenuElement* MakeMenuItem(ui::ListBox* list, const SeatMenuItem& item);
  std::string DownloadId(const std::string& token) const;
  void UpdateAvatar();

  SeatView own_seat_;
  SeatBoard* board_ = nullptr;
  SeatView* seat_ = &own_seat_;

  ImageView* seat_image_ = nullptr;
  ui::Control* mask_ = nullptr;
  ui::Control* ctrl_emoji_ = nullptr;
  ui::Control* select_love_ = nullptr;
  ui::Label* charm_value_ = nullptr;
  ui::Box* charm_box_ = nullptr;
  ui::Label* speaker_name_ = nullptr;
  ui::Box* name_box_ = nullptr;
  ui::Label* seat_num_ = nullptr;
  ui::Button* publish_ = nullptr;
  ui::Control* speak_ = nullptr;
  ui::Control* king_ = nullptr;
  ui::Control* ctrl_bg_ = nullptr;

  ui::EventCallback click_callback_;
  ui::EventCallback menu_callback_;
  nbase::StdClosure unregister_download_;
  nbase::WeakCallbackFlag speaking_flag_;
  nbase::WeakCallbackFlag emoji_flag_;
  // The avatar drawn: for which token and URL, and its cached file ("" while downloading).
  std::string avatar_key_;
  std::wstring avatar_path_;
  std::wstring emoji_picture_;
  ui::CMenuWnd* open_menu_ = nullptr;
  SeatMenuPlan last_menu_plan_;
};

// Lets every skin's "UiSeatView" tag make a UiSeatView (the program's control factory).
void RegisterSeatViewControl();
