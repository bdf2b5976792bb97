// The collect button: the user marks the room as a favourite, or takes the mark away. The
// mark changes only when the request succeeds, to what that request asked; clicks while it is
// under way are ignored.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

void RuzeRazoForm::RequestCollectRoom() {
  bool collect = false;
  if (!collect_.Begin(collect)) return;
  auto on_reply = ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    QLOG_APP(names::kLogCollect) << ok << code << MaskSecretsInReply(reply);
    Json::Value result;
    std::string reply_code;
    std::string msg;
    const bool succeeded = ParseReply(ok, reply, result, true, reply_code, msg);
    PostTask(kThreadUI, ToWeakCallback([this, succeeded] { OnCollectDone(succeeded); }));
  });
  if (collect) {
    api::CollectRoom(room_info_.room_id, on_reply);
  } else {
    api::UnCollectRoom(room_info_.room_id, on_reply);
  }
}

void RuzeRazoForm::OnCollectDone(bool succeeded) {
  collect_.Finish(succeeded);
  if (!succeeded) return;
  room_info_.is_collect = collect_.is_collect();
  if (btn_collect_) btn_collect_->SetText(collect_.collected() ? names::kCollected : names::kNotCollected);
}
