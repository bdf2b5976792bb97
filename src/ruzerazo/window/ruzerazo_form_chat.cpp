// The chat input: the input box's text goes to the room as a text message, one per second of a
// monotonic clock (the wall clock may jump). The own message shows when the IM service hands it
// back (the send result), like everybody else's. The box is read as rich text: line breaks as
// "\r\n", faces as their tags.
#include <cwctype>

#include "im/richtext/rich_edit_reading.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/toast/toast.h"

namespace names = room_form_names;

namespace {

// The last text sent from any room window: two windows opened one after the other share the
// limit. UI thread only.
ChatSendLimit g_chat_send_limit;

bool IsBlank(wchar_t c) { return std::iswspace(c) || std::iswcntrl(c); }

std::wstring TrimBlanks(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void RuzeRazoForm::SendText() {
  if (!input_edit_) return;
  const std::wstring text = TrimBlanks(nim_comp::GetRichText(input_edit_));
  if (text.empty()) return;
  if (!g_chat_send_limit.TryTake(clock_.NowSeconds())) {
    // The text stays in the box for a later try.
    ShowTooFastToast();
    return;
  }
  input_edit_->SetText(L"");
  input_edit_->SetFocus();
  SendRoomTextMessage(nbase::WideToUTF8(text));
}

void RuzeRazoForm::ShowTooFastToast() {
  nim_comp::Toast::ShowToast(names::kTooFastToast, names::kTooFastToastMs, GetHWND());
}

bool RuzeRazoForm::OnInputReturn(ui::EventArgs*) {
  SendText();
  return false;
}
