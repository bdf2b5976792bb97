// TakeAwayItem: one row of the room window's take-away list, which lists the users who took a
// guest seat while a dispatch order ran: avatar, nickname, user number and a check box.
// UI thread only.
#pragma once

#include <string>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/option.h"
#include "ruzerazo/session/records/room_member.h"

class ImageView;

class TakeAwayItem : public ui::ListContainerElement {
 public:
  // The row's skin.
  static constexpr wchar_t kSkin[] = L"ruzerazo/take_away_item.xml";

  TakeAwayItem();
  ~TakeAwayItem() override;

  // Finds the row's controls once it is filled from its skin.
  void InitControls();
  // Shows the member and remembers his token.
  void SetMemberInfo(const RoomMember& member);

  const std::string& token() const { return token_; }
  // The check box is ticked.
  bool IsChecked() const;

 private:
  ui::Label* nickname_label_ = nullptr;
  ui::Label* wek_no_label_ = nullptr;
  ImageView* avatar_image_ = nullptr;
  ui::CheckBox* take_away_cb_ = nullptr;
  std::string token_;
};
