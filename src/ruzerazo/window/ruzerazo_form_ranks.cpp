// The rank page's two lists: the contribution list ("week_list", what each gave) and the charm
// list ("total_list", what each received), each asked for at most once every 10 s of the
// window's clock and rebuilt from its reply; whether the own user heads either marks his chat.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/window/items/da_shang_item.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_feature_names.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

namespace {

// The entries of a rank reply, or nullopt when it failed (its toast shown).
std::optional<std::vector<DaShangMemberItem>> ReadRankReply(const wchar_t* log_text, bool ok, int code,
                                                            const std::string& reply) {
  QLOG_APP(log_text) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) return std::nullopt;
  return ReadRankEntries(result);
}

}  // namespace

void RuzeRazoForm::RequestRoomRicherRank() {
  if (!richer_rank_throttle_.TryTake(clock_.NowSeconds())) return;
  api::GetRoomRicherRank(room_info_.room_id,
                         ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                           OnRoomRicherRank(ok, code, reply);
                         }));
}

void RuzeRazoForm::RequestRoomCharmRank() {
  if (!charm_rank_throttle_.TryTake(clock_.NowSeconds())) return;
  api::GetRoomCharmRank(room_info_.room_id,
                        ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                          OnRoomCharmRank(ok, code, reply);
                        }));
}

void RuzeRazoForm::OnRoomRicherRank(bool ok, int code, const std::string& reply) {
  auto entries = ReadRankReply(names::kLogRicherRank, ok, code, reply);
  if (!entries) return;
  PostTask(kThreadUI, ToWeakCallback([this, list = std::move(*entries)] { ShowRoomRicherRank(list); }));
}

void RuzeRazoForm::OnRoomCharmRank(bool ok, int code, const std::string& reply) {
  auto entries = ReadRankReply(names::kLogCharmRank, ok, code, reply);
  if (!entries) return;
  PostTask(kThreadUI, ToWeakCallback([this, list = std::move(*entries)] { ShowRoomCharmRank(list); }));
}

void RuzeRazoForm::ShowRoomRicherRank(const std::vector<DaShangMemberItem>& list) {
  // An empty list is headed by nobody: the own user's mark goes too.
  AppContext::GetInstance()->SetRicherTop(HeadsRankList(list, my_token_));
  FillRankList(week_list_, list, da_shang_item_names::kKindContribution);
}

void RuzeRazoForm::ShowRoomCharmRank(const std::vector<DaShangMemberItem>& list) {
  AppContext::GetInstance()->SetCharmTop(HeadsRankList(list, my_token_));
  FillRankList(total_list_, list, da_shang_item_names::kKindCharm);
}

void RuzeRazoForm::FillRankList(ui::ListBox* list_box, const std::vector<DaShangMemberItem>& list, int kind) {
  if (!list_box) return;
  list_box->RemoveAll();
  for (const DaShangMemberItem& entry : list) {
    auto* row = new DaShangItem();
    ui::GlobalManager::FillBox(row, names::kRankListSkin);
    list_box->Add(row);
    row->InitControls();
    row->SetItem(entry, kind);
  }
}
