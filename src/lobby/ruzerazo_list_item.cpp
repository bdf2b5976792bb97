/*
 * Fills a lobby row from a list record or a search summary, and answers double clicks and keyword
 * matches from the values it copied then. Both kinds of filling end in ShowRoom, which writes to
 * the controls that Init found, so Init has to run first. An avatar that finishes downloading
 * later is matched to the row by the owner's token.
 */
#include "lobby/ruzerazo_list_item.h"

#include "api/toast.h"
#include "app/text_util.h"
#include "lobby/lobby_constants.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "ui/http/http_service.h"

namespace {

namespace names = lobby_names;

constexpr char kDispatchTag[] = "派单";
constexpr int kDispatchTemplate = 1;
constexpr int kFirstOpenTemplate = 1;
constexpr int kLastOpenTemplate = 4;

// Changes A to Z only; other letters, accented ones included, still compare by case.
std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// An empty keyword matches every room, as find gives 0 for it. The id needs only to contain the
// keyword: "12" finds 5120.
bool MatchTexts(const std::wstring& title, const std::string& chat_room_id_text, const std::string& keyword) {
  const std::wstring wide_keyword = LowerAscii(nbase::UTF8ToWide(keyword));
  if (LowerAscii(title).find(wide_keyword) != std::wstring::npos) return true;
  return chat_room_id_text.find(keyword) != std::string::npos;
}

// Null when the name is not found or the control is of another type; ShowRoom skips such parts.
template <typename T>
T* FindIn(ui::Box* box, const wchar_t* name) {
  return dynamic_cast<T*>(box->FindSubControl(name));
}

}  // namespace

RuzeRazoListItem::RuzeRazoListItem() = default;

RuzeRazoListItem::~RuzeRazoListItem() {
  // Ends the download registration made in Init, so that none outlives the row.
  for (auto& unregister : unregister_) unregister();
}

void RuzeRazoListItem::Init() {
  unregister_.push_back(RegHttpDownloadCallback(ToWeakCallback(
      [this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnAvatarDownloaded(type, id, path);
      })));
  AttachBubbledEvent(ui::kEventMouseDoubleClick,
                     ToWeakCallback([this](ui::EventArgs* args) { return OnDoubleClick(args); }));
  head_image_ = FindSubControl(names::kRowHeadImage);
  online_ = FindIn<ui::Label>(this, names::kRowOnline);
  title_label_ = FindIn<ui::Label>(this, names::kRowTitle);
  tag_ = FindIn<ui::Label>(this, names::kRowTag);
  number_ = FindIn<ui::Label>(this, names::kRowNumber);
  lock_ = FindSubControl(names::kRowLock);
  red_packet_ = FindSubControl(names::kRowRedPacket);
}

void RuzeRazoListItem::SetRoomInfo(const RoomInfo& room) {
  room_id_ = room.room_id;
  room_ = room;
  template_ = room.templet;
  title_ = nbase::UTF8ToWide(room.room_title);
  chat_room_id_text_ = std::to_string(room.chat_room_id);
  // Set before ShowRoom, which builds the avatar path from it.
  owner_token_ = room.user_model.user_token;
  ShowRoom(room.user_model.avatar, room.password, room.online_user_count, room.room_title,
           room.room_tag, room.room_no);
}

void RuzeRazoListItem::SetRoomSummary(const RoomSummary& summary) {
  // For other tags template_ is not touched: in a new row it stays unset, which OnDoubleClick
  // takes as open. The record and the chat-room id text are not set here either, so a new row from
  // a search matches by title alone.
  if (summary.room_tag == kDispatchTag) template_ = kDispatchTemplate;
  room_id_ = summary.room_id;
  title_ = nbase::UTF8ToWide(summary.room_title);
  owner_token_ = summary.token;
  ShowRoom(summary.avatar, summary.password, summary.online_user_count, summary.room_title,
           summary.room_tag, summary.room_no);
}

void RuzeRazoListItem::ShowRoom(const std::string& avatar, const std::string& password,
                                const std::string& online, const std::string& title,
                                const std::string& tag, const std::string& number) {
  const std::wstring path = GetHttpResourcePath(kAvatarResourceType, owner_token_, ThumbUrl40(avatar));
  // A row shows one room after another: the lock follows each.
  if (lock_) lock_->SetVisible(!password.empty());
  if (head_image_) head_image_->SetBkImage(path);
  if (online_) online_->SetUTF8Text(online);
  if (title_label_) title_label_->SetUTF8Text(title);
  if (tag_) tag_->SetUTF8Text(tag);
  if (number_) number_->SetUTF8Text(number);
}

void RuzeRazoListItem::OnAvatarDownloaded(HttpResourceType, const std::string& id,
                                          const std::wstring& path) {
  // A row may have moved on to another room since the request, so a picture for a different owner
  // is ignored.
  if (id == owner_token_ && head_image_) head_image_->SetBkImage(path);
}

bool RuzeRazoListItem::OnDoubleClick(ui::EventArgs*) {
  // Asked before the template is checked, so a click on a closed room also starts the wait: after
  // template 5 at 0 s, a click on an open room at 2 s is refused.
  if (!throttle_->Accept()) {
    PostToast(names::kToastTooFast);
    return true;
  }
  // Templates 1 to 4 and an unset one are entered; 0 or 5 gets the toast.
  const bool open = !template_ || (*template_ >= kFirstOpenTemplate && *template_ <= kLastOpenTemplate);
  if (!open) {
    PostToast(names::kToastTemplateClosed);
  } else if (enter_callback_) {
    enter_callback_(room_id_);
  }
  return true;
}

bool RuzeRazoListItem::Match(const std::string& keyword) const {
  return MatchTexts(title_, chat_room_id_text_, keyword);
}

// Derives both texts as SetRoomInfo does, so a record and a row filled from it give the same
// answer.
bool RuzeRazoListItem::Matches(const RoomInfo& room, const std::string& keyword) {
  return MatchTexts(nbase::UTF8ToWide(room.room_title), std::to_string(room.chat_room_id), keyword);
}
