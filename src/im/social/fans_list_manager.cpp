/*
 * Asks for the fans page by page and passes each page to the attached FansList. RequestPage
 * numbers every request; OnGetFansPage parses the reply on the transport's thread, then posts the
 * rows to the UI thread, where the number is checked and page_ and waiting_ change. Because page_
 * moves only on success, LoadNextPage repeats a page that failed.
 */
#include "im/social/fans_list_manager.h"

#include <utility>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "im/social/social_constants.h"

FansListManager* FansListManager::GetInstance() {
  static FansListManager instance;
  return &instance;
}

void FansListManager::AttachListBox(ui::ListBox* list_box) {
  fans_list_.reset();
  if (!list_box) return;
  fans_list_ = std::make_unique<FansList>(list_box);
  fans_list_->SetLoadMoreCallback(ToWeakCallback([this] { LoadNextPage(); }));
}

void FansListManager::RefreshFansList() {
  // With page_ at -1 a failed refresh is retried as page 0, since LoadNextPage asks for -1 + 1.
  page_ = -1;
  if (fans_list_) fans_list_->Clear();
  RequestPage(0);
}

void FansListManager::LoadNextPage() {
  if (!waiting_) RequestPage(page_ + 1);
}

void FansListManager::RequestPage(int page) {
  const int request = ++request_;
  waiting_ = true;
  api::GetFansList(std::to_string(page),
                   ToWeakCallback([this, request, page](bool ok, int response_code, const std::string& reply) {
                     OnGetFansPage(request, page, ok, response_code, reply);
                   }));
}

void FansListManager::OnGetFansPage(int request, int page, bool ok, int response_code,
                                    const std::string& reply) {
  QLOG_APP(social::kLogFansReply) << ok << response_code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  const bool parsed = ParseReply(ok, reply, result, true, code, msg);
  // The rows are read while the capture is built, still on this thread; only finished rows cross
  // to the UI thread.
  PostTask(kThreadUI, ToWeakCallback([this, request, page, parsed, rows = ReadFansList(result)] {
    // This test comes before waiting_ is cleared: a late reply must not end the wait of the newer
    // request.
    if (request != request_) return;
    waiting_ = false;
    if (!parsed) {
      if (fans_list_) fans_list_->ShowLoadMoreAgain();
      return;
    }
    page_ = page;
    if (!fans_list_) return;
    if (page == 0) {
      fans_list_->SetFansList(rows);
    } else {
      fans_list_->AppendFansList(rows);
    }
  }));
}
