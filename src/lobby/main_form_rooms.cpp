// The lobby's room tabs, room lists, keyword filter and search by room number.
#include <memory>
#include <set>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "lobby/room_list_diff.h"
#include "lobby/room_rows.h"
#include "lobby/ruzerazo_list_item.h"
#include "login/context/room_tab_store.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"

namespace names = lobby_names;

namespace {

// Keeps the elements of a reply's list that are objects (the records read from anything else
// would be empty) and logs how many it dropped. `records` holds one record per element.
template <typename Record>
std::vector<Record> KeepObjectRecords(const Json::Value& list, std::vector<Record> records,
                                      const wchar_t* what, const wchar_t* request) {
  std::vector<Record> kept;
  if (!list.isArray() && !list.isObject()) return kept;
  kept.reserve(records.size());
  size_t skipped = 0;
  size_t i = 0;
  // The elements in the order JsonElements gives them, read in place (a page of 200 rooms).
  for (const Json::Value& element : list) {
    if (i >= records.size()) break;
    if (element.isObject()) {
      kept.push_back(std::move(records[i]));
    } else {
      ++skipped;
    }
    ++i;
  }
  if (skipped > 0) QLOG_APP(names::kLogSkippedEntries) << request << skipped << what;
  return kept;
}

// The tabs that can be shown: named, and each name once (a tab and its list are found by it).
std::vector<RoomTab> ShowableTabs(std::vector<RoomTab> tabs) {
  std::vector<RoomTab> showable;
  std::set<std::string> seen;
  size_t skipped = 0;
  for (auto& tab : tabs) {
    if (tab.templateName.empty() || !seen.insert(tab.templateName).second) {
      ++skipped;
      continue;
    }
    showable.push_back(std::move(tab));
  }
  if (skipped > 0) QLOG_APP(names::kLogSkippedEntries) << L"GetRuzeRazoTab" << skipped << L"named tab";
  return showable;
}

// The rooms of a tab's list (null for a list without them).
RoomRows* RoomRowsOf(ui::ListBox* list_box) {
  return list_box ? dynamic_cast<RoomRows*>(list_box->GetRowFactory()) : nullptr;
}

}  // namespace

void MainForm::RequestRoomTabs() {
  api::GetRuzeRazoTab(ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    OnGetRuzeRazoTabReply(ok, code, reply);
  }));
}

void MainForm::OnGetRuzeRazoTabReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogTabReply) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) return;
  std::vector<RoomTab> tabs = ShowableTabs(
      KeepObjectRecords(result, ParseRoomTabList(result), L"tab", L"GetRuzeRazoTab"));
  if (tabs.empty()) return;
  RoomTabStore::GetInstance()->SetRoomTabs(tabs);
  PostTask(kThreadUI, ToWeakCallback([this, tabs] { BuildRoomTabs(tabs); }));
}

void MainForm::BuildRoomTabs(const std::vector<RoomTab>& tabs) {
  if (tabs_built_ || !title_tag_ || !list_tab_) return;
  tabs_built_ = true;
  bool first = true;
  for (const RoomTab& tab : tabs) {
    const std::wstring name = nbase::UTF8ToWide(tab.templateName);
    auto* item = new ui::Box();
    ui::GlobalManager::FillBox(item, names::kTabItemSkin);
    auto* option = dynamic_cast<ui::OptionTemplate<ui::Control>*>(item->FindSubControl(names::kTagCtrl));
    if (option) {
      option->SetText(name);
      option->SetName(name);
      option->SetUTF8DataID(names::kTabDataId);
    }
    auto* list_box = new ui::ListBox();
    ui::GlobalManager::FillBox(list_box, names::kRoomListSkin);
    list_box->SetName(name);
    // A tab may list hundreds of rooms: its list makes the rows in view only.
    list_box->SetRowFactory(std::make_unique<RoomRows>([this] {
      RuzeRazoListItem* row = NewRoomRow();
      row->Init();
      return row;
    }));
    title_tag_->Add(item);
    list_tab_->Add(list_box);
    if (first) {
      first = false;
      if (option) option->Selected(true, false);
      selected_tab_ = name;
      std::string type;
      std::string templet;
      LookupRoomTab(name, type, templet);
      LoadRoomList(list_box, type, templet);
    }
  }
}

void MainForm::SelectRoomTab(const std::wstring& tab_name) {
  auto* list_box = list_tab_ ? dynamic_cast<ui::ListBox*>(list_tab_->FindSubControl(tab_name)) : nullptr;
  if (!list_box) return;
  selected_tab_ = tab_name;
  std::string type;
  std::string templet;
  LookupRoomTab(tab_name, type, templet);
  LoadRoomList(list_box, type, templet);
  list_tab_->SelectItem(list_box);
}

void MainForm::LoadRoomList(ui::ListBox* list_box, const std::string& type,
                            const std::string& templet) {
  // The list shows what it has until the reply comes; the reply changes only what changed.
  ShowLoading(true);
  auto on_reply = ToWeakCallback([this, list_box](bool ok, int code, const std::string& reply) {
    OnGetRuzeRazoListReply(list_box, ok, code, reply);
  });
  api::GetRuzeRazoList(type, templet, names::kRoomListPageNo, names::kRoomListPageSize,
                       [on_reply](bool ok, int code, const std::string& reply) {
                         on_reply(ok, code, reply);
                         // Written once the window's part is done: a running weak closure holds
                         // the window's lock, and masking and writing a page of 200 rooms takes
                         // longer than reading it, so the window would wait for the line before
                         // it could show the list. The line needs nothing of the window.
                         QLOG_APP(names::kLogListReply) << ok << code << MaskSecretsInReply(reply);
                       });
}

void MainForm::OnGetRuzeRazoListReply(ui::ListBox* list_box, bool ok, int,
                                      const std::string& reply) {
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) {
    PostTask(kThreadUI, ToWeakCallback([this] { ShowLoading(false); }));
    return;
  }
  RuzeRazoList list(result);
  list.list = KeepObjectRecords(JsonMember(result, "list"), std::move(list.list), L"room",
                                L"GetRuzeRazoList");
  // Handed over, not copied: a page of 200 rooms copied on the UI thread delays the list.
  auto page = std::make_shared<RuzeRazoList>(std::move(list));
  PostTask(kThreadUI, ToWeakCallback([this, page, list_box] { AddRoomList(std::move(*page), list_box); }));
}

void MainForm::AddRoomList(RuzeRazoList list, ui::ListBox* list_box) {
  ShowLoading(false);
  // A late reply for a tab the user has left fills its list but leaves the page alone.
  if (list_tab_ && list_tab_->GetItemIndex(list_box) >= 0 && list_box->GetName() == selected_tab_) {
    list_tab_->SelectItem(list_box);
  }
  if (RoomRows* rows = RoomRowsOf(list_box)) {
    // Rooms still listed keep their rows, wherever they moved: only new or changed rooms are
    // filled again.
    const auto moves = RoomMoves(rows->rooms(), list.list);
    rows->SetRooms(std::move(list.list));
    list_box->RowsMoved(moves);
    return;
  }
  list_box->RemoveAll();
  for (const RoomInfo& room : list.list) {
    RuzeRazoListItem* row = NewRoomRow();
    list_box->Add(row);
    row->Init();
    row->SetRoomInfo(room);
  }
}

RuzeRazoListItem* MainForm::NewRoomRow() {
  auto* row = new RuzeRazoListItem();
  ui::GlobalManager::FillBox(row, names::kRoomRowSkin);
  row->SetEnterCallback(ToWeakCallback([this](const std::string& id) { OnRoomItemClicked(id); }));
  return row;
}

void MainForm::ShowLoading(bool show) {
  if (loading_pic_) loading_pic_->SetVisible(show);
}

bool MainForm::OnSearchReturn(ui::EventArgs*) {
  if (search_edit_ && !search_edit_->GetText().empty()) SearchRoom();
  return true;
}

void MainForm::SearchRoom() {
  ShowLoading(true);
  api::SearchRuzerazo(nbase::WideToUTF8(search_edit_->GetText()),
                      ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                        OnSearchReply(ok, code, reply);
                      }));
}

void MainForm::OnSearchReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogSearchReply) << ok << code << MaskSecretsInReply(reply);
  PostTask(kThreadUI, ToWeakCallback([this, ok, reply] { OnSearchReplyOnUi(ok, reply); }));
}

void MainForm::OnSearchReplyOnUi(bool ok, const std::string& reply) {
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) {
    ShowLoading(false);
    return;
  }
  if (!search_result_list_) return;
  ShowSearchResult(KeepObjectRecords(result, ParseRoomSummaryList(result), L"room", L"Search"),
                   search_result_list_);
}

void MainForm::ShowSearchResult(const std::vector<RoomSummary>& rooms, ui::ListBox* list_box) {
  list_box->RemoveAll();
  if (no_search_result_tip_) no_search_result_tip_->SetVisible(false);
  ShowLoading(false);
  if (rooms.empty()) {
    if (no_search_result_tip_) {
      no_search_result_tip_->SetText(names::kTipNoResult);
      no_search_result_tip_->SetVisible(true);
    }
    return;
  }
  auto* caption = new ui::ListContainerElement();
  caption->SetText(names::kSearchCaption);
  caption->SetFixedHeight(names::kSearchCaptionHeight);
  const auto& padding = names::kSearchCaptionPadding;
  caption->SetTextPadding(ui::UiRect{padding[0], padding[1], padding[2], padding[3]});
  caption->SetTextStyle(ui::kTextLeft | ui::kTextVCenter | ui::kTextSingleLine);
  caption->SetFont(names::kSearchCaptionFont);
  list_box->Add(caption);
  for (const RoomSummary& summary : rooms) {
    RuzeRazoListItem* row = NewRoomRow();
    list_box->Add(row);
    row->Init();
    row->SetRoomSummary(summary);
  }
}

bool MainForm::OnSearchTextChanged(ui::EventArgs*) {
  if (!search_edit_ || !search_result_list_) return true;
  const std::string text = nbase::WideToUTF8(search_edit_->GetText());
  const bool has_text = !text.empty();
  if (clear_input_) clear_input_->SetVisible(has_text);
  search_result_list_->SetVisible(has_text);
  if (no_search_result_tip_) no_search_result_tip_->SetVisible(has_text);
  if (has_text) {
    if (no_search_result_tip_) {
      no_search_result_tip_->SetText(names::kTipPressSearch);
      no_search_result_tip_->SetVisible(search_result_list_->GetCount() == 0);
    }
    FilterRooms(search_result_list_, text);
  } else {
    search_result_list_->RemoveAll();
    search_result_list_->SetVisible(false);
  }
  return true;
}

void MainForm::FilterRooms(ui::ListBox* list_box, const std::string& keyword) {
  list_box->RemoveAll();
  // No code fills "all_room", so the filter reads every tab's loaded list as well (its rooms,
  // made into rows or not); a room listed in two tabs is shown once.
  std::vector<const RoomInfo*> rooms;
  if (all_room_) {
    for (size_t i = 0; i < all_room_->GetCount(); ++i) {
      if (auto* row = dynamic_cast<RuzeRazoListItem*>(all_room_->GetItemAt(i))) rooms.push_back(&row->room());
    }
  }
  if (list_tab_) {
    for (size_t i = 0; i < list_tab_->GetCount(); ++i) {
      if (RoomRows* rows = RoomRowsOf(dynamic_cast<ui::ListBox*>(list_tab_->GetItemAt(i)))) {
        for (const RoomInfo& room : rows->rooms()) rooms.push_back(&room);
      }
    }
  }
  std::set<std::string> shown;
  for (const RoomInfo* room : rooms) {
    if (!RuzeRazoListItem::Matches(*room, keyword) || !shown.insert(room->room_id).second) continue;
    RuzeRazoListItem* row = NewRoomRow();
    list_box->Add(row);
    row->Init();
    row->SetRoomInfo(*room);
  }
}

bool MainForm::OnClearInput(ui::EventArgs*) {
  if (search_edit_) search_edit_->SetText(L"");
  if (search_result_list_) {
    search_result_list_->RemoveAll();
    search_result_list_->SetVisible(false);
  }
  // Setting the text raises no change: what an emptied search hides goes here too.
  if (clear_input_) clear_input_->SetVisible(false);
  if (no_search_result_tip_) no_search_result_tip_->SetVisible(false);
  return true;
}
