// The room window's dialogs as the program opens them: the speaker picker shows one row per
// candidate and is reused, the blacklist reason window confirms only a chosen reason, for the
// member it was last raised for, naming him, the admin window lists admins and present members
// and refuses a fifth admin or a change the chat room did not make, and the gift panel offers
// the available gifts and the seated users and refuses what it cannot send.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "api/toast.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/base/json_reader.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "ruzerazo/dialogs/admin_setting_form.h"
#include "ruzerazo/dialogs/black_list_setting_form.h"
#include "ruzerazo/dialogs/da_shang_form.h"
#include "ruzerazo/dialogs/edit_dashang_count_form.h"
#include "ruzerazo/dialogs/host_setting_form.h"
#include "ruzerazo/dialogs/in_black_detail_form.h"
#include "ruzerazo/dialogs/search_host_form.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/dialogs/speaker_setting_form.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/option.h"
#include "ruzerazo/session/request_helper.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "ui/msgbox/msgbox.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_dialogs_test {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

// Looks a window up with its class name as both class and id. The result is null once the window
// is gone or if it is of another type, so the tests use it to fetch a form, to compare it with an
// earlier pointer and to wait for it to close.
template <class T>
T* Open() {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(T::kClassName, T::kClassName));
}

// Fills in just the token and a nickname made from it; a test that needs status, hide_carry or
// other fields sets them itself. The dialogs name their rows by the token, which is how the tests
// find a row again.
RoomMember Candidate(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  return m;
}

// Runs the dialogs against a service address that gives no answer. The tests therefore feed lists
// and replies straight into the forms through their Show methods, and use real clicks where a
// failed request is the expected outcome.
class RoomDialogsTest : public ::testing::Test {
 protected:
  // The windows belong to a process-wide manager, so one left open would be found by the next
  // test's Open and taken for its own. All eight kinds are closed here, whichever of them the test
  // opened.
  void TearDown() override {
    if (auto* f = Open<SpeakerSettingForm>()) f->Close(1);
    if (auto* f = Open<InBlackDetailForm>()) f->Close(1);
    if (auto* f = Open<BlackListSettingForm>()) f->Close(1);
    if (auto* f = Open<AdminSettingForm>()) f->Close(1);
    if (auto* f = Open<DaShangForm>()) f->Close(1);
    if (auto* f = Open<EditDashangCountForm>()) f->Close(1);
    if (auto* f = Open<SearchHostForm>()) f->Close(1);
    if (auto* f = Open<HostSettingForm>()) f->Close(1);
    // Several boxes may be open at once. Each pass takes the newest, and the loop ends when none
    // is found, so it depends on DestroyWindow taking the box out of that search at once.
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    // A closed form may stay registered until messages have been handled, so the loop is run until
    // all eight lookups come back null.
    EXPECT_TRUE(RunUntil([] {
      return !Open<SpeakerSettingForm>() && !Open<InBlackDetailForm>() && !Open<BlackListSettingForm>() &&
             !Open<AdminSettingForm>() && !Open<DaShangForm>() && !Open<EditDashangCountForm>() &&
             !Open<SearchHostForm>() && !Open<HostSettingForm>();
    }));
    // A test's presenter appends to that test's own local vector, so it must not stay installed
    // for the next test.
    SetToastPresenter(nullptr);
  }
  // Declared before dialogs_, so the environment is set up before the dialogs are made and is
  // destroyed after them.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  std::shared_ptr<RoomDialogs> dialogs_ = MakeRoomDialogs();
};

TEST_F(RoomDialogsTest, TheSpeakerPickerShowsTheCandidatesAndIsReusedForTheNextList) {
  dialogs_->ShowSpeakerSetting(0, {Candidate("a"), Candidate("b")}, nullptr, nullptr);
  SpeakerSettingForm* form = Open<SpeakerSettingForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->row_count(), 2u);
  // The second list replaces the first instead of being added to it: two rows become one, in the
  // same window object.
  dialogs_->ShowSpeakerSetting(0, {Candidate("c")}, nullptr, nullptr);
  EXPECT_EQ(Open<SpeakerSettingForm>(), form);
  EXPECT_EQ(form->row_count(), 1u);
  auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"guard_list"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemAt(0)->GetName(), L"c");
}

TEST_F(RoomDialogsTest, ABlacklistReasonIsConfirmedOnlyOnceChosenAndForTheMemberLastAskedAbout) {
  // One vector for each callback, so the test can tell which of the two calls a confirmation was
  // delivered to.
  std::vector<std::pair<std::string, std::string>> first, second;
  dialogs_->ShowInBlackDetail(0, "3", "tok-b", "小B",
                              [&](const std::string& t, const std::string& r) { first.emplace_back(t, r); });
  InBlackDetailForm* form = Open<InBlackDetailForm>();
  ASSERT_NE(form, nullptr);
  // The reasons are handed over directly, as no service is there to supply them. Three go in and
  // two rows come out.
  form->ShowReasons({"广告", "", "骚扰"});
  auto* reasons = dynamic_cast<ui::ListBox*>(form->FindControl(L"in_black_reason_list"));
  ASSERT_NE(reasons, nullptr);
  ASSERT_EQ(reasons->GetCount(), 2u);  // an empty reason is nothing to choose
  auto* confirm = dynamic_cast<ui::Button*>(form->FindControl(L"btn_confirm"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->IsEnabled());
  // The click is sent to the button although it is disabled; with no reason chosen, nothing may
  // reach the callback.
  confirm->SendEvent(ui::kEventClick);
  EXPECT_TRUE(first.empty());

  // Raised again for another member: it is aimed at him and says so.
  dialogs_->ShowInBlackDetail(0, "3", "tok-c", "小C",
                              [&](const std::string& t, const std::string& r) { second.emplace_back(t, r); });
  EXPECT_EQ(Open<InBlackDetailForm>(), form);
  auto* target = dynamic_cast<ui::Label*>(form->FindControl(L"in_black_target"));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetText(), L"拉黑：小C");
  // Row 1 is 骚扰: the empty reason took no row, so rows and input positions differ from there on.
  // The rows shown before the window was raised again are still in place, and choosing one is what
  // enables the button.
  reasons->GetItemAt(1)->SendEvent(ui::kEventClick);
  EXPECT_TRUE(confirm->IsEnabled());
  confirm->SendEvent(ui::kEventClick);
  // The second call replaced the callback as well as the member, so the first caller hears
  // nothing, and the second gets token and reason exactly once.
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], std::make_pair(std::string("tok-c"), std::string("骚扰")));
  // A confirmation also closes the window, which is waited for because it may take a few messages.
  EXPECT_TRUE(RunUntil([] { return Open<InBlackDetailForm>() == nullptr; }));
}

TEST_F(RoomDialogsTest, TheBlacklistWindowListsItsMembersAndKeepsARowTheServiceDidNotRelease) {
  dialogs_->ShowBlackListSetting(0, "100001", 5000000001);
  BlackListSettingForm* form = Open<BlackListSettingForm>();
  ASSERT_NE(form, nullptr);
  form->ShowMembers({Candidate("x"), Candidate("y")});
  EXPECT_EQ(form->ShownTokens(), (std::vector<std::string>{"x", "y"}));
  auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"member_list"));
  ASSERT_NE(list, nullptr);
  auto* row = dynamic_cast<MemberItem*>(list->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  // Rows share one button name, "admin", across several dialogs. Its text tells what it does in
  // each: 解除 here, 设置 or 解除 in the admin window, 设置 in the host search.
  auto* release = dynamic_cast<ui::Button*>(row->FindSubControl(L"admin"));
  ASSERT_NE(release, nullptr);
  EXPECT_TRUE(release->IsOwnVisible());
  EXPECT_EQ(release->GetText(), L"解除");
  // No service answers: the row stays.
  release->SendEvent(ui::kEventClick);
  // Runs what the click has queued before the rows are counted, so that a row removed by a posted
  // task would be noticed.
  shell_ui_test::Flush();
  EXPECT_EQ(form->ShownTokens().size(), 2u);
  // Asked again, the open window is raised rather than a second made.
  dialogs_->ShowBlackListSetting(0, "100001", 5000000001);
  EXPECT_EQ(Open<BlackListSettingForm>(), form);
}

// Builds a chat room member record. `online` is 1 for a present member and 0 for one who is away.
// No room id is set, and the admin window accepts such a record as belonging to its own room.
nim_ruzerazo::RuzeRazoMemberInfo Present(const std::string& token, int type, int online) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = token;
  info.nick_ = "nick-" + token;
  info.type_ = type;
  info.online_state_ = online;
  return info;
}

// Reads the newest message box. It gives an empty string when there is no box or no content
// control, so a comparison with the expected text then fails as an ordinary check instead of
// crashing the run.
std::wstring BoxText() {
  auto* box = FindNewestWindow<MsgBox>();
  auto* content = box ? dynamic_cast<ui::RichEdit*>(box->FindControl(L"content")) : nullptr;
  return content ? content->GetText() : L"";
}

TEST_F(RoomDialogsTest, TheAdminWindowListsAdminsAndPresentMembersAndRefusesAFifthAdminOrAFailedChange) {
  std::vector<std::wstring> toasts;
  SetToastPresenter([&](const std::wstring& text, int) { toasts.push_back(text); });
  // The count lives in the application context and may hold a value from earlier. Starting from 0
  // makes sure that the 2 checked below was written by ShowAdmins.
  AppContext::GetInstance()->SetAdminCount(0);
  dialogs_->ShowAdminSetting(0, "100001", 5000000001);
  AdminSettingForm* form = Open<AdminSettingForm>();
  ASSERT_NE(form, nullptr);
  // a1 comes twice and is listed and counted once: three records, two admins.
  form->ShowAdmins({Candidate("a1"), Candidate("a2"), Candidate("a1")});
  EXPECT_EQ(form->AdminTokens(), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(AppContext::GetInstance()->GetAdminCount(), 2) << "counted where the room window reads it";
  // The owner and the away are not listed; a present admin's row offers to dismiss him.
  const int fixed = nim_ruzerazo::kMemberNormal;
  // Pages add up and a repeated member is not listed twice. The first page leaves b and a1, in the
  // order received; the second brings b again and changes nothing, so a1 also shows that a new
  // page does not clear the old one.
  form->ShowOnlineMembers(200, {Present("owner", nim_ruzerazo::kMemberCreator, 1), Present("away", fixed, 0),
                                Present("b", nim_ruzerazo::kMemberTemporary, 1), Present("a1", fixed, 1)});
  form->ShowOnlineMembers(200, {Present("b", nim_ruzerazo::kMemberTemporary, 1)});
  EXPECT_EQ(form->OnlineTokens(), (std::vector<std::string>{"b", "a1"}));
  // Finds the button of one member's row by list name and token, or null if the list or the row is
  // missing. It searches anew on each call, so a row rebuilt in between does not leave a stale
  // pointer behind.
  auto button = [&](const wchar_t* list, const wchar_t* token) {
    auto* box = dynamic_cast<ui::ListBox*>(form->FindControl(list));
    ui::Control* row = box ? box->FindSubControl(token) : nullptr;
    return row ? dynamic_cast<ui::Button*>(dynamic_cast<ui::Box*>(row)->FindSubControl(L"admin")) : nullptr;
  };
  ASSERT_NE(button(L"online_list", L"b"), nullptr);
  // In the list of present members the text depends on whether the member is an admin already: b
  // is not and can be appointed, a1 is and can be dismissed.
  EXPECT_EQ(button(L"online_list", L"b")->GetText(), L"设置");
  EXPECT_EQ(button(L"online_list", L"a1")->GetText(), L"解除");
  EXPECT_EQ(button(L"admin_list", L"a2")->GetText(), L"解除");

  // Dismissing: the chat room cannot be asked here (no link), so nothing changes and he is told.
  button(L"online_list", L"a1")->SendEvent(ui::kEventClick);
  // The failure arrives some time after the click, hence the long wait. The condition asks for
  // exactly one toast of this text, and the checks after it need the answer to have been handled.
  ASSERT_TRUE(RunUntil([&] { return std::count(toasts.begin(), toasts.end(), L"解除管理员失败") == 1; },
                       std::chrono::seconds(10)));
  EXPECT_TRUE(button(L"online_list", L"a1")->IsEnabled()) << "the button is given back";
  EXPECT_EQ(form->AdminTokens(), (std::vector<std::string>{"a1", "a2"}));

  // Four admins: a fifth is refused before anything is asked.
  form->ShowAdmins({Candidate("a3"), Candidate("a4")});
  button(L"online_list", L"b")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"管理员设置超过上限");
  EXPECT_TRUE(button(L"online_list", L"b")->IsEnabled()) << "nothing was asked: the button is given back";
  // The box has to go before the next step, or the wait there would be satisfied by this one and
  // read its text.
  FindNewestWindow<MsgBox>()->DestroyWindow();

  // A chat room asked too often says so.
  form->ShowOnlineMembers(416, {});
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"操作太过频繁，请稍后重试");
  EXPECT_EQ(form->OnlineTokens().size(), 2u);
}

// Member records as the chat room may send them: only a record that says its member is online,
// in this room, under an account, makes a row; a page longer than asked for is read whole.
TEST_F(RoomDialogsTest, TheAdminWindowListsNoRowForARecordNotSayingItsMemberIsHereInThisRoom) {
  dialogs_->ShowAdminSetting(0, "100001", 5000000001);
  AdminSettingForm* form = Open<AdminSettingForm>();
  ASSERT_NE(form, nullptr);
  // Two of the eight records make a row. A missing type is accepted, but the online state must be
  // the number 1: absent, the string "1" and 2 are all turned down. A missing or empty account is
  // turned down too, and a room id, where given, must be the 5000000001 the window was opened for.
  const char* records[] = {
      R"({"account_id":"no-type","online_state":1})",
      R"({"account_id":"no-state","type":0})",
      R"({"account_id":"junk-state","type":0,"online_state":"1"})",
      R"({"account_id":"state-2","type":0,"online_state":2})",
      R"({"account_id":"other-room","room_id":5000000002,"type":0,"online_state":1})",
      R"({"account_id":"","type":0,"online_state":1})",
      R"({"type":0,"online_state":1})",
      R"({"account_id":"this-room","room_id":5000000001,"type":0,"online_state":1})",
  };
  std::vector<nim_ruzerazo::RuzeRazoMemberInfo> page;
  for (const char* json : records) {
    nim_ruzerazo::RuzeRazoMemberInfo info;
    // Parsed from JSON instead of being built with Present, so missing and mistyped fields reach
    // the form as the parser leaves them.
    info.ParseFromJsonValue(nbase::ReadJson(json).value());
    page.push_back(info);
  }
  // With these 150 the page holds 158 records. The two good ones above and all 150 here give the
  // 152 rows expected, the last being m149.
  for (int i = 0; i < 150; ++i) page.push_back(Present("m" + std::to_string(i), nim_ruzerazo::kMemberTemporary, 1));
  form->ShowOnlineMembers(200, page);
  const std::vector<std::string> shown = form->OnlineTokens();
  // Stops the test on a wrong size, since the lines below index into the vector.
  ASSERT_EQ(shown.size(), 152u);
  EXPECT_EQ(shown[0], "no-type");
  EXPECT_EQ(shown[1], "this-room");
  EXPECT_EQ(shown.back(), "m149");
}

// Needs no window, as ReadBlackReasons works on a parsed value alone. The value must be an array;
// each element counts only if it is an object whose "reason" is a non-empty string. In the second
// case eight of nine elements fail that and 辱骂 is left. An object at the top gives nothing, even
// with a reason inside.
TEST(BlackReasonsTest, OnlyTheReasonTextsOfTheResultsObjectsAreOffered) {
  struct Case {
    const char* result;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {R"([{"id":1,"reason":"广告"},{"id":2,"reason":"骚扰"}])", {"广告", "骚扰"}},
      {R"([{"id":1},{"reason":""},{"reason":null},{"reason":7},{"reason":["x"]},"广告",3,null,{"reason":"辱骂"}])",
       {"辱骂"}},
      {R"({"reason":"广告"})", {}},
      {R"({"a":{"reason":"广告"}})", {}},
      {R"("广告")", {}},
      {R"(null)", {}},
      {R"([])", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBlackReasons(nbase::ReadJson(c.result).value()), c.reasons) << c.result;
}

// A host row's controls as shown: "shangmai", "checking", "kick_out".
struct HostRowLook {
  bool carry = false;
  bool checking = false;
  bool remove = false;
  // Compares all three flags, so an expected look also states which controls must be hidden.
  bool operator==(const HostRowLook&) const = default;
};
// Finds the row by its token and reads the visibility of its three controls. A missing list or row
// gives all false, the same as a row showing none of them, so a test that expects all false has to
// check by other means that the row exists.
HostRowLook LookOf(ui::Box* list, const std::string& token) {
  auto* row = list ? dynamic_cast<ui::Box*>(list->FindSubControl(nbase::UTF8ToWide(token))) : nullptr;
  if (!row) return {};
  auto shown = [&](const wchar_t* name) {
    ui::Control* c = row->FindSubControl(name);
    return c && c->IsOwnVisible();
  };
  // Filled by position: the order must stay that of the fields, carry, checking, remove.
  return {shown(L"shangmai"), shown(L"checking"), shown(L"kick_out")};
}

// The room's owner is `owner`, the local user `me`; restored afterwards.
struct ScopedRoomRoles {
  // These initializers run before the constructor's body, so both members hold the state from
  // before the roles were changed. The destructor puts it back, also when a failed ASSERT leaves
  // the test early.
  AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  RoomInfo room = RuzeRazoManager::GetInstance()->GetRoomInfo();
  // Keeps the rest of the current account and changes its token alone, while the room is a fresh
  // one with just an id and an owner. Passing the same token twice makes the local user the owner.
  ScopedRoomRoles(const std::string& me, const std::string& owner) {
    AccountInfo mine = account;
    mine.token = me;
    AppContext::GetInstance()->SetAccountInfo(mine);
    RoomInfo r;
    r.room_id = "100001";
    r.user_model.user_token = owner;
    RuzeRazoManager::GetInstance()->SetRoomInfo(r);
  }
  ~ScopedRoomRoles() {
    AppContext::GetInstance()->SetAccountInfo(account);
    RuzeRazoManager::GetInstance()->SetRoomInfo(room);
  }
};

TEST_F(RoomDialogsTest, TheHostWindowMarksItsRowsByPresenceAndApplicationAndLetsOnlyTheOwnerAddOrRemove) {
  RoomMember here = Candidate("host-here");
  here.avatar = "a";
  here.gender = "1";
  here.birthday = "1990-01-01";
  // The manager outlives the test, so this entry is removed again at the end.
  RuzeRazoManager::GetInstance()->CacheMember(here);
  struct Case {
    const char* what;
    bool owner;
    RoomMember member;
    bool just_added;
    HostRowLook look;
  };
  RoomMember away = Candidate("host-away");
  away.hide_carry = true;
  RoomMember pending = Candidate("host-pending");
  pending.status = "1";
  pending.hide_carry = true;
  RoomMember seated = here;
  seated.hide_carry = true;
  // The flags follow three rules. "shangmai" shows where hide_carry is false, unless the host was
  // added just now. "checking" shows for status "1" or a host just added. "kick_out" shows in the
  // owner's window. For example, `here` gives {true, false, true} to the owner, {false, true,
  // true} when just added, and {true, false, false} to someone else.
  const Case cases[] = {
      {"in the room", true, here, false, {true, false, true}},
      {"on the host seat", true, seated, false, {false, false, true}},
      {"away", true, away, false, {false, false, true}},
      {"applied for", true, pending, false, {false, true, true}},
      {"added now", true, here, true, {false, true, true}},
      {"not the owner's window", false, here, false, {true, false, false}},
  };
  for (const Case& c : cases) {
    // The roles are in place before the window opens, because the add button is checked right
    // after opening, and they last until the end of this pass.
    ScopedRoomRoles roles("me", c.owner ? "me" : "owner");
    dialogs_->ShowHostSetting(0, "", nullptr);
    HostSettingForm* form = Open<HostSettingForm>();
    ASSERT_NE(form, nullptr) << c.what;
    EXPECT_EQ(form->FindControl(L"add_host")->IsOwnVisible(), c.owner) << c.what;
    form->AddHostItem(c.member, c.just_added);
    auto* list = dynamic_cast<ui::Box*>(form->FindControl(L"host_list"));
    EXPECT_EQ(LookOf(list, c.member.token), c.look) << c.what;
    // Asked again, a new window replaces this one.
    dialogs_->ShowHostSetting(0, "", nullptr);
    // Unlike the speaker picker, this dialog is not reused. The wait is for a window that exists
    // and is a different object from `form`, which must not be touched after this.
    EXPECT_TRUE(RunUntil([&] { return Open<HostSettingForm>() && Open<HostSettingForm>() != form; })) << c.what;
    Open<HostSettingForm>()->Close(1);
    // Each case has to start with no host window open, so the closing is awaited before the next
    // pass.
    ASSERT_TRUE(RunUntil([] { return !Open<HostSettingForm>(); }));
  }
  RuzeRazoManager::GetInstance()->RemoveCachedMember(here.token);
}

TEST_F(RoomDialogsTest, TheHostSearchListsUnderItsHeaderSaysWhenNothingIsFoundAndReplacesAnEarlierResult) {
  ScopedRoomRoles roles("me", "me");
  // Made directly instead of through the dialogs. The test does not delete it; TearDown closes it
  // like the other forms.
  auto* form = new SearchHostForm();
  ASSERT_TRUE(form->Create(0, SearchHostForm::kClassName, 0x00CE0000, 0, true, {}));
  auto* tip = dynamic_cast<ui::Label*>(form->FindControl(L"no_search_result_tip"));
  auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"search_result_list"));
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(list, nullptr);
  Json::Value users(Json::arrayValue);
  for (const char* token : {"u1", "u2"}) {
    Json::Value u(Json::objectValue);
    u["token"] = token;
    u["nickname"] = std::string("nick-") + token;
    // The comparison goes through std::string so that the characters are compared and not two
    // pointers. u2 gets status "1", an application still waiting, and u1 gets "0".
    u["status"] = token == std::string("u2") ? "1" : "0";
    users.append(u);
  }
  users.append(Json::Value("not an object"));
  form->ShowResult(users);
  EXPECT_FALSE(tip->IsOwnVisible());
  ASSERT_EQ(list->GetCount(), 3u) << "the header and two users; no row for a junk element";
  auto* header = list->GetItemAt(0);
  // The height is scaled by the current DPI, so the check holds on a display with any scaling.
  EXPECT_EQ(header->GetFixedHeight(), ui::DpiManager::GetInstance()->ScaleInt(50));
  auto* header_text = dynamic_cast<ui::Label*>(dynamic_cast<ui::Box*>(header)->GetItemAt(0));
  ASSERT_NE(header_text, nullptr);
  EXPECT_EQ(header_text->GetText(), L"搜索列表");
  // The header occupies item 0 of the list but is not among the shown tokens. This also proves
  // that u1 has a row, which the all-false look checked next could not.
  EXPECT_EQ(form->ShownTokens(), (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(LookOf(list, "u1"), (HostRowLook{false, false, false}));
  EXPECT_EQ(LookOf(list, "u2"), (HostRowLook{false, true, false})) << "an application waiting";
  auto* add = dynamic_cast<ui::Button*>(dynamic_cast<ui::Box*>(list->FindSubControl(L"u1"))->FindSubControl(L"admin"));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->IsOwnVisible());
  EXPECT_EQ(add->GetText(), L"设置");

  // Nothing found, in any of the shapes a reply may take: the tip, no rows.
  for (const Json::Value& none : {Json::Value(), Json::Value(Json::arrayValue), Json::Value("x"), Json::Value(7)}) {
    // Fills the list first, so that each empty reply has rows to clear; on a list already empty
    // the count of 0 would prove nothing. The header goes as well.
    form->ShowResult(users);
    form->ShowResult(none);
    EXPECT_TRUE(tip->IsOwnVisible()) << none.toStyledString();
    EXPECT_EQ(tip->GetText(), L"没有搜索结果");
    EXPECT_EQ(list->GetCount(), 0u) << none.toStyledString();
  }
  // A later result replaces it and hides the tip.
  Json::Value one(Json::arrayValue);
  one.append(users[0]);
  form->ShowResult(one);
  EXPECT_FALSE(tip->IsOwnVisible());
  EXPECT_EQ(form->ShownTokens(), std::vector<std::string>{"u1"});
  auto* edit = dynamic_cast<ui::RichEdit*>(form->FindControl(L"hostid_edit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetLimitText(), 30) << "30 characters at most";
}

TEST_F(RoomDialogsTest, ARefusedServerKickIsToastedAndLoggedAsAnErrorAnAcceptedOneIsNot) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "kick.log";
  // Only error lines reach the file.
  struct ErrorsOnly {
    std::wstring file = LogFile::GetInstance()->GetLogFile();
    int level = LogFile::GetInstance()->GetLogLevel();
    explicit ErrorsOnly(const std::string& to) { LogFile::GetInstance()->Configure(nbase::UTF8ToWide(to), kLogError); }
    ~ErrorsOnly() { LogFile::GetInstance()->Configure(file, level); }
  } errors_only(path);
  std::vector<std::wstring> toasts;
  SetToastPresenter([&](const std::wstring& text, int) { toasts.push_back(text); });
  // A reply is judged in steps. A failed request is a connection error whatever its text. A body
  // that is not JSON, or is JSON but not an object such as [1], is a parse error. With code 8001
  // the reply's own msg is toasted, and code 8000 is success and says nothing.
  struct Case {
    bool ok;
    std::string reply;
    std::wstring toast;  // empty: none
  } cases[] = {
      {false, "", L"服务器连接失败"},
      {true, "<html>502</html>", L"数据解析错误"},
      {true, "[1]", L"数据解析错误"},
      {true, R"({"code":"8001","msg":"该用户不在房间"})", L"该用户不在房间"},
      {true, R"({"code":"8000","msg":"","result":null})", L""},
  };
  int errors = 0;
  for (const Case& c : cases) {
    toasts.clear();
    // The reply handler is called directly, with status 200 for a request that went through and 0
    // for one that did not.
    RequestHelper::GetInstance()->OnSeverKickOut(c.ok, c.ok ? 200 : 0, c.reply);
    if (c.toast.empty()) {
      // There is no event to wait for when nothing should happen, so pending work is run once
      // before the toasts are found empty.
      shell_ui_test::Flush();
      EXPECT_TRUE(toasts.empty()) << c.reply;
    } else {
      // The whole vector is compared, so a second toast or another text would fail as well. Each
      // case that toasts also adds one to the number of error lines expected, which ends at 4.
      EXPECT_TRUE(RunUntil([&] { return toasts == std::vector<std::wstring>{c.toast}; })) << c.reply;
      ++errors;
    }
  }
  std::ifstream log(path);
  int lines = 0;
  // Adds 1 for each line that contains the text and 0 for any other, so unrelated error lines do
  // not disturb the count.
  for (std::string line; std::getline(log, line);) lines += line.find("SeverKickOut failed") != std::string::npos;
  EXPECT_EQ(lines, errors) << "each failure at the error level, a success not";
}

// Price and availability are strings. An `available` of "0" keeps the gift out of the panel, while
// the default "1" lets it in.
GiftInfo Gift(const std::string& id, const std::string& price, const std::string& available = "1") {
  GiftInfo gift;
  gift.id = id;
  gift.giftTitle = "礼物" + id;
  gift.giftPrice = price;
  gift.isAvailable = available;
  return gift;
}

TEST_F(RoomDialogsTest, TheGiftPanelOffersTheAvailableGiftsAndTheSeatedAndRefusesWhatItCannotSend) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "gift.log");
  std::vector<std::wstring> toasts;
  SetToastPresenter([&](const std::wstring& text, int) { toasts.push_back(text); });
  // The account and the catalogue as they were, back for the next tests.
  struct Restore {
    AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
    std::vector<GiftInfo> gifts = AppContext::GetInstance()->GetGiftList();
    std::vector<GiftInfo> free = AppContext::GetInstance()->GetFreeGiftList();
    ~Restore() {
      AppContext::GetInstance()->SetAccountInfo(account);
      AppContext::GetInstance()->SetGiftList(gifts);
      AppContext::GetInstance()->SetFreeGiftList(free);
    }
  } restore;
  AccountInfo me;
  me.token = "me";
  me.balance = "5000";
  AppContext::GetInstance()->SetAccountInfo(me);
  AppContext::GetInstance()->SetFreeGiftList({Gift("f1", "0")});
  // p2 is the unavailable one and gets no tile. p1 has a fraction in its price so that the shown
  // price can be checked: 66.5 appears as 66.
  AppContext::GetInstance()->SetGiftList({Gift("p1", "66.5"), Gift("p2", "10", "0"), Gift("p3", "1314")});
  RoomInfo room;
  room.room_id = "100003";
  room.templet = 2;
  RuzeRazoManager::GetInstance()->SetRoomInfo(room);

  dialogs_->ShowDaShang(0, 2, "b", {Candidate("b"), Candidate("me")});
  DaShangForm* form = Open<DaShangForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GiftTileIds(), (std::vector<std::string>{"f1", "p1", "p3"})) << "free first, none unavailable";
  // With two people seated the list begins with an extra entry "1". With a single one, as in the
  // next call, there is no such entry. The local user is listed like the others.
  EXPECT_EQ(form->RecipientTokens(), (std::vector<std::string>{"1", "b", "me"}));
  EXPECT_EQ(form->ChosenRecipient(), "b");
  EXPECT_EQ(form->BalanceText(), L"钻石余额: 5000");
  auto* tiles = dynamic_cast<ui::Box*>(form->FindControl(L"tlb_gift"));
  ASSERT_NE(tiles, nullptr);
  // Gives the price as the user sees it; a hidden label and a missing one both read as "<hidden>".
  // Tile numbers follow GiftTileIds: 0 is f1, 1 is p1, 2 is p3.
  auto tile_price = [&](size_t i) {
    auto* tile = dynamic_cast<ui::Box*>(tiles->GetItemAt(i));
    auto* price = tile ? dynamic_cast<ui::Label*>(tile->FindSubControl(L"gift_price")) : nullptr;
    return price && price->IsOwnVisible() ? price->GetText() : L"<hidden>";
  };
  EXPECT_EQ(tile_price(0), L"<hidden>") << "a free gift without a countdown";
  EXPECT_EQ(tile_price(1), L"66");

  // Shown again for another: the list is rebuilt from the seats, nobody twice; an unseated
  // choice falls back to the first.
  dialogs_->ShowDaShang(0, 2, "gone", {Candidate("c")});
  EXPECT_EQ(Open<DaShangForm>(), form);
  EXPECT_EQ(form->RecipientTokens(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(form->ChosenRecipient(), "c");

  // The preselected paid gift, ten of them, to C: sent on the blind date's charm path.
  auto* counts = dynamic_cast<ui::Combo*>(form->FindControl(L"guest_number"));
  ASSERT_NE(counts, nullptr);
  // Entry 1 of the counts is ten pieces, which has to arrive in the request as the amount "10".
  counts->SelectItem(1, true);
  EXPECT_EQ(dynamic_cast<ui::Label*>(form->FindControl(L"current_count"))->GetText(), L"10个");
  form->FindControl(L"btn_dashang")->SendEvent(ui::kEventClick);
  // This line is logged when the answer is in, here a failure as there is no service. The free
  // gift logs "RewardFree ret", which does not contain this text, so the two kinds are not mixed
  // up.
  ASSERT_TRUE(RunUntil([&] { return log.Count("Reward ret = 0") == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(log.Count("/v1/chat/reward/charm"), 1);
  EXPECT_EQ(log.Count(R"("amount":"10")"), 1);
  EXPECT_EQ(log.Count(R"("gift_id":"p1")"), 1);
  EXPECT_TRUE(RunUntil([&] { return !toasts.empty(); })) << "the failure is told";
  EXPECT_EQ(form->BalanceText(), L"钻石余额: 5000") << "a failed gift changes no balance";

  // The free gift still counting (no countdown here): refused with the five minutes' box.
  auto* free_tag = dynamic_cast<ui::OptionBox*>(dynamic_cast<ui::Box*>(tiles->GetItemAt(0))->FindSubControl(L"tag_ctrl"));
  ASSERT_NE(free_tag, nullptr);
  auto name_colour = [&](size_t i) {
    auto* tile = dynamic_cast<ui::Box*>(tiles->GetItemAt(i));
    auto* name = tile ? dynamic_cast<ui::Label*>(tile->FindSubControl(L"gift_name")) : nullptr;
    return name ? name->GetStateTextColor(ui::kControlStateNormal) : L"<none>";
  };
  EXPECT_EQ(name_colour(1), L"white") << "the chosen tile's name on its colour";
  free_tag->Selected(true, true);
  EXPECT_EQ(name_colour(0), L"white");
  EXPECT_EQ(name_colour(1), L"darkcolor") << "a tile no longer chosen is readable again";
  form->FindControl(L"btn_dashang")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"每满5分钟就可以发送免费礼物，还在倒计时中！");
  FindNewestWindow<MsgBox>()->DestroyWindow();
  // The refusal comes before any request is made, so the log shows no call for the free gift.
  EXPECT_EQ(log.Count("api::RewardFree"), 0);

  // Nobody seated: nobody to tip.
  dialogs_->ShowDaShang(0, 2, "", {});
  form->FindControl(L"btn_dashang")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"请选择打赏嘉宾");
  // The colon limits the count to calls for paid gifts. The one found is the gift sent to C
  // earlier, so the click with nobody seated sent nothing.
  EXPECT_EQ(log.Count("api::Reward:"), 1);
}

// The free gift's countdown on a clock the test moves: the send is refused until the wait is
// over to the millisecond, then it goes to the chosen user.
TEST_F(RoomDialogsTest, AFreeGiftIsRefusedDuringItsCountdownAndSentOnceItIsOver) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "gift.log");
  SetToastPresenter([](const std::wstring&, int) {});
  // The manager's clock reads this variable by reference, so assigning to it moves the time.
  // `restore` is declared later and thus destroyed first, which puts the real clock back while
  // `now` still exists.
  auto now = std::chrono::steady_clock::now();
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  struct Restore {
    std::vector<GiftInfo> gifts = AppContext::GetInstance()->GetGiftList();
    std::vector<GiftInfo> free = AppContext::GetInstance()->GetFreeGiftList();
    ~Restore() {
      RuzeRazoManager::GetInstance()->SetFreeGifts({});
      RuzeRazoManager::GetInstance()->SetFreeGiftClock([] { return std::chrono::steady_clock::now(); });
      AppContext::GetInstance()->SetGiftList(gifts);
      AppContext::GetInstance()->SetFreeGiftList(free);
    }
  } restore;
  // The clock goes in before the gifts are listed, so that the countdown starts at the test's own
  // `now`.
  manager->SetFreeGiftClock([&] { return now; });
  manager->SetFreeGifts({Gift("f1", "0")});
  AppContext::GetInstance()->SetGiftList({Gift("p1", "10")});
  RoomInfo room;
  room.room_id = "100007";
  room.templet = 3;
  manager->SetRoomInfo(room);

  dialogs_->ShowDaShang(0, 3, "b", {Candidate("b")});
  DaShangForm* form = Open<DaShangForm>();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GiftTileIds(), (std::vector<std::string>{"f1", "p1"}));
  auto* tiles = dynamic_cast<ui::Box*>(form->FindControl(L"tlb_gift"));
  auto* free_tag = dynamic_cast<ui::OptionBox*>(dynamic_cast<ui::Box*>(tiles->GetItemAt(0))->FindSubControl(L"tag_ctrl"));
  ASSERT_NE(free_tag, nullptr);
  // The free gift has to be chosen by hand; otherwise the click would concern whichever gift the
  // panel had preselected.
  free_tag->Selected(true, true);

  // `now` has not moved since the gifts were listed, so this is the start of the countdown. Each
  // time below is counted from here and not from the previous step.
  const auto listed = now;
  // The start, one second in, and 299,999 ms, the last millisecond before the 300,000 ms are full.
  for (auto after : {std::chrono::milliseconds(0), std::chrono::milliseconds(1000),
                     std::chrono::milliseconds(299'999)}) {
    now = listed + after;
    form->FindControl(L"btn_dashang")->SendEvent(ui::kEventClick);
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; })) << after.count() << " ms";
    EXPECT_EQ(BoxText(), L"每满5分钟就可以发送免费礼物，还在倒计时中！");
    FindNewestWindow<MsgBox>()->DestroyWindow();
    // The old box must be gone before the next click, or the next pass would take it for a new
    // refusal.
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() == nullptr; }));
  }
  EXPECT_EQ(log.Count("api::RewardFree"), 0);

  // Exactly 300 seconds is enough: the limit itself already allows the gift. One call is logged in
  // all, so the three refused clicks added none.
  now = listed + std::chrono::seconds(300);
  form->FindControl(L"btn_dashang")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return log.Count("RewardFree ret = 0") == 1; }, std::chrono::seconds(10))) << log.Text();
  EXPECT_EQ(log.Count("api::RewardFree"), 1) << log.Text();
  EXPECT_EQ(log.Count(R"("giftId":"f1")"), 1) << log.Text();
  EXPECT_EQ(FindNewestWindow<MsgBox>(), nullptr) << "no box for a gift whose wait is over";
}

TEST_F(RoomDialogsTest, WithoutAnAvailableGiftThePanelCannotSend) {
  struct Restore {
    std::vector<GiftInfo> gifts = AppContext::GetInstance()->GetGiftList();
    std::vector<GiftInfo> free = AppContext::GetInstance()->GetFreeGiftList();
    ~Restore() {
      AppContext::GetInstance()->SetGiftList(gifts);
      AppContext::GetInstance()->SetFreeGiftList(free);
    }
  } restore;
  AppContext::GetInstance()->SetFreeGiftList({});
  // The one gift in the catalogue is unavailable and the free list is empty, which leaves no tile
  // and a disabled send button.
  AppContext::GetInstance()->SetGiftList({Gift("p1", "10", "0")});
  dialogs_->ShowDaShang(0, 3, "b", {Candidate("b")});
  DaShangForm* form = Open<DaShangForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->GiftTileIds().empty());
  EXPECT_FALSE(form->FindControl(L"btn_dashang")->IsEnabled());
  // Neither showing it again nor choosing a recipient makes it sendable.
  dialogs_->ShowDaShang(0, 3, "b", {Candidate("b"), Candidate("c")});
  // With b and c seated the entries are "1", b and c, so index 2 chooses c. Choosing a recipient
  // must not enable the button while there is no gift.
  dynamic_cast<ui::Combo*>(form->FindControl(L"guest_name"))->SelectItem(2, true);
  EXPECT_FALSE(form->FindControl(L"btn_dashang")->IsEnabled());
}

TEST_F(RoomDialogsTest, AnotherCountIsAskedInADialogThatKeepsFiveDigitsAndHandsOnlyACountAboveZero) {
  std::vector<std::wstring> toasts;
  SetToastPresenter([&](const std::wstring& text, int) { toasts.push_back(text); });
  dialogs_->ShowDaShang(0, 3, "", {Candidate("b")});
  DaShangForm* panel = Open<DaShangForm>();
  ASSERT_NE(panel, nullptr);
  auto* counts = dynamic_cast<ui::Combo*>(panel->FindControl(L"guest_number"));
  auto* current = dynamic_cast<ui::Label*>(panel->FindControl(L"current_count"));
  ASSERT_NE(counts, nullptr);
  ASSERT_NE(current, nullptr);
  // Eight entries, the last of which, index 7, is no count but opens the dialog for another one.
  ASSERT_EQ(counts->GetItemCount(), 8u);
  EXPECT_EQ(counts->GetElementAt(7)->GetText(), L"其他数量");
  counts->SelectItem(7, true);
  EditDashangCountForm* dialog = Open<EditDashangCountForm>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(current->GetText(), L"1个") << "unchanged until confirmed";
  counts->SelectItem(7, true);
  EXPECT_EQ(Open<EditDashangCountForm>(), dialog) << "one dialog at a time";

  auto* edit = dynamic_cast<ui::RichEdit*>(dialog->FindControl(L"edit_dashang_count"));
  ASSERT_NE(edit, nullptr);
  // Stands in for typing: sets the text, sends the change event by hand so that the dialog applies
  // its limits, and returns what is left. It holds `edit` by reference, so it follows that pointer
  // when a later dialog is fetched.
  auto type = [&](const std::wstring& text) {
    edit->SetText(text);
    edit->SendEvent(ui::kEventTextChange);
    return edit->GetText();
  };
  // The text is cut to five characters and a lone 0 is cleared, but 05 stays, as it still reads as
  // a number above zero.
  EXPECT_EQ(type(L"1234567"), L"12345");
  EXPECT_EQ(type(L"0"), L"");
  EXPECT_EQ(type(L"05"), L"05");

  // Two different messages: an empty text or a number not above zero asks for a count, while text
  // that is not wholly a number asks for a correct one. So -3 falls under the first and 5a under
  // the second, despite its leading digit.
  const std::pair<std::wstring, std::wstring> refused[] = {
      {L"-3", L"请输入打赏个数！"}, {L"", L"请输入打赏个数！"}, {L"5a", L"请输入正确的打赏个数！"},
      {L"abc", L"请输入正确的打赏个数！"}};
  for (const auto& [text, said] : refused) {
    const std::vector<std::wstring> toast{said};
    toasts.clear();
    type(text);
    dialog->FindControl(L"btn_confirm")->SendEvent(ui::kEventClick);
    EXPECT_TRUE(RunUntil([&] { return toasts == toast; })) << nbase::WideToUTF8(text);
    // The loop goes on using `dialog` and `edit`, so the test has to stop if the window was closed
    // or replaced.
    ASSERT_EQ(Open<EditDashangCountForm>(), dialog) << "stays open";
    EXPECT_EQ(current->GetText(), L"1个");
  }
  // The count confirmed goes on as the number read.
  type(L" 25");
  dialog->FindControl(L"btn_confirm")->SendEvent(ui::kEventClick);
  EXPECT_EQ(current->GetText(), L"25个");
  // The label keeps the count twice: as text with its unit, and as the bare number in its data id.
  // The space typed in front is in neither.
  EXPECT_EQ(current->GetDataID(), L"25");
  EXPECT_TRUE(RunUntil([] { return !Open<EditDashangCountForm>(); }));

  // What goes on is the number's own decimal text, whatever the signs and spaces typed.
  const std::pair<std::wstring, std::wstring> handed[] = {{L" +5 ", L"5"}, {L"007", L"7"}, {L"+0012", L"12"}};
  for (const auto& [typed, count] : handed) {
    counts->SelectItem(7, true);
    // Confirming closes the dialog, so every round has to fetch the new window and its edit; the
    // pointers of the round before are no longer valid.
    dialog = Open<EditDashangCountForm>();
    ASSERT_NE(dialog, nullptr);
    edit = dynamic_cast<ui::RichEdit*>(dialog->FindControl(L"edit_dashang_count"));
    ASSERT_NE(edit, nullptr);
    type(typed);
    dialog->FindControl(L"btn_confirm")->SendEvent(ui::kEventClick);
    EXPECT_EQ(current->GetDataID(), count) << nbase::WideToUTF8(typed);
    EXPECT_EQ(current->GetText(), count + L"个");
    // Waits for the closing, so that the next round's Open cannot return the dialog that is on its
    // way out.
    EXPECT_TRUE(RunUntil([] { return !Open<EditDashangCountForm>(); }));
  }
}

}  // namespace room_dialogs_test
