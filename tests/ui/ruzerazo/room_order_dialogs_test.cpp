// The dispatch dialog as the program opens it: the categories with "更多品类 >" last, the grid
// as tall as its rows, gender and player kind, Escape ignored; the more-categories window it
// opens shows the reply's groups, a pick comes back just before "更多品类 >" (a second pick
// replaces it) and is what the start hands over; a failed request leaves that window open with
// the toast; the close button cancels; without a category nothing starts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/toast.h"
#include "common/json/json_read.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/dialogs/dispatch_order_form.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/dialogs/select_more_category_form.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "scoped_service_env.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_order_dialogs_test {

using shell_ui_test::RunUntil;

// Looks a window up with its class name as the window id too, and gives null when none is open or
// it has another type. The tests use that null as the sign that a window has closed.
template <class T>
T* Open() {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(T::kClassName, T::kClassName));
}

// Wraps the text as the member "v" of an object, so that arrays, strings and null can go through
// the object parser: "[]" is parsed as {"v":[]}. A parse error marks the test failed but doesn't
// stop it.
Json::Value Parse(const std::string& text) {
  Json::Value object;
  EXPECT_TRUE(ParseJsonObject(R"({"v":)" + text + "}", object)) << text;
  return object["v"];
}

// The options named `name` in their order: text, data id, selected.
struct OptionLook {
  std::wstring text;
  // For a category this is its position in the grid, not the id from the reply: 王者荣耀 has "0" here
  // and "1" in the JSON. It is empty on "更多品类 >".
  std::wstring data_id;
  bool selected = false;
  // Lets one EXPECT_EQ on two vectors check order, text, id and selection together.
  bool operator==(const OptionLook&) const = default;
};
// Each item of the box is itself a box with the option somewhere inside, so the search goes
// through the items. Items without such an option are skipped and a null box gives an empty list.
// The pointers belong to the window, so the tests fetch them again after each step instead of
// keeping them.
std::vector<ui::Option*> Options(ui::Box* box, const wchar_t* name) {
  std::vector<ui::Option*> options;
  for (size_t i = 0; box && i < box->GetCount(); ++i) {
    auto* item = dynamic_cast<ui::Box*>(box->GetItemAt(i));
    if (auto* option = item ? dynamic_cast<ui::Option*>(item->FindSubControl(name)) : nullptr) options.push_back(option);
  }
  return options;
}
std::vector<OptionLook> Looks(ui::Box* box, const wchar_t* name) {
  std::vector<OptionLook> looks;
  for (ui::Option* o : Options(box, name)) looks.push_back({o->GetText(), o->GetDataID(), o->IsSelected()});
  return looks;
}

// Takes the current scale, so the expected heights hold on a screen of any DPI.
int GridHeight(int items) {
  const ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  return CategoryGridHeight(items, dpi->GetScale(), dpi->IsAdaptDPI());
}

class RoomOrderDialogsTest : public ::testing::Test {
 protected:
  // The presenter captures this fixture, so TearDown has to remove it. The room id set here is the
  // one expected later in the started request.
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    RoomInfo room;
    room.room_id = "100001";
    RuzeRazoManager::GetInstance()->SetRoomInfo(room);
  }
  // The more-categories windows go first, then the dialog that opened them. This also cleans up
  // after a failed ASSERT left windows open, whose callbacks would otherwise outlive the fixture.
  // The room is put back because the manager is shared by the whole process.
  void TearDown() override {
    while (auto* more = Open<SelectMoreCategoryForm>()) more->DestroyWindow();
    if (auto* form = Open<DispatchOrderForm>()) form->DestroyWindow();
    SetToastPresenter(nullptr);
    RuzeRazoManager::GetInstance()->SetRoomInfo(saved_room_);
  }
  // Both callbacks write into the fixture: a start appends its request to started_, a cancel
  // raises cancelled_. Gives null if the dialog didn't open.
  DispatchOrderForm* ShowDialog(const std::string& categories) {
    dialogs_->ShowDispatchOrder(
        0, Parse(categories), [this](const DispatchOrderRequest& r) { started_.push_back(r); },
        [this] { ++cancelled_; });
    return Open<DispatchOrderForm>();
  }
  // Clicks "更多品类 >" and gives the window that opens the groups of `reply`.
  SelectMoreCategoryForm* OpenMore(DispatchOrderForm* form, const std::string& reply) {
    auto options = Options(dynamic_cast<ui::Box*>(form->FindControl(L"category")), L"category_opt");
    if (options.empty()) return nullptr;
    // "更多品类 >" is taken as the last option, so this works with or without a picked category before
    // it.
    options.back()->Activate();
    SelectMoreCategoryForm* more = Open<SelectMoreCategoryForm>();
    // Fills the window directly from the given JSON, so the tests that use this don't need a
    // service to answer.
    if (more) more->ShowGroups(ReadDispatchCategoryGroups(Parse(reply)));
    return more;
  }
  // Goes through the groups in order and gives the first option with this text, or null if no
  // group has it.
  static ui::Option* MoreOption(SelectMoreCategoryForm* more, const std::wstring& text) {
    auto* list = dynamic_cast<ui::Box*>(more->FindControl(L"list_container"));
    for (size_t g = 0; list && g < list->GetCount(); ++g) {
      auto* group = dynamic_cast<ui::Box*>(list->GetItemAt(g));
      for (ui::Option* o : Options(dynamic_cast<ui::Box*>(group->FindSubControl(L"tb_sub_cat")), L"category_opt")) {
        if (o->GetText() == text) return o;
      }
    }
    return nullptr;
  }

  // Initialised while the fixture is constructed, before SetUp replaces the room, so it holds the
  // earlier value.
  RoomInfo saved_room_ = RuzeRazoManager::GetInstance()->GetRoomInfo();
  // Points at a local port where no service is expected, which makes the real category request
  // fail. Declared before dialogs_, it is in place when they are made and outlives them.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  std::shared_ptr<RoomDialogs> dialogs_ = MakeRoomDialogs();
  std::vector<std::wstring> toasts_;
  std::vector<DispatchOrderRequest> started_;
  int cancelled_ = 0;
};

constexpr char kCategories[] =
    R"([{"cat_name":"王者荣耀","id":"1"},{"cat_name":"英雄联盟","id":"2"},{"cat_name":"绝地求生","id":"3"}])";
// The second group has no "cat_list", which covers a group with a name but no categories.
constexpr char kMoreReply[] =
    R"([{"parent_cat_name":"手游","cat_list":[{"cat_name":"原神","id":"21"},{"cat_name":"蛋仔派对","id":"22"},)"
    R"({"cat_name":"金铲铲","id":"23"},{"cat_name":"光遇","id":"24"}]},{"parent_cat_name":"娱乐"}])";

TEST_F(RoomOrderDialogsTest, AMoreCategoryComesBackBeforeItsOptionReplacesTheFirstAndIsStarted) {
  DispatchOrderForm* form = ShowDialog(kCategories);
  ASSERT_NE(form, nullptr);
  auto* categories = dynamic_cast<ui::Box*>(form->FindControl(L"category"));
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(Looks(categories, L"category_opt"),
            (std::vector<OptionLook>{{L"王者荣耀", L"0", true}, {L"英雄联盟", L"1", false},
                                     {L"绝地求生", L"2", false}, {L"更多品类 >", L"", false}}));
  // Four options: the three categories and "更多品类 >".
  EXPECT_EQ(categories->GetFixedHeight(), GridHeight(4));
  // Ties the helper to a fixed number, since the check above compares against a computed height.
  EXPECT_EQ(GridHeight(4), ui::DpiManager::GetInstance()->ScaleInt(80)) << "two rows";
  auto* genders = dynamic_cast<ui::Box*>(form->FindControl(L"gender"));
  auto* kinds = dynamic_cast<ui::Box*>(form->FindControl(L"god_type"));
  EXPECT_EQ(Looks(genders, L"gender_opt"),
            (std::vector<OptionLook>{{L"全部", L"0", true}, {L"男", L"1", false}, {L"女", L"2", false}}));
  EXPECT_EQ(Looks(kinds, L"god_opt"),
            (std::vector<OptionLook>{{L"全部", L"0", true}, {L"新大神", L"1", false}, {L"老大神", L"2", false}}));
  EXPECT_FALSE(form->FindControl(L"price_tilelist")->IsVisible());
  EXPECT_TRUE(form->FindControl(L"price_box")->IsVisible());

  ui::testing::SendKey(form, ui::VK_ESCAPE);
  // Lets a close that was only queued take effect, so the next check can't pass too early.
  ui::testing::ProcessEvents();
  ASSERT_EQ(Open<DispatchOrderForm>(), form) << "Escape closed the dialog";

  // The more window: the option shown chosen stays the category that would be sent.
  Options(categories, L"category_opt")[1]->Activate();
  SelectMoreCategoryForm* more = OpenMore(form, kMoreReply);
  ASSERT_NE(more, nullptr);
  // The id comes from the reply: the option at position 1 carries id "2". Activating "更多品类 >" must
  // not replace it.
  EXPECT_EQ(form->current_category().id, "2");
  EXPECT_TRUE(Options(categories, L"category_opt")[1]->IsSelected());
  EXPECT_FALSE(Options(categories, L"category_opt")[3]->IsSelected());
  auto* list = dynamic_cast<ui::Box*>(more->FindControl(L"list_container"));
  ASSERT_EQ(list->GetCount(), 2u);
  auto* first = dynamic_cast<ui::Box*>(list->GetItemAt(0));
  EXPECT_EQ(dynamic_cast<ui::Label*>(first->FindSubControl(L"lb_name"))->GetText(), L"手游");
  EXPECT_EQ(first->FindSubControl(L"tb_sub_cat")->GetFixedHeight(), GridHeight(4)) << "four: two rows";
  auto* second = dynamic_cast<ui::Box*>(list->GetItemAt(1));
  EXPECT_EQ(dynamic_cast<ui::Label*>(second->FindSubControl(L"lb_name"))->GetText(), L"娱乐");
  EXPECT_TRUE(Options(dynamic_cast<ui::Box*>(second->FindSubControl(L"tb_sub_cat")), L"category_opt").empty());
  // Stops here if the option is missing, as the next line dereferences it.
  ASSERT_NE(MoreOption(more, L"蛋仔派对"), nullptr);
  MoreOption(more, L"蛋仔派对")->Activate();
  ASSERT_TRUE(RunUntil([] { return Open<SelectMoreCategoryForm>() == nullptr; })) << "a pick closes it";
  // The pick takes position 3 and data id "3", and "更多品类 >" moves on to position 4.
  EXPECT_EQ(Looks(categories, L"category_opt"),
            (std::vector<OptionLook>{{L"王者荣耀", L"0", false}, {L"英雄联盟", L"1", false},
                                     {L"绝地求生", L"2", false}, {L"蛋仔派对", L"3", true},
                                     {L"更多品类 >", L"", false}}));
  EXPECT_EQ(form->current_category().id, "22");

  // A second pick takes the first one's place: never two of them.
  Options(categories, L"category_opt")[0]->Activate();
  // The earlier window is gone, so the pointer must be taken anew.
  more = OpenMore(form, kMoreReply);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(Options(categories, L"category_opt")[0]->IsSelected());
  MoreOption(more, L"光遇")->Activate();
  ASSERT_TRUE(RunUntil([] { return Open<SelectMoreCategoryForm>() == nullptr; }));
  EXPECT_EQ(Looks(categories, L"category_opt"),
            (std::vector<OptionLook>{{L"王者荣耀", L"0", false}, {L"英雄联盟", L"1", false},
                                     {L"绝地求生", L"2", false}, {L"光遇", L"3", true},
                                     {L"更多品类 >", L"", false}}));
  // Three categories, one pick and "更多品类 >" make five; a pick that was added instead of replaced
  // would make six.
  EXPECT_EQ(categories->GetFixedHeight(), GridHeight(5));

  // Started: the picked category, men, old players, the prices as typed.
  Options(genders, L"gender_opt")[1]->Activate();
  Options(kinds, L"god_opt")[2]->Activate();
  dynamic_cast<ui::RichEdit*>(form->FindControl(L"min_price"))->SetText(L"50");
  dynamic_cast<ui::RichEdit*>(form->FindControl(L"max_price"))->SetText(L"20");
  form->FindControl(L"start_dispatch")->SendEvent(ui::kEventClick);
  // Checked without running the event loop: the start callback has to run during the click itself.
  ASSERT_EQ(started_.size(), 1u);
  const DispatchOrderRequest& r = started_[0];
  EXPECT_EQ(r.catName, "光遇");
  EXPECT_EQ(r.playCategory, "24");
  EXPECT_EQ(r.ruzeRazoId, "100001");
  EXPECT_EQ(r.godGender, "1");
  EXPECT_EQ(r.godType, "2");
  EXPECT_EQ(r.priceStart, "50");
  EXPECT_EQ(r.priceEnd, "20") << "a minimum above the maximum goes as typed";
  EXPECT_EQ(r.page, "0");
  ASSERT_TRUE(RunUntil([] { return Open<DispatchOrderForm>() == nullptr; }));
  // Closing after a start must not be reported as a cancel as well.
  EXPECT_EQ(cancelled_, 0);
}

TEST_F(RoomOrderDialogsTest, AFailedMoreRequestIsToastedAndClosingWithoutAPickChangesNothing) {
  DispatchOrderForm* form = ShowDialog(kCategories);
  ASSERT_NE(form, nullptr);
  auto* categories = dynamic_cast<ui::Box*>(form->FindControl(L"category"));
  // Not done through OpenMore, which would fill the window with groups and hide the result of the
  // failed request.
  Options(categories, L"category_opt").back()->Activate();
  SelectMoreCategoryForm* more = Open<SelectMoreCategoryForm>();
  ASSERT_NE(more, nullptr);
  // No service: the request fails, the window stays open and empty.
  ASSERT_TRUE(RunUntil([&] { return !toasts_.empty(); }, std::chrono::seconds(10)));
  // Compares the whole list, so a second toast would fail too.
  EXPECT_EQ(toasts_, std::vector<std::wstring>{L"服务器连接失败"});
  EXPECT_EQ(Open<SelectMoreCategoryForm>(), more);
  EXPECT_TRUE(more->groups().empty());
  ui::testing::SendKey(more, ui::VK_ESCAPE);
  ASSERT_TRUE(RunUntil([] { return Open<SelectMoreCategoryForm>() == nullptr; })) << "Escape closes it";
  EXPECT_EQ(Looks(categories, L"category_opt").size(), 4u);
  EXPECT_EQ(form->current_category().id, "1");
  EXPECT_TRUE(Options(categories, L"category_opt")[0]->IsSelected());

  form->FindControl(L"closebtn")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return Open<DispatchOrderForm>() == nullptr; }));
  EXPECT_EQ(cancelled_, 1);
  EXPECT_TRUE(started_.empty());
}

TEST_F(RoomOrderDialogsTest, WithoutCategoriesOnlyAPickFromTheMoreWindowCanStart) {
  // An empty list, a string and null must all act as no categories.
  for (const char* reply : {"[]", R"("text")", "null"}) {
    SCOPED_TRACE(reply);
    DispatchOrderForm* form = ShowDialog(reply);
    ASSERT_NE(form, nullptr);
    auto* categories = dynamic_cast<ui::Box*>(form->FindControl(L"category"));
    EXPECT_EQ(Looks(categories, L"category_opt"), (std::vector<OptionLook>{{L"更多品类 >", L"", false}}));
    form->FindControl(L"start_dispatch")->SendEvent(ui::kEventClick);
    ui::testing::ProcessEvents();
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(Open<DispatchOrderForm>(), form) << "nothing to start: the dialog stays";
    SelectMoreCategoryForm* more = OpenMore(form, kMoreReply);
    ASSERT_NE(more, nullptr);
    // Position 0 is "更多品类 >" itself here; it was just activated but must not look chosen.
    EXPECT_FALSE(Options(categories, L"category_opt")[0]->IsSelected());
    MoreOption(more, L"原神")->Activate();
    ASSERT_TRUE(RunUntil([] { return Open<SelectMoreCategoryForm>() == nullptr; }));
    form->FindControl(L"start_dispatch")->SendEvent(ui::kEventClick);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].playCategory, "21");
    // Prices left untouched are sent as "0" and "-1".
    EXPECT_EQ(started_[0].priceStart, "0");
    EXPECT_EQ(started_[0].priceEnd, "-1");
    // 全部 is sent as an empty string, not as its data id "0".
    EXPECT_EQ(started_[0].godType, "");
    // The next round looks the dialog up by class, so this one must be gone first.
    ASSERT_TRUE(RunUntil([] { return Open<DispatchOrderForm>() == nullptr; }));
    // Each round expects exactly one request.
    started_.clear();
  }
}

}  // namespace room_order_dialogs_test
