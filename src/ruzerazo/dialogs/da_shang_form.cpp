/*
 * Sends a gift to one person or to everybody seated in the room, and shows the gifts, the
 * recipients, the count and the diamond balance. InitWindow fills gifts_ and the tiles from the
 * account's gift lists; SetRecipients, which needs the controls InitWindow finds, fills the
 * recipients. SendGift brings together the chosen tile's index, the recipient and the count kept
 * in current_count_, and calls SendReward for a paid gift or SendFreeGift for a free one. An
 * accepted reply then updates the balance or restarts the free gift's countdown, on the UI thread.
 * The manager's countdown notices keep the free tiles up to date.
 */
#include "ruzerazo/dialogs/da_shang_form.h"

#include <algorithm>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/edit_dashang_count_form.h"
#include "ruzerazo/dialogs/gift_panel_rules.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ui/http/http_service.h"
#include "ui/msgbox/msgbox.h"

namespace {

namespace names = dialog_names;

constexpr HttpResourceType kGiftImageResource = HttpResourceType(2);
// A form made for this template passes true as the last argument of api::Reward.
constexpr int kBlindDateTemplate = 2;
// A free gift's tile has this alpha while its countdown runs and kFullAlpha when it reaches 0.
constexpr int kDimmedAlpha = 100;
constexpr int kFullAlpha = 255;
// Compared as text, so a gift with any other isAvailable value gets no tile.
constexpr char kAvailable[] = "1";
// Each is the entry's data ID as it stands and its text with the suffix: "10" reads "10个". "1"
// stands first because the first entry is selected at the start and must agree with the count
// InitWindow sets.
constexpr const char* kCounts[] = {"1", "10", "66", "99", "188", "520", "1314"};
// The last count entry opens the other-count dialog.
constexpr wchar_t kOtherCount[] = L"100000";
constexpr wchar_t kOtherCountText[] = L"其他数量";
constexpr wchar_t kCountSuffix[] = L"个";
constexpr wchar_t kEverybodyText[] = L"麦上所有用户";
constexpr wchar_t kBalancePrefix[] = L"钻石余额: ";
constexpr wchar_t kNoRecipient[] = L"请选择打赏嘉宾";
constexpr wchar_t kFreeNotReady[] = L"每满5分钟就可以发送免费礼物，还在倒计时中！";
constexpr wchar_t kFreeNotToAll[] = L"免费礼物不支持一键打赏";
constexpr wchar_t kNoGift[] = L"暂无可送的礼物";
// A tile's texts: white on the chosen tile's colour, else the skin's.
constexpr wchar_t kChosenTextColour[] = L"white";
constexpr wchar_t kNameColour[] = L"darkcolor";
constexpr wchar_t kPriceColour[] = L"gray";
constexpr wchar_t kDiamondColour[] = L"purple";
constexpr wchar_t kCountItemAttributes[] = L"height=\"30\" textpadding=\"10,1,15,1\"";
constexpr wchar_t kRecipientItemAttributes[] = L"height=\"30\" textpadding=\"10,1,30,1\"";
constexpr wchar_t kLogReward[] = L"Reward ret = {0} response_code = {1} reply = {2}";
constexpr wchar_t kLogRewardFree[] = L"RewardFree ret = {0} response_code = {1} reply = {2}";

// The price as the tile shows it: what stands before its first ".".
std::wstring TilePrice(const std::string& price) {
  // Without a "." find gives npos and substr keeps the whole text: "9.90" shows "9", "10" shows
  // "10". This is for display only; SendReward sends giftPrice uncut.
  return nbase::UTF8ToWide(price.substr(0, price.find('.')));
}

std::wstring CountdownText(int seconds) { return nbase::UTF8ToWide(FormatMinSec(seconds)); }

// A tile's index from its option's data id; 0 for anything else.
int TileIndex(const std::wstring& text) {
  // The limit is tested after each digit, which keeps index far below the int range however long
  // the text is. "12" goes 1, then 12; "100001" passes the limit at its last digit and gives 0.
  constexpr int kMostTiles = 100000;
  int index = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    index = index * 10 + (c - L'0');
    if (index > kMostTiles) return 0;
  }
  return index;
}

}  // namespace

DaShangForm::DaShangForm(int room_template) : template_(room_template) {}

// Ends both subscriptions InitWindow made. The download closure is empty when InitWindow never
// ran.
DaShangForm::~DaShangForm() {
  RuzeRazoManager::GetInstance()->SetFreeGiftListener(nullptr);
  if (unregister_download_) unregister_download_();
}

std::wstring DaShangForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring DaShangForm::GetSkinFile() { return names::kDaShangFormSkin; }

// The controls are found before anything is filled, because AddGiftTile, FillCountChoices and
// ShowBalance skip their work while their control is null.
void DaShangForm::InitWindow() {
  // Download notices come from the download thread; the pictures change on the UI thread.
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        PostTask(kThreadUI, ToWeakCallback([this, type, id, path] { OnGiftImageDownloaded(type, id, path); }));
      }));
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  tlb_gift_ = dynamic_cast<ui::Box*>(FindControl(names::kGiftTiles));
  guest_name_ = dynamic_cast<ui::Combo*>(FindControl(names::kGuestName));
  guest_number_ = dynamic_cast<ui::Combo*>(FindControl(names::kGuestNumber));
  current_count_ = dynamic_cast<ui::Label*>(FindControl(names::kCurrentCount));
  btn_dashang_ = FindControl(names::kSendGift);
  diamond_less_ = dynamic_cast<ui::Label*>(FindControl(names::kBalance));
  // The label holds the count in two forms: the data ID is the plain number SendReward sends, the
  // text adds the suffix. Both must be changed together.
  if (current_count_) {
    current_count_->SetDataID(L"1");
    current_count_->SetText(std::wstring(L"1") + kCountSuffix);
  }
  // The free gifts go first and are marked here, on the copies; the rest of the form tells free
  // from paid by this mark alone.
  std::vector<GiftInfo> free = AppContext::GetInstance()->GetFreeGiftList();
  for (GiftInfo& gift : free) gift.free = 1;
  std::vector<GiftInfo> all = std::move(free);
  for (const GiftInfo& gift : AppContext::GetInstance()->GetGiftList()) all.push_back(gift);
  // The index given to a tile is the gift's place in gifts_, not in all: if the second of three
  // gifts is unavailable, the third gets index 1. The gift is therefore pushed before its tile is
  // made.
  for (const GiftInfo& gift : all) {
    if (gift.isAvailable != kAvailable || gift.id.empty()) continue;
    gifts_.push_back(gift);
    AddGiftTile(gift, static_cast<int>(gifts_.size()) - 1);
  }
  FillCountChoices();
  ShowBalance();
  // Without a tile there is nothing to send.
  if (btn_dashang_ && gifts_.empty()) btn_dashang_->SetEnabled(false);
  // Set after the tiles are made, since a notice looks for its tile by gift ID. AddGiftTile has
  // already shown the countdown as it stood.
  RuzeRazoManager::GetInstance()->SetFreeGiftListener(
      ToWeakCallback([this](const std::string& gift_id, int seconds) { OnFreeGiftCountdown(gift_id, seconds); }));
}

// A tile carries two data IDs: the outer box has the gift ID, by which OnFreeGiftCountdown finds
// it, and the option inside has the index into gifts_, which OnSelect reads.
void DaShangForm::AddGiftTile(const GiftInfo& gift, int index) {
  if (!tlb_gift_) return;
  auto* tile = new ui::ButtonBox;
  ui::GlobalManager::FillBox(tile, names::kGiftTileSkin);
  tlb_gift_->Add(tile);
  tile->SetDataID(nbase::UTF8ToWide(gift.id));
  auto* tag = dynamic_cast<ui::OptionBox*>(tile->FindSubControl(names::kGiftOption));
  if (!tag) return;
  auto* name = dynamic_cast<ui::Label*>(tag->FindSubControl(names::kGiftName));
  auto* price = dynamic_cast<ui::Label*>(tag->FindSubControl(names::kGiftPrice));
  ui::Control* diamond = tag->FindSubControl(names::kGiftDiamond);
  ui::Control* image = tag->FindSubControl(names::kGiftImage);
  // Kept by gift ID for OnGiftImageDownloaded. The pointer belongs to a control inside the tile,
  // so tiles must not be removed while this entry stays.
  if (image) gift_images_[gift.id] = image;
  if (name) name->SetUTF8Text(gift.giftTitle);
  if (gift.free) {
    if (diamond) diamond->SetVisible(false);
    // A negative countdown hides the price label and leaves the alpha alone. At 90 the time is
    // shown and the tile dimmed; at 0 the time is shown at full alpha.
    const int seconds = RuzeRazoManager::GetInstance()->GetFreeGiftCountdown(gift.id);
    if (price) {
      price->SetVisible(seconds >= 0);
      if (seconds >= 0) price->SetText(CountdownText(seconds));
    }
    if (seconds >= 0) tile->SetAlpha(seconds != 0 ? kDimmedAlpha : kFullAlpha);
  } else if (price) {
    price->SetText(TilePrice(gift.giftPrice));
  }
  tag->SetDataID(std::to_wstring(index));
  if (image) {
    const std::wstring path = GetHttpResourcePath(kGiftImageResource, gift.id, ThumbUrl48(gift.giftImg));
    // With an empty path the skin's own picture stays until a download notice brings one.
    if (!path.empty()) image->SetBkImage(path);
  }
  // The first paid gift becomes the default, although the free ones stand before it. The index is
  // stored directly, so SendGift has it without any select event.
  if (!gift.free && !default_gift_selected_) {
    selected_gift_index_ = index;
    default_gift_selected_ = true;
    tag->Selected(true, false);
    PaintTiles();
  }
}

// Goes over all tiles, not just the new choice, because the tile chosen before must get its own
// colours back.
void DaShangForm::PaintTiles() {
  if (!tlb_gift_) return;
  for (size_t i = 0; i < tlb_gift_->GetCount(); ++i) {
    auto* tile = dynamic_cast<ui::Box*>(tlb_gift_->GetItemAt(i));
    auto* tag = tile ? dynamic_cast<ui::OptionBox*>(tile->FindSubControl(names::kGiftOption)) : nullptr;
    if (!tag) continue;
    const bool chosen = tag->IsSelected();
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {names::kGiftName, kNameColour}, {names::kGiftPrice, kPriceColour}, {names::kGiftDiamond, kDiamondColour}};
    for (const auto& [control, colour] : texts) {
      if (auto* label = dynamic_cast<ui::Label*>(tag->FindSubControl(control))) {
        label->SetStateTextColor(ui::kControlStateNormal, chosen ? kChosenTextColour : colour);
      }
    }
  }
}

void DaShangForm::FillCountChoices() {
  if (!guest_number_) return;
  for (const char* count : kCounts) {
    ui::ListContainerElement* item = guest_number_->AddTextItem(
        nbase::UTF8ToWide(count) + kCountSuffix, nbase::UTF8ToWide(count));
    if (item) item->ApplyAttributeList(kCountItemAttributes);
  }
  if (ui::ListContainerElement* other = guest_number_->AddTextItem(kOtherCountText, kOtherCount)) {
    other->ApplyAttributeList(kCountItemAttributes);
  }
  // Agrees with the count of 1 that InitWindow has already put in current_count_.
  if (guest_number_->GetItemCount() > 0) guest_number_->SelectItem(0, false);
}

// Reads the account, so a new balance must be stored there before this is called, as OnRewardReply
// does.
void DaShangForm::ShowBalance() {
  if (diamond_less_) {
    diamond_less_->SetText(kBalancePrefix + nbase::UTF8ToWide(AppContext::GetInstance()->GetAccountInfo().balance));
  }
}

// Rebuilds the recipient list and selects the member with this token. An empty or unlisted token
// falls back to the first entry. With three members seated, the second one's token selects entry
// 2, because entry 0 is everybody; an empty token selects entry 0.
void DaShangForm::SetRecipients(const std::string& token, const std::vector<RoomMember>& seated) {
  // Kept for SendReward, which sends it with each paid gift.
  host_token_ = RuzeRazoManager::GetInstance()->GetHostToken();
  seated_.clear();
  for (const RoomMember& member : seated) {
    // The token is the entry's data ID and the address of the gift, so a member without one cannot
    // be a recipient.
    if (!member.token.empty()) seated_.push_back(member);
  }
  if (!guest_name_) return;
  guest_name_->RemoveAll();
  auto add = [this](const std::string& id, const std::wstring& text) {
    if (ui::ListContainerElement* item = guest_name_->AddTextItem(text, nbase::UTF8ToWide(id))) {
      item->ApplyAttributeList(kRecipientItemAttributes);
    }
  };
  // Offered only from two members up; SendGift recognises the entry by this ID.
  if (seated_.size() >= 2) add(kEverybody, kEverybodyText);
  for (const RoomMember& member : seated_) {
    add(member.token, nbase::UTF8ToWide(member.nickname.empty() ? member.token : member.nickname));
  }
  // -1 stands for an empty list, where there is nothing to select.
  int chosen = guest_name_->GetItemCount() > 0 ? 0 : -1;
  for (size_t i = 0; !token.empty() && i < guest_name_->GetItemCount(); ++i) {
    if (guest_name_->GetElementAt(i)->GetDataID() == nbase::UTF8ToWide(token)) chosen = static_cast<int>(i);
  }
  if (chosen >= 0) guest_name_->SelectItem(chosen, false);
  guest_name_->SetEnabled(true);
  if (btn_dashang_) btn_dashang_->SetEnabled(!gifts_.empty());
}

bool DaShangForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != names::kSendGift) return true;
  SendGift();
  return true;
}

// Select events from the whole window arrive here and are told apart by the sender's name: a gift
// tile, the recipient list or the count list.
bool DaShangForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring name = args->pSender->GetName();
  if (name == names::kGiftOption) {
    selected_gift_index_ = TileIndex(args->pSender->GetDataID());
    PaintTiles();
  } else if (name == names::kGuestName) {
    if (btn_dashang_) btn_dashang_->SetEnabled(!gifts_.empty());
  } else if (name == names::kGuestNumber && guest_number_ && current_count_) {
    const int at = guest_number_->GetCurSel();
    ui::ListContainerElement* item = at >= 0 ? guest_number_->GetElementAt(static_cast<size_t>(at)) : nullptr;
    // The marker entry is caught before the copy below, so its ID does not become the count that
    // SendReward reads.
    if (item && item->GetDataID() == kOtherCount) {
      // The count stays as it was until the dialog confirms another.
      EditDashangCountForm::ShowForm(GetHWND(), ToWeakCallback([this](const std::string& count) {
                                       OnCustomCount(count);
                                     }));
    } else if (item) {
      current_count_->SetText(item->GetText());
      current_count_->SetDataID(item->GetDataID());
    }
  }
  return true;
}

// Sets text and data ID together, as the list does: "25" is shown as "25个" and sent as "25".
void DaShangForm::OnCustomCount(const std::string& count) {
  if (!current_count_) return;
  current_count_->SetText(nbase::UTF8ToWide(count) + kCountSuffix);
  current_count_->SetDataID(nbase::UTF8ToWide(count));
}

// Gives a member's token, kEverybody for the entry that means all, or an empty string when nothing
// is selected, which SendGift answers with a message.
std::string DaShangForm::ChosenRecipient() const {
  if (!guest_name_ || guest_name_->GetCurSel() < 0) return "";
  return nbase::WideToUTF8(guest_name_->GetElementAt(static_cast<size_t>(guest_name_->GetCurSel()))->GetDataID());
}

void DaShangForm::ShowBox(const std::wstring& text) {
  ShowMsgBox(GetHWND(), text, names::kBoxTitle, names::kBoxYes, L"", nullptr);
}

// The checks run in a fixed order, and the first that fails shows its message and ends the call: a
// recipient, a gift, the free gift's countdown, and last that a free gift is not meant for
// everybody.
void DaShangForm::SendGift() {
  const std::string token = ChosenRecipient();
  if (token.empty()) {
    ShowBox(kNoRecipient);
    return;
  }
  if (gifts_.empty()) {
    ShowBox(kNoGift);
    return;
  }
  // An index past the end takes the last gift: 7 with three gifts gives 2. The size() - 1 relies
  // on the empty check above, as it would wrap round for an empty list.
  const GiftInfo& gift = gifts_[std::min<size_t>(static_cast<size_t>(selected_gift_index_), gifts_.size() - 1)];
  // Only exactly 0 means ready, so a negative countdown is refused as well.
  if (gift.free && RuzeRazoManager::GetInstance()->GetFreeGiftCountdown(gift.id) != 0) {
    ShowBox(kFreeNotReady);
    return;
  }
  if (token != kEverybody) {
    if (gift.free) {
      SendFreeGift(token, gift.id);
    } else {
      SendReward(token, {}, gift);
    }
    return;
  }
  if (gift.free) {
    ShowBox(kFreeNotToAll);
    return;
  }
  // Everybody still on a seat now, but oneself.
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const std::string me = AppContext::GetInstance()->GetToken();
  const std::string host = manager->GetHostToken();
  std::vector<std::string> tokens;
  // seated_ dates from the last SetRecipients call, so each member's seat is asked for again at
  // the moment of sending. The host is accepted by token, whatever IsOnSeat says of him.
  for (const RoomMember& member : seated_) {
    if (member.token == me) continue;
    if (manager->IsOnSeat(member.token) || (!host.empty() && member.token == host)) tokens.push_back(member.token);
  }
  SendReward("", tokens, gift);
}

// The recipient goes in one of two ways: to_token for a single person with an empty list, or an
// empty to_token with the list for everybody. The count falls back to "1" when the skin has no
// count label.
void DaShangForm::SendReward(const std::string& to_token, const std::vector<std::string>& to_tokens,
                             const GiftInfo& gift) {
  const std::string count = current_count_ ? nbase::WideToUTF8(current_count_->GetDataID()) : "1";
  api::Reward(RuzeRazoManager::GetInstance()->GetRoomInfo().GetRoomIdString(), to_token, host_token_, gift.giftPrice,
              count, gift.id, to_tokens,
              ToWeakCallback([this](bool ok, int code, const std::string& reply) { OnRewardReply(ok, code, reply); }),
              template_ == kBlindDateTemplate);
}

// The chosen count is not sent, so it has no effect on a free gift. The gift ID is captured so
// that the reply handler knows which countdown to restart.
void DaShangForm::SendFreeGift(const std::string& token, const std::string& gift_id) {
  api::RewardFree(RuzeRazoManager::GetInstance()->GetRoomInfo().GetRoomIdString(), token, gift_id,
                  ToWeakCallback([this, gift_id](bool ok, int code, const std::string& reply) {
                    OnRewardFreeReply(gift_id, ok, code, reply);
                  }));
}

// A reply that fails to parse is only logged, and the shown balance stays.
void DaShangForm::OnRewardReply(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogReward) << (ok ? 1 : 0) << response_code << MaskSecretsForLog(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  // A reply without a balance keeps the one shown rather than blanking it.
  const std::optional<std::string> balance = RewardBalance(result);
  if (!balance) return;
  // The account and the label change on the UI thread, where they are read.
  PostTask(kThreadUI, ToWeakCallback([this, text = *balance] {
             AppContext::GetInstance()->SetBalance(text);
             ShowBalance();
           }));
}

// The countdown restarts only after an accepted reply, so after a failed one the gift stays ready
// and can be sent again.
void DaShangForm::OnRewardFreeReply(const std::string& gift_id, bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogRewardFree) << (ok ? 1 : 0) << response_code << MaskSecretsForLog(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  PostTask(kThreadUI, ToWeakCallback([gift_id] { RuzeRazoManager::GetInstance()->ResetFreeGiftCountdown(gift_id); }));
}

// A notice of the right type may still carry an ID without a tile here; it is ignored.
void DaShangForm::OnGiftImageDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path) {
  if (type != kGiftImageResource) return;
  const auto it = gift_images_.find(id);
  if (it != gift_images_.end()) it->second->SetBkImage(path);
}

// Updates the first tile with this gift ID. Free gifts stand before paid ones, so if both lists
// hold the ID, the free tile is the one found.
void DaShangForm::OnFreeGiftCountdown(const std::string& gift_id, int seconds) {
  if (!tlb_gift_) return;
  const std::wstring id = nbase::UTF8ToWide(gift_id);
  for (size_t i = 0; i < tlb_gift_->GetCount(); ++i) {
    ui::Control* tile = tlb_gift_->GetItemAt(i);
    if (tile->GetDataID() != id) continue;
    auto* box = dynamic_cast<ui::Box*>(tile);
    auto* price = box ? dynamic_cast<ui::Label*>(box->FindSubControl(names::kGiftPrice)) : nullptr;
    if (!price) return;
    // AddGiftTile may have hidden the label for want of a countdown, so it is shown again here.
    price->SetVisible(true);
    price->SetText(CountdownText(seconds));
    // Dims only a tile at full alpha, so the notices that follow during the same countdown do not
    // set it again.
    if (seconds != 0 && tile->GetAlpha() == kFullAlpha) tile->SetAlpha(kDimmedAlpha);
    if (seconds == 0) tile->SetAlpha(kFullAlpha);
    return;
  }
}

// Read from gifts_, so the IDs come in tile order and are there even when the skin has no tile
// box.
std::vector<std::string> DaShangForm::GiftTileIds() const {
  std::vector<std::string> ids;
  for (const GiftInfo& gift : gifts_) ids.push_back(gift.id);
  return ids;
}

// Lists the entries as shown, so with two or more members kEverybody comes first, before the
// tokens.
std::vector<std::string> DaShangForm::RecipientTokens() const {
  std::vector<std::string> tokens;
  for (size_t i = 0; guest_name_ && i < guest_name_->GetItemCount(); ++i) {
    tokens.push_back(nbase::WideToUTF8(guest_name_->GetElementAt(i)->GetDataID()));
  }
  return tokens;
}

// Includes the prefix ShowBalance puts before the number; empty when the skin has no balance
// label.
std::wstring DaShangForm::BalanceText() const { return diamond_less_ ? diamond_less_->GetText() : L""; }
