// DaShangForm: the gift panel. One tile per gift the service offers (free gifts first, then
// paid ones), the users on the seats to tip (all of them at once when two or more sit), the
// count (or another, asked in a small dialog), the diamond balance and the send button.
// Sending asks the service (a paid gift, or a free one once its five minutes are over); the
// service tells the room, whose window shows the gift, and the paid gift's reply gives the new
// balance. The room window hands it the seated users each time it shows it. UI thread only;
// replies are brought to it, bound weakly.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_member.h"
#include "ui/http/http_resource_type.h"
#include "ui/window/window_ex.h"

class DaShangForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"DaShangForm";
  // The recipient entry that tips everybody on the seats.
  static constexpr char kEverybody[] = "1";

  explicit DaShangForm(int room_template);
  ~DaShangForm() override;

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // The users on the seats (the guest seats in order, then the host seat), `token` chosen when
  // he is one of them.
  void SetRecipients(const std::string& token, const std::vector<RoomMember>& seated);

  // What the panel shows, for its owner's checks.
  std::vector<std::string> GiftTileIds() const;
  std::vector<std::string> RecipientTokens() const;
  std::string ChosenRecipient() const;
  std::wstring BalanceText() const;

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  void AddGiftTile(const GiftInfo& gift, int index);
  // The chosen tile's texts in white, the others' in their own colours.
  void PaintTiles();
  void FillCountChoices();
  void OnCustomCount(const std::string& count);
  void ShowBalance();
  void SendGift();
  void SendReward(const std::string& to_token, const std::vector<std::string>& to_tokens, const GiftInfo& gift);
  void SendFreeGift(const std::string& token, const std::string& gift_id);
  void OnRewardReply(bool ok, int response_code, const std::string& reply);
  void OnRewardFreeReply(const std::string& gift_id, bool ok, int response_code, const std::string& reply);
  void OnGiftImageDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path);
  void OnFreeGiftCountdown(const std::string& gift_id, int seconds);
  void ShowBox(const std::wstring& text);

  const int template_;
  std::vector<GiftInfo> gifts_;  // the tiles' gifts, in tile order
  std::vector<RoomMember> seated_;
  std::string host_token_;
  int selected_gift_index_ = 0;
  bool default_gift_selected_ = false;
  std::map<std::string, ui::Control*> gift_images_;
  nbase::StdClosure unregister_download_;

  ui::Box* tlb_gift_ = nullptr;
  ui::Combo* guest_name_ = nullptr;
  ui::Combo* guest_number_ = nullptr;
  ui::Label* current_count_ = nullptr;
  ui::Label* diamond_less_ = nullptr;
  ui::Control* btn_dashang_ = nullptr;
};
