// The IM gateway's one-to-one messages (frames in platform/nim/protocol/im_talk_protocol.h):
// a message from a logged-in link's account (its "from_id" is that account, whatever the client
// wrote) to an existing account that has not blacklisted the sender is kept, answered with a
// rising server time, and delivered to the receiver's clients (feature 0) and the sender's other
// clients (feature 3); a client message id the sender used before is answered again and not
// delivered again. A message waits for each of the receiver's clients it was pushed to until
// that client confirms it stored it (talk_stored), and is delivered again at its next login
// (talk_offline) meanwhile: a message pushed over a link that dies is not lost. Messages and
// read receipts for an account with no client online wait for its next login. Answers that
// carry messages are paged by count and by size, so that no frame is over the link's limit.
// Runs on the listener's thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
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
  // The client type logged in on a link (0 when none).
  using ClientOf = std::function<int(std::uint64_t link_id)>;
  using Logger = std::function<void(const std::string&)>;

  ImTalk(ServiceContext& context, const std::filesystem::path& db_path, Sender send,
         LinksOf links_of, ClientOf client_of, Logger diagnostics);

  static bool IsTalkFrame(const std::string& type);
  // A frame of a logged-in link; false (with *error) when it is dropped unanswered.
  bool Handle(const Caller& caller, const im_link::Frame& frame, std::string* error);
  // The link is closed: what it was given of its client's unconfirmed messages is forgotten.
  void OnLinkGone(std::uint64_t link_id) { offline_given_.erase(link_id); }

  // ---- Operator ------------------------------------------------------------------------------
  // A message as the account would send it from no client of its own; the IM result code. With
  // `at` (ms since 1970, > 0) it is stamped that time instead of the service's clock (the
  // clock goes on from the later of the two).
  int SendAs(std::int64_t from_uid, const std::string& from_account, const Json::Value& msg,
             std::string* error, std::int64_t at = 0);
  TalkStore& store() { return store_; }

 private:
  // The result code; on 200 *time is the message's server time.
  int Accept(const Caller& caller, const Json::Value& msg, std::int64_t* time, std::string* error,
             std::int64_t at = 0);
  void OnReceipt(const Caller& caller, const im_link::Frame& frame);
  void OnOffline(const Caller& caller, const im_link::Frame& frame);
  void OnStored(const Caller& caller, const im_link::Frame& frame);
  void Answer(const Caller& caller, const im_link::Frame& request, int code,
              const Json::Value& data = {});
  void Notify(std::uint64_t link_id, const char* type, const Json::Value& data);
  Json::Value MessageList(const std::vector<Json::Value>& messages, int feature);
  std::int64_t NextTime();

  ServiceContext& context_;
  TalkStore store_;
  Sender send_;
  LinksOf links_of_;
  ClientOf client_of_;
  Logger diagnostics_;
  // Per link, the server time of the last unconfirmed message its talk_offline answers gave:
  // the next answer goes on from there.
  std::map<std::uint64_t, std::int64_t> offline_given_;
  std::int64_t last_time_ = 0;
};

}  // namespace talvo::service
