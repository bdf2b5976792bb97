// A session::ISessionBox that records what the session manager and the SDK's handlers hand it.
#pragma once

#include <string>
#include <vector>

#include "im/session/session_box_interface.h"

namespace talvo_test {

// The callbacks write to plain public fields without a lock, so a test must read them only when no
// callback can run at the same time.
class RecordingSessionBox : public session::ISessionBox {
 public:
  struct Ack {
    std::string client_msg_id;
    int code = 0;
    int64_t time = 0;
  };

  explicit RecordingSessionBox(std::string id) : id_(std::move(id)) {}

  std::string GetSessionId() const override { return id_; }
  void OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t time) override {
    acks.push_back({client_msg_id, code, time});
  }
  void OnMsgStatusChanged() override { ++status_changes; }
  void ShowMsgs(const std::vector<nim::IMMessage>& msgs, int code) override {
    pages.push_back(msgs);
    page_codes.push_back(code);
  }
  void AddNewMsg(const nim::IMMessage& msg, bool new_window) override {
    added.push_back(msg);
    new_windows.push_back(new_window);
  }

  std::vector<Ack> acks;
  int status_changes = 0;
  // pages[i] and page_codes[i] come from the same ShowMsgs call; an empty page is recorded too, so
  // two calls always leave two entries in each.
  std::vector<std::vector<nim::IMMessage>> pages;
  std::vector<int> page_codes;
  // Grows in step with new_windows, one entry in each per AddNewMsg.
  std::vector<nim::IMMessage> added;
  std::vector<bool> new_windows;

 private:
  std::string id_;
};

}  // namespace talvo_test
