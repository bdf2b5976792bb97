/*
 * Opens the room window's dialogs and decides what happens when one is open already. OpenWindow
 * asks the window registry by class name; Raise brings a found window forward and ShowNew creates
 * one. Some methods then give the window the caller's data whether it was found or made, some
 * raise a found window unchanged, and others hand over to the form's own ShowForm. The dialogs
 * object keeps no fields of its own, so the registry is what knows the open windows.
 */
#include "ruzerazo/dialogs/room_dialogs_impl.h"

#include "ruzerazo/dialogs/admin_setting_form.h"
#include "ruzerazo/dialogs/black_list_setting_form.h"
#include "ruzerazo/dialogs/buy_radio_seat_form.h"
#include "ruzerazo/dialogs/da_shang_form.h"
#include "ruzerazo/dialogs/dispatch_order_form.h"
#include "ruzerazo/dialogs/edit_ruzerazo.h"
#include "ruzerazo/dialogs/guard_rank_form.h"
#include "ruzerazo/dialogs/stop_dispatch_order_form.h"
#include "ruzerazo/dialogs/score_order_form.h"
#include "ruzerazo/dialogs/host_setting_form.h"
#include "ruzerazo/dialogs/in_black_detail_form.h"
#include "ruzerazo/dialogs/speaker_setting_form.h"
#include "ui/window/windows_manager.h"

namespace {

// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kDialogStyle = 0x00CE0000;

// The class name doubles as the window id, so the lookup knows one window per class. The cast
// gives null both for no window and for one of another type.
template <class T>
T* OpenWindow(const std::wstring& class_name) {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(class_name, class_name));
}

// Creates, centres and shows a new dialog; null when its creation failed (it is gone then).
template <class T>
T* ShowNew(T* window, ui::WindowHandle parent) {
  if (!window->Create(parent, T::kClassName, kDialogStyle, 0, true, {})) return nullptr;
  window->CenterWindow();
  if (ui::IsWindow(window->GetHWND())) window->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return window;
}

// Showing it normally first restores a minimised window, which SetForegroundWindow alone would
// leave minimised.
void Raise(nim_comp::WindowEx* window) {
  if (ui::IsWindow(window->GetHWND())) window->ShowWindowCmd(ui::SW_SHOWNORMAL);
  ui::SetForegroundWindow(window->GetHWND());
}

class ProgramRoomDialogs final : public RoomDialogs {
 public:
  void ShowDispatchOrder(ui::WindowHandle parent, const Json::Value& categories,
                         std::function<void(const DispatchOrderRequest&)> start,
                         std::function<void()> cancel) override {
    // Looks for no open form: each call makes a new one with this call's categories and callbacks.
    ShowNew(new DispatchOrderForm(categories, std::move(start), std::move(cancel)), parent);
  }
  void ShowStopDispatchOrder(ui::WindowHandle parent, std::function<void(const std::string&)> stop) override {
    StopDispatchOrderForm::ShowForm(parent, std::move(stop));
  }
  void ShowGuardRank(ui::WindowHandle parent, const std::string& host_token) override {
    if (auto* form = OpenWindow<GuardRankForm>(GuardRankForm::kClassName)) {
      // A ranking left open for an earlier host would show another host's guards.
      if (form->host_token() == host_token) {
        Raise(form);
        return;
      }
      // Closed before its successor is created, since both go by the same class name in the
      // registry.
      form->Close(1);
    }
    ShowNew(new GuardRankForm(host_token), parent);
  }
  void ShowBuyRadioSeat(ui::WindowHandle parent, const OwnSeatState* seat) override {
    BuyRadioSeatForm::ShowForm(parent, seat);
  }
  void ShowScoreOrder(ui::WindowHandle parent, const std::string& room_id, const std::string& order_id) override {
    ScoreOrderForm::ShowForm(parent, room_id, order_id);
  }
  void ShowEditRoom(ui::WindowHandle parent) override { EditRuzeRazo::ShowForm(parent, nullptr); }

  void ShowSpeakerSetting(ui::WindowHandle parent, const std::vector<RoomMember>& candidates,
                          ui::EventCallback row_click, ui::EventCallback row_menu) override {
    auto* form = OpenWindow<SpeakerSettingForm>(SpeakerSettingForm::kClassName);
    if (form) {
      Raise(form);
    } else {
      form = ShowNew(new SpeakerSettingForm(), parent);
      // After a failed creation there is no window left to fill, so the candidates and callbacks
      // are dropped.
      if (!form) return;
    }
    // Runs for a found window as well as a new one, so the rows and both callbacks are those of
    // the latest call.
    form->SetMemberList(candidates, std::move(row_click), std::move(row_menu));
  }

  void ShowHostSetting(ui::WindowHandle parent, const std::string& host_token,
                       std::function<void(const std::string&)> carry) override {
    HostSettingForm::ShowForm(host_token, parent, std::move(carry));
  }
  void ShowAdminSetting(ui::WindowHandle parent, const std::string& room_id, int64_t chat_room_id) override {
    // A found window is raised as it is; room_id and chat_room_id matter only when a new one is
    // made.
    if (auto* form = OpenWindow<AdminSettingForm>(AdminSettingForm::kClassName)) {
      Raise(form);
      return;
    }
    ShowNew(new AdminSettingForm(room_id, chat_room_id), parent);
  }
  void ShowBlackListSetting(ui::WindowHandle parent, const std::string& room_id, int64_t chat_room_id) override {
    if (auto* form = OpenWindow<BlackListSettingForm>(BlackListSettingForm::kClassName)) {
      Raise(form);
      return;
    }
    ShowNew(new BlackListSettingForm(room_id, chat_room_id), parent);
  }

  void ShowInBlackDetail(ui::WindowHandle parent, const std::string& room_template, const std::string& token,
                         const std::string& nickname,
                         std::function<void(const std::string&, const std::string&)> chosen) override {
    auto* form = OpenWindow<InBlackDetailForm>(InBlackDetailForm::kClassName);
    if (form) {
      Raise(form);
    } else {
      form = ShowNew(new InBlackDetailForm(room_template), parent);
      if (!form) return;
    }
    // Aimed at the member asked about now, saying whom: a window left open for another member
    // must not blacklist him instead.
    form->SetTarget(token, nickname);
    // Replaced along with the target, so that the result for this member goes to the caller who
    // asked about him.
    form->set_result_callback(std::move(chosen));
  }

  void ShowDaShang(ui::WindowHandle parent, int room_template, const std::string& token,
                   const std::vector<RoomMember>& recipients) override {
    if (auto* form = OpenWindow<DaShangForm>(DaShangForm::kClassName)) {
      form->SetRecipients(token, recipients);
      Raise(form);
      return;
    }
    // Not done through ShowNew, which would show the window before its recipients are set. Here
    // they are set after Create and before the first show.
    auto* form = new DaShangForm(room_template);
    if (!form->Create(parent, DaShangForm::kClassName, kDialogStyle, 0, true, {})) return;
    form->SetRecipients(token, recipients);
    form->CenterWindow();
    if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  }
};

}  // namespace

std::shared_ptr<RoomDialogs> MakeRoomDialogs() { return std::make_shared<ProgramRoomDialogs>(); }
