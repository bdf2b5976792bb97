// MainForm: the lobby, the main window the login opens (its log calls it "RuzeRazoListForm").
// It shows the user's header, one tab per room template the service lists with the tab's
// rooms, a keyword filter over the loaded rooms and a search by room number on the service,
// the messages page that hosts the recent sessions, follows and fans, and the tray icon with
// its menu (offered in the header where the desktop has no notification area). A double click
// on a room asks the service to enter it.
//
// Reply handlers run on the HTTP transport's thread: they log and parse there and post their UI
// work to the UI thread, bound weakly to the window. Everything else runs on the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "login/records/account_info.h"
#include "login/records/room_info.h"
#include "login/records/room_summary.h"
#include "login/records/room_tab.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tab_box.h"
#include "ui/http/http_resource_type.h"
#include "ui/tray/tray_icon.h"
#include "ruzerazo/session/current_room_box.h"
#include "ui/window/window_ex.h"

class ImageView;
class RuzeRazoListItem;

class MainForm : public nim_comp::WindowEx, public TrayIconDelegate, public CurrentRoomBox {
 public:
  static constexpr wchar_t kClassName[] = L"MainForm";

  MainForm();
  ~MainForm() override;

  // ui::WindowImplBase and nim_comp::WindowEx
  std::wstring GetWindowClassName() const override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;
  void InitWindow() override;
  ui::Control* CreateControl(const std::wstring& pstrClass) override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void OnEsc(bool& handled) override;
  std::wstring GetWindowId() const override;
  // The text slot the program's windows share; the lobby has none.
  virtual std::wstring GetWindowText() const { return L""; }
  // More rows for the follow list when it is scrolled to its end.
  virtual bool OnScrollChange(ui::EventArgs* args);

  // TrayIconDelegate
  void LeftClick() override { OnTrayLeftClick(); }
  void LeftDoubleClick() override { OnTrayLeftClick(); }
  void RightClick() override { OnTrayRightClick(); }

  // CurrentRoomBox: the room session shows the room the user is in, and hides it when the room
  // window has closed.
  void ShowCurrentRoom(const std::wstring& room_title) override;
  void HideCurrentRoom() override;

  // The enter callback of every room row (bound weakly to the window).
  void OnRoomItemClicked(const std::string& room_id);

  // ---- Reply handlers: called on the HTTP transport's thread (public for the lobby's tests,
  // which hand them replies the service would not send).
  void OnGetRuzeRazoTabReply(bool ok, int code, const std::string& reply);
  void OnGetRuzeRazoListReply(ui::ListBox* list_box, bool ok, int code, const std::string& reply);
  void OnSearchReply(bool ok, int code, const std::string& reply);
  void OnEnterRuzeRazoReply(bool ok, int code, const std::string& reply);
  void OnGetMySelfRoomStatus(bool ok, int code, const std::string& reply);
  // The result of marking all private messages read (UI thread).
  void OnReadAllResult(int res_code, const nim::SessionData& change, int total_unread);
  void OnUnreadCountChanged(int total_unread);

 private:
  // ---- Start and events (main_form.cpp)
  void FindControls();
  bool OnClicked(ui::EventArgs* args);
  bool OnSelected(ui::EventArgs* args);
  bool OnUnselected(ui::EventArgs* args);
  bool OnRootMouseMove(ui::EventArgs* args);

  // ---- Tabs, lists and search (main_form_rooms.cpp)
  void RequestRoomTabs();
  void BuildRoomTabs(const std::vector<RoomTab>& tabs);
  void SelectRoomTab(const std::wstring& tab_name);
  void LoadRoomList(ui::ListBox* list_box, const std::string& type, const std::string& templet);
  void AddRoomList(RuzeRazoList list, ui::ListBox* list_box);
  void SearchRoom();
  void ShowSearchResult(const std::vector<RoomSummary>& rooms, ui::ListBox* list_box);
  void FilterRooms(ui::ListBox* list_box, const std::string& keyword);
  bool OnSearchReturn(ui::EventArgs* args);
  bool OnSearchTextChanged(ui::EventArgs* args);
  bool OnClearInput(ui::EventArgs* args);
  void OnSearchReplyOnUi(bool ok, const std::string& reply);
  void ShowLoading(bool show);
  // A new room row, filled from its skin, entering through this window, initialised.
  RuzeRazoListItem* NewRoomRow();

  // ---- Header, pages, unread count, social lists (main_form_header.cpp)
  void ShowUserInfo();
  void OnHttpDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path);
  void InitMessageLists();
  void MarkAllRead();
  std::string HeaderDownloadId() const;

  // ---- Tray, menu, window buttons and the end (main_form_tray.cpp)
  void InitTrayIcon();
  void OnTrayLeftClick();
  void OnTrayRightClick();
  void ShowTrayMenu(const ui::UiPoint& point);
  bool OnTrayMenuClicked(ui::EventArgs* args);
  void OnCloseButton();
  // Where the desktop has no notification area the header offers the tray's menu and the
  // window is never hidden.
  void UpdateTrayFallback();

  // ---- Entering a room, the own room and the current-room box (main_form_enter.cpp)
  void EnterRoom(const std::string& room_id);
  void CheckRoomPassword(const RoomInfo& room, bool is_owner);
  void ShowPasswordForm(const RoomInfo& room);
  void OpenRuzeRazoForm(const RoomInfo& room);
  void OnCreateRoomClicked();
  void CheckMyRoomStatus();
  void OnOwnRoomStatus(bool ok, const std::string& reply);
  void OnCurrentRoomClicked();
  void OnExitRoomClicked();

  ImageView* header_image_ = nullptr;
  ui::Label* user_name_ = nullptr;
  ui::Label* wek_no_ = nullptr;
  ui::Control* vip_image_ = nullptr;
  ui::ListBox* all_room_ = nullptr;
  ui::RichEdit* search_edit_ = nullptr;
  ui::Control* search_icon_ = nullptr;
  ui::Control* clear_input_ = nullptr;
  ui::Label* no_search_result_tip_ = nullptr;
  ui::ListBox* search_result_list_ = nullptr;
  ui::Control* loading_pic_ = nullptr;
  ui::TabBox* main_tab_ = nullptr;
  ui::Control* box_unread_ = nullptr;
  ui::Label* label_unread_ = nullptr;
  ui::TabBox* list_tab_ = nullptr;
  ui::Box* title_tag_ = nullptr;
  ui::Control* currentroom_box_ = nullptr;
  ui::Label* current_room_ = nullptr;
  ui::Control* exit_room_ = nullptr;
  ui::TabBox* msg_list_tab_ = nullptr;
  ui::Control* btn_menu_ = nullptr;

  AccountInfo account_info_;
  std::vector<nbase::StdClosure> unregister_;
  bool in_room_ = false;
  bool tabs_built_ = false;
  // The room tab the user chose last: a late list reply of another tab fills its list but does
  // not switch the page away from this one.
  std::wstring selected_tab_;
};
