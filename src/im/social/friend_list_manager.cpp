/*
 * Fetches the follow list and files it into the attached FollowList. RefreshFollowList empties the
 * list and sends a numbered request; OnGetFollowList parses the reply on the transport's thread
 * and posts the rows. The number and the list are checked only on the UI thread, where both are
 * changed.
 */
#include "im/social/friend_list_manager.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "im/social/social_constants.h"

FriendListManager* FriendListManager::GetInstance() {
  static FriendListManager instance;
  return &instance;
}

void FriendListManager::AttachListBox(ui::TreeView* tree) {
  // The old list goes before the new one is built; batches it had posted are bound weakly to it
  // and go with it.
  follow_list_.reset();
  if (tree) follow_list_ = std::make_unique<FollowList>(tree);
}

void FriendListManager::RefreshFollowList() {
  if (follow_list_) follow_list_->Clear();
  const int request = ++request_;
  api::GetFollowList(ToWeakCallback([this, request](bool ok, int response_code, const std::string& reply) {
    OnGetFollowList(request, ok, response_code, reply);
  }));
}

void FriendListManager::OnGetFollowList(int request, bool ok, int response_code,
                                        const std::string& reply) {
  QLOG_APP(social::kLogFollowReply) << ok << response_code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  // A failed reply posts nothing, so the list stays empty, as the refresh left it, until the next
  // refresh.
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  PostTask(kThreadUI, ToWeakCallback([this, request, rows = ReadFollowList(result)] {
    if (request != request_ || !follow_list_) return;
    // The captured rows are const inside this lambda, so the list gets a copy and files that.
    follow_list_->SetFollowList(rows);
  }));
}
