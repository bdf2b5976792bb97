// The IM gateway's one-to-one messages (frames in platform/nim/protocol/im_talk_protocol.h):
// a message from a logged-in link's account (its "from_id" is that account, whatever the client
// wrote) to an existing account that has not blacklisted the sender is kept, answered with a
// rising server time, and delivered to the receiver's clients (feature 0) and the sender's other
// clients (feature 3); a client message id the sender used before is answered again and not
// delivered again. Messages and read receipts for an account with no client online wait for its
// next login. Runs on the listener's thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_link_frame.h"
#include "service/im/talk_store.h"
#include "service/service_context.h"

namespace talvo::service {

class ImTalk {
 public:
  struct Caller {
    std::uint64_t link_id = 0;
    std::int64_t uid = 0;
    std::string account;  // the account's IM id (its session token, lower case)
    int client_type = 0;
    std::string mobile;
  };
  // Sends a text on a link.
  using Sender = std::function<void(std::uint64_t link_id, const std::string& text)>;
  // The logged-in links of an account.
  using LinksOf = std::function<std::vector<std::uint64_t>(std::int64_t uid)>;
  using Logger = std::function<void(const std::string&)>;

  ImTalk(ServiceContext& context, const std::filesystem::path& db_path, Sender send,
         LinksOf links_of, Logger diagnostics);

  static bool IsTalkFrame(const std::string& type);
  // A frame of a logged-in link; false (with *error) when it is dropped unanswered.
  bool Handle(const Caller& caller, const im_link::Frame& frame, std::string* error);

  // ---- Operator ------------------------------------------------------------------------------
  // A message as the account would send it from no client of its own; the IM result code.
  int SendAs(std::int64_t from_uid, const std::string& from_account, const Json::Value& msg,
             std::string* error);
  TalkStore& store() { return store_; }

 private:
  // The result code; on 200 *time is the message's server time.
  int Accept(const Caller& caller, const Json::Value& msg, std::int64_t* time, std::string* error);
  void OnReceipt(const Caller& caller, const im_link::Frame& frame);
  void Answer(const Caller& caller, const im_link::Frame& request, int code,
              const Json::Value& data = {});
  void Notify(std::uint64_t link_id, const char* type, const Json::Value& data);
  Json::Value MessageList(const std::vector<Json::Value>& messages, int feature);
  std::int64_t NextTime();

  ServiceContext& context_;
  TalkStore store_;
  Sender send_;
  LinksOf links_of_;
  Logger diagnostics_;
  std::int64_t last_time_ = 0;
};

}  // namespace talvo::service
