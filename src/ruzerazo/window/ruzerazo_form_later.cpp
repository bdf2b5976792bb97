// Room features still to come (emoji panel, rank lists, blind-date rounds, dispatch orders,
// guard seats, audition records): each entry exists under its name and says in the log that
// it did nothing.
#include "app/log/log.h"
#include "app/threads.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/image_view/image_view.h"

namespace names = room_form_names;

namespace {

void LogLater(const wchar_t* what) { QLOG_APP(names::kLogLater) << what; }

}  // namespace

void RuzeRazoForm::OnResourceDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path) {
  // The owner's avatar of the header; any thread.
  if (type != HttpResourceType(2) || id.empty()) return;
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             if (id == room_info_.room_id && btn_owner_head_) btn_owner_head_->SetImagePath(path);
           }));
}

void RuzeRazoForm::ShowEmojiForm() { LogLater(L"ShowEmojiForm"); }
void RuzeRazoForm::RequestRoomRicherRank() { LogLater(L"RequestRoomRicherRank"); }
void RuzeRazoForm::RequestRoomCharmRank() { LogLater(L"RequestRoomCharmRank"); }
void RuzeRazoForm::RequestResetRoundCharm() { LogLater(L"RequestResetRoundCharm"); }
void RuzeRazoForm::RequestStopDispatchOrder(const std::string&) { LogLater(L"RequestStopDispatchOrder"); }
void RuzeRazoForm::RequestDispatchOrderCategory() { LogLater(L"RequestDispatchOrderCategory"); }
void RuzeRazoForm::ContinueDispatchOrder() { LogLater(L"ContinueDispatchOrder"); }
void RuzeRazoForm::ShowGuardRank() { LogLater(L"ShowGuardRank"); }
void RuzeRazoForm::RequestMyRadioGuardInfo(int) { LogLater(L"RequestMyRadioGuardInfo"); }
void RuzeRazoForm::ShowBuyRadioSeatForm() { LogLater(L"ShowBuyRadioSeatForm"); }
void RuzeRazoForm::RequestSaveAuditionRecord(const std::string&, int) { LogLater(L"RequestSaveAuditionRecord"); }
