// Showing a toast from any thread.
#pragma once

#include <functional>
#include <string>

// What shows a toast of `text` for `duration_ms` on the UI thread. The application sets it
// at start-up (to the toast window); until then toasts are only logged.
using ToastPresenter = std::function<void(const std::wstring& text, int duration_ms)>;
void SetToastPresenter(ToastPresenter presenter);

// Nothing for an empty text; otherwise posts the toast (2000 ms) to the UI thread. The post
// is bound to no owner: it shows even when the window that caused it is gone.
void PostToast(const std::wstring& text);
