// A recording sink for the Zego SDK's callbacks, and the set-up every Zego test shares: the SDK
// on a scripted room, a tone as the input, no output, no sound server.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/zego/zego_liveroom.h"
#include "platform/zego/zego_sdk.h"
#include "scoped_env.h"
#include "scripted_voice_room.h"
#include "wait_until.h"

namespace zego_test {

using namespace ZEGO;

// Records what the Zego SDK reports during a test and prepares the SDK's surroundings for it. The
// fixture registers one sink for four callback interfaces; the room, publish and play callbacks
// become lines of text stored with the thread they ran on, and tests wait for or count those
// lines. A mutex guards the event list, while the counters and the fence flag are atomics because
// callback threads and the test thread share them. A test calls Init, then LoginOk; TearDown shuts
// the SDK down before it takes the callbacks away.
inline constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
inline unsigned char kSign[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

struct Event {
  std::string text;
  std::thread::id thread;
};

class RecordingSink : public LIVEROOM::IRoomCallback,
                      public LIVEROOM::ILivePublisherCallback,
                      public LIVEROOM::ILivePlayerCallback,
                      public AV::IZegoDeviceStateCallback {
 public:
  void OnInitSDK(int error) override { Add("init " + std::to_string(error)); }
  void OnLoginRoom(int code, const char* room, const LIVEROOM::ZegoStreamInfo* streams, unsigned int count) override {
    std::string text = "login " + std::to_string(code) + " " + room;
    for (unsigned int i = 0; i < count; ++i) text += std::string(" ") + streams[i].szStreamId + "/" + streams[i].szUserId;
    Add(text);
  }
  void OnStreamUpdated(LIVEROOM::ZegoStreamUpdateType type, LIVEROOM::ZegoStreamInfo* streams, unsigned int count,
                       const char* /*room*/) override {
    std::string text = "streams " + std::to_string(type);
    for (unsigned int i = 0; i < count; ++i) text += std::string(" ") + streams[i].szStreamId;
    Add(text);
  }
  void OnTempBroken(int code, const char*) override { Add("broken " + std::to_string(code)); }
  void OnReconnect(int code, const char*) override { Add("reconnect " + std::to_string(code)); }
  void OnDisconnect(int code, const char*) override { Add("disconnect " + std::to_string(code)); }
  void OnPublishStateUpdate(int state, const char* stream) override {
    Add("publish " + std::to_string(state) + " " + stream);
  }
  void OnPlayStateUpdate(int state, const char* stream) override { Add("play " + std::to_string(state) + " " + stream); }
  // On entry length holds the room in the buffer, which is kept in aux_capacity. Without aux_fill
  // the length goes back as 0, so the callback supplies no audio. These calls are only counted and
  // do not enter the event list.
  void OnAuxCallback(unsigned char* data, int* length, int* rate, int* channels) override {
    aux_calls++;
    aux_capacity = *length;
    aux_thread = std::this_thread::get_id();
    if (after_fence) violations++;
    if (aux_fill) {
      aux_fill(data, length, rate, channels);
    } else {
      *length = 0;
    }
  }

  // on_event runs while mutex_ is held, so a hook that calls events(), Has() or Clear() on this
  // sink would lock the same mutex twice. An event that comes after the fence is counted as a
  // violation and still stored.
  void Add(std::string text) {
    if (after_fence) violations++;
    std::lock_guard lock(mutex_);
    events_.push_back({std::move(text), std::this_thread::get_id()});
    if (on_event) on_event(events_.back().text);
  }
  // Returns a copy, so callers walk the list without holding the lock while new events arrive.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Event& e : events()) out.push_back(e.text);
    return out;
  }
  bool Has(const std::string& text) {
    for (const Event& e : events()) {
      if (e.text == text) return true;
    }
    return false;
  }
  // An event recorded before the call satisfies the wait at once. To wait for a second event with
  // the same text, call Clear first or compare Count.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return talvo_test::WaitUntil([&] { return Has(text); }, timeout);
  }
  int Count(const std::string& text) {
    int n = 0;
    for (const Event& e : events()) n += e.text == text;
    return n;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // A test sets this at the point after which no callback may arrive; each later one raises
  // violations.
  std::atomic<bool> after_fence{false};
  std::atomic<int> violations{0};
  std::atomic<int> aux_calls{0};
  std::atomic<int> aux_capacity{0};
  std::atomic<std::thread::id> aux_thread{};
  // Read on the callback thread without a lock, so it has to be set before callbacks can start.
  std::function<void(unsigned char*, int*, int*, int*)> aux_fill;
  std::function<void(const std::string&)> on_event;  // runs on the callback thread

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

// The SDK on a scripted room for one test; UnInitSDK at the end.
class ZegoSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = std::make_shared<talvo_test::RoomProbe>();
    zego_sdk::SetRoomFactory(talvo_test::ScriptedRoomFactory(probe_));
    LIVEROOM::SetRoomCallback(&sink_);
    LIVEROOM::SetLivePublisherCallback(&sink_);
    LIVEROOM::SetLivePlayerCallback(&sink_);
    LIVEROOM::SetDeviceStateCallback(&sink_);
    LIVEROOM::SetUser(kToken, "tester");
  }
  void TearDown() override {
    // The SDK goes down while the sink is still registered, so its last callbacks have somewhere
    // to go. The pointers are cleared afterwards because sink_ dies with the fixture.
    LIVEROOM::UnInitSDK();
    zego_sdk::SetRoomFactory(nullptr);
    LIVEROOM::SetRoomCallback(nullptr);
    LIVEROOM::SetLivePublisherCallback(nullptr);
    LIVEROOM::SetLivePlayerCallback(nullptr);
    LIVEROOM::SetDeviceStateCallback(nullptr);
  }
  // Starts the SDK with `faults` as its debug fault hooks.
  void Init(const char* faults = nullptr) {
    // Lives until Init returns, which covers both InitSDK and the wait for its answer.
    ScopedEnv fault_env("TALVO_VOICE_FAULTS", faults);
    ASSERT_TRUE(LIVEROOM::InitSDK(12345, kSign, 32));
    ASSERT_TRUE(sink_.WaitFor("init 0"));
  }
  // Logs into room "r1" with the scripted answer.
  void LoginOk(std::vector<std::string> streams = {}) {
    talvo_test::RoomScript script = probe_->script();
    script.login_streams = std::move(streams);
    probe_->set_script(script);
    ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
    std::string expected = "login 0 r1";
    // Each stream is expected as its id, a slash and the id's first 32 characters. For StreamOf(1)
    // that prefix is exactly kToken.
    for (const std::string& id : script.login_streams) expected += " " + id + "/" + id.substr(0, 32);
    ASSERT_TRUE(sink_.WaitFor(expected)) << ::testing::PrintToString(sink_.texts());
  }
  void SetScript(void (*change)(talvo_test::RoomScript&)) {
    talvo_test::RoomScript script = probe_->script();
    change(script);
    probe_->set_script(script);
  }

  // These members are built with the fixture, before SetUp runs, so the variables are in place
  // before the SDK is first called.
  ScopedEnv input_{"TALVO_VOICE_INPUT", "tone:1000"};
  ScopedEnv output_{"TALVO_VOICE_OUTPUT", "null"};
  ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server"};
  ScopedEnv service_{"TALVO_SERVICE_ADDR", nullptr};
  std::shared_ptr<talvo_test::RoomProbe> probe_;
  RecordingSink sink_;
};

inline std::string StreamOf(int n) { return std::string(kToken) + std::to_string(13000000000000000LL + n); }

}  // namespace zego_test
