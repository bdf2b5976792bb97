// MsgItemDaShang: the message row of one gift: the sender's line with its badges, the
// receiver's name, the gift's picture and how many ("ruzerazo/msg_item_dashang.xml").
#pragma once

#include <string>

#include "ruzerazo/window/items/msg_item_base.h"

struct DaShangInfo;

class MsgItemDaShang : public MsgItemBase {
 public:
  void InitControl() override;
  void SetDaShangInfo(const DaShangInfo& info);
  // The gift's picture arrived (UI thread).
  void OnResourceReady(const std::string& id, const std::wstring& path) override;

 private:
  void ShowGiftImage(const std::string& url);

  ui::Label* user_name_ = nullptr;
  ui::Control* gift_ = nullptr;
  ui::Label* count_ = nullptr;
  std::string gift_id_;
};
