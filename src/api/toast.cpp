/*
 * Carries a toast's text to the UI thread, where the presenter is looked up when the task runs,
 * not when it is posted.
 */
#include "api/toast.h"

#include <mutex>

#include "api/api_constants.h"
#include "app/log/log.h"
#include "app/threads.h"

namespace {

std::mutex presenter_mutex;
ToastPresenter& Presenter() {
  static ToastPresenter presenter;
  return presenter;
}

void ShowToastOnUiThread(const std::wstring& text) {
  // Copied under the lock and called outside it, so a presenter that itself calls
  // SetToastPresenter does not deadlock.
  ToastPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(presenter_mutex);
    presenter = Presenter();
  }
  if (presenter) {
    presenter(text, api_protocol::kToastDurationMs);
  } else {
    QLOG_APP(L"toast: {0}") << text;
  }
}

}  // namespace

void SetToastPresenter(ToastPresenter presenter) {
  std::lock_guard<std::mutex> lock(presenter_mutex);
  Presenter() = std::move(presenter);
}

void PostToast(const std::wstring& text) {
  if (text.empty()) return;
  PostTask(kThreadUI, [text] { ShowToastOnUiThread(text); });
}
