/*
 * Drives the room window's emoji and rank controls from text commands and reports what they show
 * as JSON. A command looks the window up afresh and acts on it at once. The emoji and panel
 * commands then emit an event, while the rank command emits none, its effect being read later
 * through the state fields. The state side gathers the drawn list rows, the app context's top
 * marks, the panel window if there is one, and the emoji manager's bought ids.
 */
#include "e2e/room/peer_emoji_ranks.h"

#include "login/context/app_context.h"
#include "peer_events.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/window/window_messages.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/emoji_form.h"
#include "ruzerazo/window/items/da_shang_item.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/window/windows_manager.h"

namespace room_peer {

namespace {

RuzeRazoForm* EmojiRankWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

EmojiForm* EmojiPanel() {
  return dynamic_cast<EmojiForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(EmojiForm::kClassName, EmojiForm::kClassName));
}

void EmojiRankError(const std::string& what) {
  Json::Value fields;
  fields["what"] = what;
  Emit("error", fields);
}

// Clears the option before selecting it, so the selecting call starts from an unselected option
// even when it was already chosen. A name that is missing or is not an Option is passed over
// silently.
void Reselect(ui::Window& window, const wchar_t* name) {
  if (auto* option = dynamic_cast<ui::Option*>(window.FindControl(name))) {
    option->Selected(false, false);
    option->Selected(true, true);
  }
}

// A missing list gives an empty array, not null. Entries that are not a DaShangItem are skipped,
// so a row's index here can differ from its index in the list.
Json::Value RankRows(RuzeRazoForm& form, const wchar_t* list_name) {
  Json::Value rows(Json::arrayValue);
  auto* list = dynamic_cast<ui::ListBox*>(form.FindControl(list_name));
  for (size_t i = 0; list && i < list->GetCount(); ++i) {
    auto* item = dynamic_cast<DaShangItem*>(list->GetItemAt(i));
    if (!item) continue;
    Json::Value row;
    row["token"] = item->item().token;
    auto* money = dynamic_cast<ui::Label*>(item->FindSubControl(da_shang_item_names::kMoney));
    row["money"] = money ? money->GetUTF8Text() : "";
    rows.append(row);
  }
  return rows;
}

}  // namespace

bool HandleEmojiRankCommand(const std::string& command, std::istringstream& in) {
  // False leaves the stream unread, so the caller can still offer the command elsewhere. True
  // means the command was recognised, even if only an error was emitted.
  if (command != "emoji" && command != "emoji_panel" && command != "ranks") return false;
  RuzeRazoForm* form = EmojiRankWindow();
  if (!form) {
    EmojiRankError("no room window");
    return true;
  }
  if (command == "emoji") {
    std::string id;
    in >> id;
    form->OnGifEmojiChosen(L"gif", nbase::UTF8ToWide(id));
    Json::Value fields;
    fields["id"] = id;
    Emit("emoji_chosen", fields);
  } else if (command == "emoji_panel") {
    std::string action;
    in >> action;
    if (action == "escape") {
      // With no panel open this does nothing, yet the event below still goes out: it tells that
      // the command ran, not that a panel closed.
      if (EmojiForm* panel = EmojiPanel()) panel->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    } else {
      Reselect(*form, L"btn_face");
    }
    Json::Value fields;
    fields["action"] = action;
    Emit("emoji_panel", fields);
  } else {
    Reselect(*form, L"option_dashang");
  }
  return true;
}

void AddEmojiRankState(RuzeRazoForm& form, Json::Value& fields) {
  Json::Value& ranks = fields["ranks"];
  ranks["richer"] = RankRows(form, L"week_list");
  ranks["charm"] = RankRows(form, L"total_list");
  fields["charm_top"] = AppContext::GetInstance()->IsCharmTop();
  fields["richer_top"] = AppContext::GetInstance()->IsRicherTop();
  Json::Value& panel = fields["emoji_panel"];
  EmojiForm* open = EmojiPanel();
  panel["open"] = open != nullptr;
  // The panel window can exist without being visible, so the two are reported apart.
  panel["visible"] = open && open->IsWindowVisible();
  panel["tiles"] = open ? static_cast<Json::UInt64>(open->emoji_tile_count()) : 0;
  Json::Value& bought = fields["emoji_bought"] = Json::Value(Json::arrayValue);
  for (const std::string& id : RuzeRazoManager::GetInstance()->GetEmojiManager().bought_emoji_ids()) bought.append(id);
}

}  // namespace room_peer
