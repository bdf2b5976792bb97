// The message bubbles' rules without a window: the side of a message, the mark of each log
// status, the measured text, the sticker an attachment names (and every way it may name
// something else) and the links a bubble opens.
#include "im/session/bubbles/bubble_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_util.h"
#include "platform/base/string_util.h"
#include "scoped_temp_dir.h"

namespace {

using nim_comp::StickerRef;

// Sender comes first and receiver second; both are plain strings, so swapping them still compiles
// and quietly turns a sent case into a received one. The type is a raw number cast to the enum,
// which lets a row use the numbers a message carries.
nim::IMMessage Message(const std::string& from, const std::string& to, int type, int client_type,
                       const std::string& attach = "") {
  nim::IMMessage msg;
  msg.sender_accid_ = from;
  msg.receiver_accid_ = to;
  msg.type_ = static_cast<nim::NIMMessageType>(type);
  msg.sender_client_type_ = client_type;
  msg.attach_ = attach;
  return msg;
}

// The account check is passed in as a function, so no login is needed and "me" is the only own
// account. The client type matters only for a message to oneself: type 1 to "peer" stays right,
// while type 1 to "me" goes left. For such messages types 0 and 4 stay right, and 1, 2, 16 and 64
// go left.
TEST(BubbleRulesTest, OwnMessagesStandRightButRobotOutputAndOwnMessagesFromPhonesToOneself) {
  const nim_comp::IsSelfAccount is_me = [](const std::string& account) { return account == "me"; };
  struct Case {
    const char* what;
    nim::IMMessage msg;
    // For a robot message (type 11) of one's own the attachment decides. Only an object whose
    // msgOut is true moves it left; false, broken text or an array leaves it right. Another
    // sender's message is left even with msgOut false.
    bool right;
  } cases[] = {
      {"received", Message("peer", "me", 0, 4), false},
      {"sent", Message("me", "peer", 0, 1), true},
      {"sent, custom", Message("me", "peer", 100, 16), true},
      {"to oneself from a PC", Message("me", "me", 0, 4), true},
      {"to oneself from client type 0", Message("me", "me", 0, 0), true},
      {"to oneself from Android", Message("me", "me", 0, 1), false},
      {"to oneself from iOS", Message("me", "me", 0, 2), false},
      {"to oneself from the web", Message("me", "me", 0, 16), false},
      {"to oneself from another PC client", Message("me", "me", 0, 64), false},
      {"robot output", Message("me", "bot", 11, 4, R"({"msgOut":true})"), false},
      {"robot input", Message("me", "bot", 11, 4, R"({"msgOut":false})"), true},
      {"robot, unreadable attachment", Message("me", "bot", 11, 4, "{not json"), true},
      {"robot, attachment no object", Message("me", "bot", 11, 4, "[true]"), true},
      {"robot message of another sender", Message("bot", "me", 11, 4, R"({"msgOut":false})"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(nim_comp::ShowsOnRight(c.msg, is_me), c.right) << c.what;
  // Without a logged-in account nothing is one's own.
  EXPECT_FALSE(nim_comp::ShowsOnRight(Message("me", "peer", 0, 4), {}));
}

// Statuses 5 and 9 share the resend mark, and a number without a mark, -1 included, gives an empty
// name. A caller therefore has to treat the empty name as "draw nothing" and not as a picture to
// look up.
TEST(BubbleRulesTest, EachLogStatusShowsAtMostOneMark) {
  const std::pair<int, std::wstring> cases[] = {
      {3, L"status_send_failed"}, {4, L"status_sending"}, {5, L"status_resend"}, {9, L"status_resend"},
      {7, L"status_receipt"},     {0, L""},               {1, L""},              {2, L""},
      {6, L""},                   {10, L""},              {-1, L""},             {8, L""},
  };
  for (const auto& [status, mark] : cases) EXPECT_EQ(nim_comp::StatusMarkName(status), mark) << status;
}

// Each space becomes one exclamation mark, so the length stays the same: "a  b " turns into
// "a!!b!". Line breaks, tabs and other characters pass through unchanged.
TEST(BubbleRulesTest, TextIsMeasuredWithSpacesAsExclamationMarks) {
  EXPECT_EQ(nim_comp::MeasuredText(L"   "), L"!!!");
  EXPECT_EQ(nim_comp::MeasuredText(L"a  b "), L"a!!b!");
  EXPECT_EQ(nim_comp::MeasuredText(L"你好\r\n\t"), L"你好\r\n\t");
  EXPECT_EQ(nim_comp::MeasuredText(L""), L"");
  // The second number is taken off the first and the result stops at zero: 500 - 200 gives 300,
  // while 150 - 200 would be -50 and gives 0.
  EXPECT_EQ(nim_comp::TextAreaWidth(500, 200), 300);
  EXPECT_EQ(nim_comp::TextAreaWidth(150, 200), 0);
}

// The parser answers with an optional, so "no sticker" differs from a sticker whose names are
// empty.
TEST(BubbleRulesTest, OnlyAnObjectOfTypeThreeWithADataObjectNamesASticker) {
  const auto sticker = nim_comp::ParseStickerAttach(R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})");
  ASSERT_TRUE(sticker);
  EXPECT_EQ(sticker->catalog, "ajmd");
  EXPECT_EQ(sticker->chartlet, "ajmd001");
  // The rows fail at successive conditions: the text must parse, its root must be an object, the
  // type must read as 3, and data must be an object. A type that is itself an object counts as a
  // mismatch and must not throw.
  const char* not_stickers[] = {
      "",
      "not json",
      "[3]",
      "3",
      R"({"type":4,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})",
      R"({"data":{"catalog":"ajmd","chartlet":"ajmd001"}})",
      R"({"type":3})",
      R"({"type":3,"data":"ajmd/ajmd001"})",
      R"({"type":3,"data":["ajmd","ajmd001"]})",
      R"({"type":3,"data":null})",
      R"({"type":{"n":3},"data":{"catalog":"ajmd","chartlet":"ajmd001"}})",
  };
  for (const char* attach : not_stickers) EXPECT_FALSE(nim_comp::ParseStickerAttach(attach)) << attach;
  // Mistyped names are read by the program's JSON rules, never thrown on.
  const auto mistyped = nim_comp::ParseStickerAttach(R"({"type":"3","data":{"catalog":7,"chartlet":{"a":1}}})");
  // The text "3" is read as the number 3 and the number 7 as the text "7", while an object in
  // place of a name reads as empty. The result is still present, so code that uses it must cope
  // with an empty name.
  ASSERT_TRUE(mistyped);
  EXPECT_EQ(mistyped->catalog, "7");
  EXPECT_EQ(mistyped->chartlet, "");
  // This check looks at the type alone. The same text, {"type":3}, is refused by
  // ParseStickerAttach above because it has no data object.
  EXPECT_TRUE(nim_comp::IsStickerAttach(R"({"type":3})"));
  EXPECT_FALSE(nim_comp::IsStickerAttach(R"({"type":4})"));
  EXPECT_FALSE(nim_comp::IsStickerAttach("nope"));
}

// Names are UTF-8 and may hold spaces, inner dots and non-ASCII characters. A leading dot, two
// dots in a row, either slash, quotes and control characters are refused, since a name becomes
// part of a file path.
TEST(BubbleRulesTest, StickerNamesArePlainNamesInTheStickerFolder) {
  const char* plain[] = {"ajmd", "ajmd001", "face", "贴图", "a.b", "a b"};
  for (const char* name : plain) EXPECT_TRUE(nim_comp::IsPlainStickerName(name)) << name;
  // These are std::string and not char pointers because of the entry with a zero byte: given its
  // length of 3 it keeps all of "a\0b", where a C string would end after "a" and pass as a plain
  // name.
  const std::string not_plain[] = {"",   ".",     "..",     "../x", "a/b", "a\\b", "/etc", ".hidden",
                                   "a..b", "x'y", "x\"y", std::string("a\0b", 3), "a\nb", "\x7f"};
  for (const std::string& name : not_plain) EXPECT_FALSE(nim_comp::IsPlainStickerName(name)) << name;
}

TEST(BubbleRulesTest, APicturePathIsGivenOnlyForAnInstalledStickerInsideTheFolder) {
  ScopedTempDir root;
  const std::string stickers = root.path() + "res/stickers/";
  std::filesystem::create_directories(stickers + "set");
  talvo_test::WriteFile(stickers + "set/pic.png", "png");
  // This file and the next really exist, so a refused path that leads to them is refused for its
  // form and not because nothing is there.
  talvo_test::WriteFile(root.path() + "res/secret.png", "png");
  talvo_test::WriteFile(root.path() + "secret.png", "png");
  const std::wstring folder = nbase::UTF8ToWide(stickers);

  // The path is the folder, the catalog, a slash, the chartlet and ".png". The folder has to bring
  // its own trailing slash.
  EXPECT_EQ(nim_comp::StickerPicturePath(folder, {"set", "pic"}), folder + L"set/pic.png");
  // Joined without checks, several of these would reach a real file: {"set", "../../secret"}
  // climbs from res/stickers/set to res/secret.png, and {"", "set/pic"} would find the installed
  // picture itself. By contrast, {"set", "pic.png"} would look for pic.png.png.
  const StickerRef refused[] = {
      {"set", "missing"},               // not installed
      {"other", "pic"},                 // no such set
      {"set", "pic.png"},               // the extension is the folder's, not the message's
      {"..", "secret"},                 // res/secret.png
      {"../..", "secret"},              // secret.png
      {"set", "../../secret"},          // a path in the picture's name
      {"set/..", "../secret"},
      {nbase::WideToUTF8(nbase::UTF8ToWide(root.path())), "secret"},  // an absolute folder
      {"", "set/pic"},
      {"set", ""},
      {".", "set"},
  };
  for (const StickerRef& sticker : refused) {
    EXPECT_EQ(nim_comp::StickerPicturePath(folder, sticker), L"") << sticker.catalog << " " << sticker.chartlet;
  }
  // A folder named like a picture is no picture.
  std::filesystem::create_directories(stickers + "set/dir.png");
  // Both names are plain and set/dir.png exists, so only a check for a regular file can refuse it.
  EXPECT_EQ(nim_comp::StickerPicturePath(folder, {"set", "dir"}), L"");
}

// Only type 100 depends on the attachment here: an object of type 3 is a sticker, any other object
// is unknown, and text that does not parse or is no object gets no bubble. Text messages ignore
// the attachment, so "not json" there is still text.
TEST(BubbleRulesTest, EachMessageGetsItsBubbleATipANoticeAndABrokenCustomOneNone) {
  using nim_comp::BubbleKind;
  struct Case {
    int type;
    const char* attach;
    BubbleKind kind;
  } cases[] = {
      {0, "", BubbleKind::kText},
      {0, "not json", BubbleKind::kText},
      {10, "", BubbleKind::kNotice},
      {100, R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})", BubbleKind::kSticker},
      {100, R"({"type":3})", BubbleKind::kSticker},  // a sticker naming nothing: an empty sticker
      {100, R"({"type":4})", BubbleKind::kUnknown},
      {100, R"({})", BubbleKind::kUnknown},
      {100, "not json", BubbleKind::kNone},
      {100, "[3]", BubbleKind::kNone},
      {100, "", BubbleKind::kNone},
      {5, "", BubbleKind::kUnknown},
      {11, R"({"msgOut":true})", BubbleKind::kUnknown},
      {1, "", BubbleKind::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nim_comp::BubbleKindOf(Message("a", "b", c.type, 4, c.attach)), c.kind) << c.type << " " << c.attach;
  }
}

TEST(BubbleRulesTest, OnlyWebAddressesAreOpened) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"http://example.com/a?b=c", true},
      {L"https://example.com", true},
      {L"HTTPS://EXAMPLE.COM", true},
      {L"http://", false},
      {L"https://", false},
      {L"file:///etc/passwd", false},
      {L"ftp://example.com", false},
      {L"javascript:alert(1)", false},
      {L"mailto:a@b.c", false},
      {L"example.com", false},
      {L"-http://x", false},
      {L"", false},
      {L"http://a\nb", false},
  };
  for (const auto& [address, opened] : cases) {
    // The address is converted for the failure message because a narrow stream does not print wide
    // text readably.
    EXPECT_EQ(nim_comp::IsOpenableLink(address), opened) << nbase::WideToUTF8(address);
  }
}

}  // namespace
