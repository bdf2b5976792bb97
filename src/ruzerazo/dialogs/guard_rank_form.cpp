/*
 * Fills a window with a host's guard ranking. InitWindow finds the list control and sends the
 * request; the reply is checked and turned into models on the thread it arrives on, and the
 * finished vector is then posted to the UI thread, where FillRank builds the rows. The reply
 * thread therefore touches no controls.
 */
#include "ruzerazo/dialogs/guard_rank_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/order_dialog_names.h"
#include "ruzerazo/window/items/guard_rank_item.h"

namespace rank_names = order_dialog_names;

std::wstring GuardRankForm::GetWindowClassName() const { return rank_names::kGuardRankClass; }
std::wstring GuardRankForm::GetWindowId() const { return rank_names::kGuardRankClass; }
std::wstring GuardRankForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring GuardRankForm::GetSkinFile() { return rank_names::kGuardRankSkin; }

void GuardRankForm::InitWindow() {
  guard_rank_list_ = dynamic_cast<ui::ListBox*>(FindControl(rank_names::kGuardRankList));
  RequestRank();
}

void GuardRankForm::RequestRank() {
  api::GetRadioGuardRank(host_token_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                           QLOG_APP(rank_names::kLogGuardRank) << ok << code << MaskSecretsInReply(reply);
                           Json::Value result;
                           std::string mcode, msg;
                           if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                           // Both containers are accepted because JsonElements walks either one; a
                           // plain value or null ends here and the list stays empty.
                           if (!result.isArray() && !result.isObject()) return;
                           std::vector<GuardRankModel> ranking;
                           for (const Json::Value& entry : JsonElements(result)) {
                             // Entries that are not objects are dropped before ranks are given:
                             // object, null, object yields ranks 1 and 2, with no gap.
                             if (entry.isObject()) ranking.emplace_back(entry);
                           }
                           PostTask(kThreadUI, ToWeakCallback([this, ranking] { FillRank(ranking); }));
                         }));
}

// Appends without clearing and counts from 1 on each call, so it is meant to run once per window.
void GuardRankForm::FillRank(const std::vector<GuardRankModel>& ranking) {
  if (!guard_rank_list_) return;
  int rank = 0;
  for (const GuardRankModel& entry : ranking) {
    ++rank;
    auto* row = new GuardRankItem();
    ui::GlobalManager::FillBox(row, GuardRankItem::kSkin);
    guard_rank_list_->Add(row);
    // The row has its skin and its place in the list before InitControl runs, and receives its
    // data last.
    row->InitControl();
    row->SetGuardRank(entry, rank);
  }
}
