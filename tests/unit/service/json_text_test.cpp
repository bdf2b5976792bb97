// Replies written straight as JSON text read back as the trees they stand for: the room list's
// rooms, texts that need escaping, and the envelopes around a payload written as text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/endpoints/record_json.h"
#include "service/envelope.h"
#include "service/json_params.h"
#include "service/json_text.h"

namespace talvo::service {
namespace {

// A room whose values are easy to write wrongly: the title holds quotes, a backslash, a line
// break, a tab and two other control characters, which JSON requires to be escaped, next to
// multi-byte text. The chat_room_id is above 4294967295, so it does not fit in 32 bits.
RoomRecord TrickyRoom() {
  RoomRecord room;
  room.room_id = "100001";
  room.room_no = "8001";
  room.chat_room_id = 5000000001;
  room.title = "小鹿的\"派单\"厅 \\ back\nline\ttab\x01\x1f end";
  room.tag = "";
  room.password = "8888";
  room.status = 1;
  room.people_limit = 500;
  room.online_count = 37;
  room.is_top = true;
  room.host_is_manager = false;
  room.templet = 4;
  room.owner_token = "owner";
  room.owner_nickname = "★星星";
  room.host_token = "host";
  room.admin_tokens = {"a1", "a\"2"};
  return room;
}

TEST(JsonTextTest, AWrittenRoomReadsBackAsTheRoomsTree) {
  // Covers the other branches: an empty list, an empty password and a false flag.
  RoomRecord no_admins = TrickyRoom();
  no_admins.admin_tokens.clear();
  no_admins.password.clear();
  no_admins.is_top = false;
  for (const RoomRecord& room : {TrickyRoom(), no_admins, RoomRecord{}}) {
    for (const RoomView view : {RoomView{false, false}, RoomView{true, false}, RoomView{true, true}}) {
      JsonText text;
      WriteRoomJson(text, room, view);
      const std::string written = text.Take();
      const auto parsed = ParseJson(written);
      ASSERT_TRUE(parsed) << written;
      // Trees are compared, not texts, so the two writers may differ in spacing or in how they
      // escape a character.
      EXPECT_EQ(*parsed, RoomJson(room, view)) << written;
    }
  }
}

TEST(JsonTextTest, NestedValuesAreSeparatedOnce) {
  JsonText text;
  text.BeginObject().Key("list").BeginArray();
  text.BeginObject().Key("a").Int(-1).Key("b").Bool(true).EndObject();
  text.BeginArray().EndArray();
  // Raw puts in finished JSON as it is, yet it counts as one value and gets its comma like the
  // string before it.
  text.String("x").Raw("{\"r\":null}");
  text.EndArray().Key("tip").String("").EndObject();
  EXPECT_EQ(text.Take(), R"({"list":[{"a":-1,"b":true},[],"x",{"r":null}],"tip":""})");
  // Take also resets the separators, so the next value starts without a comma.
  EXPECT_EQ(text.BeginArray().EndArray().Take(), "[]") << "empty again after Take";
}

TEST(JsonTextTest, AnEnvelopeAroundATextPayloadEqualsTheTreeOne) {
  const std::string payload = R"({"list":[{"room_id":"1"}],"tip":""})";
  for (EnvelopeKind kind : {EnvelopeKind::kMain, EnvelopeKind::kRoom}) {
    // The text payload must go in as JSON; quoted as a string it would parse to a different tree
    // than the one below.
    const auto from_text = ParseJson(WriteEnvelope(kind, Reply::OkText(payload)));
    const auto from_tree = ParseJson(WriteEnvelope(kind, Reply::Ok(*ParseJson(payload))));
    ASSERT_TRUE(from_text && from_tree);
    EXPECT_EQ(*from_text, *from_tree);
  }
  // A failure carries no payload, whatever was written.
  Reply failed = Reply::Fail("4002", "no");
  // Set by hand after Fail, to show that the failure alone decides and the text is dropped.
  failed.payload_text = "[1]";
  EXPECT_EQ(*ParseJson(WriteEnvelope(EnvelopeKind::kMain, failed)),
            *ParseJson(WriteEnvelope(EnvelopeKind::kMain, Reply::Fail("4002", "no"))));
}

}  // namespace
}  // namespace talvo::service
