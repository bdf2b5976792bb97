// Gifts per second through the room window's custom-message dispatcher, run by hand:
//
//   build/bin/room_gift_bench
//
// BM_GiftIntoQueue: one 303 with all 27 fields, as the service sends it (from its account),
// through CustomMessageDispatcher::HandleCustomMessage into the RoomMessageQueue (parse, type,
// the gift log line, the DaShangInfo, the push); the queue is emptied every 1,000 gifts inside
// the timing, as a drain would. Baseline, BM_BareJsonParse: the same attachment text parsed
// into a Json::Value and nothing else. Compare items_per_second; the target is at least half.
#include <benchmark/benchmark.h>

#include <json/reader.h>
#include <json/writer.h>

#include <string>

#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/window/custom_message_dispatcher.h"
#include "ruzerazo/window/room_message_queue.h"

namespace {

constexpr int64_t kRoom = 5000000001;

// A window that does nothing: only the queue is under test.
class IdleWindow : public CustomMessageWindow {
 public:
  int64_t CurrentRoomId() const override { return kRoom; }
  std::string LocalToken() const override { return "me"; }
  void ShowToast(const std::wstring&) override {}
  void ShowSpeaker(const std::string&) override {}
  void CloseForViolation(const std::wstring&) override {}
  void AdminChanged(const Json::Value&, bool) override {}
  void PostRemoveFromWaitList(const std::string&) override {}
  void FetchRoomNotice() override {}
  void PostFetchRoomInfo() override {}
  void SetCharmTop(bool) override {}
  void SetRicherTop(bool) override {}
  void SetRoomPassword(const std::string&) override {}
  void CacheMember(const RoomMember&) override {}
  bool IsCachedSuperManager(const std::string&) override { return false; }
  void AddOnlineMember(const RoomMember&) override {}
};

// The 303 the service sends for one rose (service/endpoints/room_gifts.cpp's 27 fields).
std::string GiftAttachment() {
  Json::Value d(Json::objectValue);
  const char* keys[] = {"boss_token", "boss_nickname", "boss_avatar", "money", "user_avatar",
                        "user_nickname", "user_gender", "user_token", "is_redonline", "count",
                        "amount", "gift_id", "round_total_charm", "room_total_income",
                        "total_income", "total_money", "gender", "birthday",
                        "diamond_vip_level_v2", "user_vip_status", "is_admin", "diamond",
                        "gift_img", "gift_name", "animation_url", "charm", "totalCharm"};
  for (const char* key : keys) d[key] = std::string("value of ") + key;
  d["boss_token"] = "3f2a9c1e5b7d4f60a8e1c2d3b4a59687";
  d["boss_avatar"] = "https://img.talvo.example/static/avatar/10007.png";
  d["user_avatar"] = "https://img.talvo.example/static/avatar/10009.png";
  d["boss_nickname"] = "树洞君";
  d["user_nickname"] = "开黑队长";
  d["gift_name"] = "玫瑰";
  d["count"] = "1";
  d["charm"] = "10";
  Json::Value envelope(Json::objectValue);
  envelope["type"] = 303;
  envelope["data"] = d;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, envelope);
}

void BM_GiftIntoQueue(benchmark::State& state) {
  IdleWindow window;
  RoomMessageQueue queue;
  CustomMessageDispatcher dispatcher(window, queue);
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.room_id_ = kRoom;
  msg.msg_type_ = nim_ruzerazo::kMsgTypeCustom;
  msg.msg_attach_ = GiftAttachment();
  msg.from_id_ = kRoomServiceAccount;
  int64_t queued = 0;
  for (auto _ : state) {
    dispatcher.HandleCustomMessage(msg);
    if (++queued % 1000 == 0) queue.DiscardAll();
  }
  if (queue.size() + static_cast<size_t>(queued / 1000 * 1000) != static_cast<size_t>(queued)) {
    state.SkipWithError("not every gift reached the queue");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GiftIntoQueue);

void BM_BareJsonParse(benchmark::State& state) {
  const std::string text = GiftAttachment();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    Json::Value value;
    std::string errors;
    benchmark::DoNotOptimize(reader->parse(text.data(), text.data() + text.size(), &value, &errors));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareJsonParse);

}  // namespace

BENCHMARK_MAIN();
