// The dispatch and guard-seat dialogs' rules: the request a choice makes, the stop reasons, the
// categories, their groups and seat offers read from replies, the category list with one
// category added from the more-categories window, the grid height, the price text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/json/json_read.h"
#include "ruzerazo/dialogs/buy_radio_seat_form.h"
#include "ruzerazo/dialogs/dispatch_order_form.h"
#include "ruzerazo/dialogs/stop_dispatch_order_form.h"

namespace order_dialogs_test {

// Checks the order dialogs' rules through plain functions and values, without opening a window.
// Replies are written as JSON text and go through Parse, which wraps them under the key "v" so
// that arrays, strings, numbers and null can reach the readers although ParseJsonObject reads an
// object. The dispatch tests cover reading categories, the list that holds the current choice and
// the request built from a choice. The stop reasons and the guard-seat offers are checked on their
// own, and no state is shared between tests.
Json::Value Parse(const std::string& text) {
  Json::Value object;
  EXPECT_TRUE(ParseJsonObject(R"({"v":)" + text + "}", object)) << text;
  return object["v"];
}

TEST(DispatchOrderFormTest, AChoiceMakesTheRequestEmptyPricesMeanNoBound) {
  struct Case {
    int gender_index;
    const char* min;
    const char* max;
    const char* gender;
    const char* start;
    const char* end;
  };
  // The gender sent is not the option's index: option 1 sends "1", option 2 sends "0", and 0 or an
  // unknown index sends nothing. An empty minimum becomes "0" and an empty maximum "-1", each by
  // itself, so an empty minimum with "20" gives "0" to "20".
  const Case cases[] = {
      {0, "", "", "", "0", "-1"},       // "全部", both prices empty
      {1, "10", "5", "1", "10", "5"},   // "男"; a minimum above the maximum goes as typed
      {2, "0", "99", "0", "0", "99"},   // "女"
      {7, "", "20", "", "0", "20"},     // no such option: any gender
  };
  for (const Case& c : cases) {
    DispatchOrderChoice choice;
    choice.category.cat_name = "王者荣耀";
    choice.category.id = "c1";
    choice.gender_index = c.gender_index;
    choice.min_price = c.min;
    choice.max_price = c.max;
    choice.memo = std::string(300, 'm');
    choice.room_id = "100001";
    const DispatchOrderRequest request = BuildDispatchOrderRequest(choice);
    EXPECT_EQ(request.catName, "王者荣耀");
    EXPECT_EQ(request.playCategory, "c1");
    EXPECT_EQ(request.ruzeRazoId, "100001");
    EXPECT_EQ(request.godGender, c.gender) << c.gender_index;
    EXPECT_EQ(request.priceStart, c.start);
    EXPECT_EQ(request.priceEnd, c.end);
    EXPECT_EQ(request.page, "0");
    EXPECT_EQ(request.memo, std::string(300, 'm')) << "the remark goes whole";
    EXPECT_EQ(request.godType, "") << "no option sets the player kind";
  }
}

TEST(DispatchOrderFormTest, ThePlayerKindIsKeptForTheOrderBoxNewOrOldElseAny) {
  // Only 1 and 2 are passed on as their own digits. An index outside the options, such as 3 or -1,
  // gives the same empty text as 0.
  const std::pair<int, const char*> cases[] = {{0, ""}, {1, "1"}, {2, "2"}, {3, ""}, {-1, ""}};
  for (const auto& [index, god_type] : cases) {
    DispatchOrderChoice choice;
    choice.category.cat_name = "王者荣耀";
    choice.god_type_index = index;
    EXPECT_EQ(BuildDispatchOrderRequest(choice).godType, god_type) << index;
  }
}

TEST(DispatchOrderFormTest, ACategoryReadsEveryKeyAsTextWithNoPriceLimitFirst) {
  const DispatchOrderCategory c(Parse(
      R"({"cat_icon":"i.png","cat_logo":null,"cat_name":"王者荣耀","id":7,"is_dispatch":"1","status":1,)"
      R"("price":[{"content":"10-20","id":"p1"},{"content":50,"id":2},"junk"]})"));
  EXPECT_EQ(c.cat_icon, "i.png");
  EXPECT_EQ(c.cat_logo, "") << "null reads empty";
  EXPECT_EQ(c.cat_name, "王者荣耀");
  EXPECT_EQ(c.id, "7");
  EXPECT_EQ(c.is_dispatch, "1");
  EXPECT_EQ(c.status, "1");
  // The reader puts 不限 with an empty id first and then adds one option per array element, so three
  // elements give four options. Numbers become text, {"content":50,"id":2} giving "50" and "2",
  // and the string "junk" stays as an empty option instead of being dropped.
  EXPECT_EQ(c.prices, (std::vector<DispatchPriceOption>{{"不限", ""}, {"10-20", "p1"}, {"50", "2"}, {"", ""}}));
  EXPECT_EQ(DispatchOrderCategory(Parse(R"({"price":"x"})")).prices, (std::vector<DispatchPriceOption>{{"不限", ""}}));
  EXPECT_EQ(DispatchOrderCategory(Parse("5")).prices.size(), 1u) << "not an object: only 不限";
  EXPECT_TRUE(DispatchOrderCategory().prices.empty()) << "a default category has no price";
  DispatchOrderCategory copy;
  copy = c;
  EXPECT_EQ(copy.prices, c.prices) << "a copy carries the prices";
  EXPECT_EQ(copy.id, "7");
}

TEST(DispatchOrderFormTest, GroupsOfTheMoreCategoriesReply) {
  const auto groups = ReadDispatchCategoryGroups(Parse(
      R"([{"parent_cat_name":"手游","cat_list":[{"cat_name":"A","id":"11"},{"cat_name":"B","id":"12"}]},)"
      R"({"parent_cat_name":"端游"},{"parent_cat_name":"X","cat_list":"junk"},7])"));
  // Each element keeps its place: the bare 7 becomes a fourth group with an empty name.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].parent_cat_name, "手游");
  ASSERT_EQ(groups[0].categories.size(), 2u);
  EXPECT_EQ(groups[0].categories[1].cat_name, "B");
  // The category has no price key, so its single option is 不限.
  EXPECT_EQ(groups[0].categories[1].prices.size(), 1u);
  EXPECT_TRUE(groups[1].categories.empty()) << "a group without cat_list: its name, no options";
  EXPECT_TRUE(groups[2].categories.empty());
  EXPECT_EQ(groups[3].parent_cat_name, "");
  EXPECT_TRUE(ReadDispatchCategoryGroups(Parse(R"("x")")).empty());
  EXPECT_TRUE(ReadDispatchCategoryGroups(Parse("[]")).empty());
}

// Starts from a default category, so it has no prices at all, not even 不限. The list tests need
// only the name and the id.
DispatchOrderCategory Named(const std::string& name, const std::string& id) {
  DispatchOrderCategory c;
  c.cat_name = name;
  c.id = id;
  return c;
}

// One list goes through all the steps, so each check depends on those before it. The options are
// the categories plus the closing 更多品类 > option: 2 + 1 = 3 at first, 3 + 1 = 4 once a category has
// been added.
TEST(DispatchOrderFormTest, TheListHoldsOneCategoryFromTheMoreWindowJustBeforeItsOption) {
  DispatchCategoryList list({Named("A", "1"), Named("B", "2")});
  EXPECT_EQ(list.current().id, "1") << "the first category is chosen at first";
  EXPECT_EQ(list.current_index(), 0);
  EXPECT_EQ(list.option_count(), 3) << "and 更多品类 >";
  EXPECT_TRUE(list.Choose(1));
  EXPECT_EQ(list.current().id, "2");
  EXPECT_FALSE(list.Choose(2)) << "the 更多品类 > option holds no category";
  EXPECT_FALSE(list.Choose(-1));
  EXPECT_EQ(list.current().id, "2") << "unchanged";

  // The result tells whether an earlier added category was replaced, not whether the call worked.
  // Here it is false, yet the new category is in the list and chosen.
  EXPECT_FALSE(list.AddMore(Named("M1", "31"))) << "nothing to replace";
  EXPECT_TRUE(list.more_added());
  EXPECT_EQ(list.current().id, "31");
  EXPECT_EQ(list.current_index(), 2);
  EXPECT_EQ(list.option_count(), 4);
  // Moves the choice away first, so the checks below show that a replacement is chosen again too.
  EXPECT_TRUE(list.Choose(0));
  EXPECT_TRUE(list.AddMore(Named("M2", "32"))) << "the earlier one goes";
  ASSERT_EQ(list.categories().size(), 3u);
  EXPECT_EQ(list.categories()[2].id, "32");
  EXPECT_EQ(list.current().id, "32");
  EXPECT_EQ(list.option_count(), 4) << "never two of them";
  // Index 2 was refused earlier, when it was the 更多品类 > option. The added category now holds that
  // place and the option has moved to 3.
  EXPECT_TRUE(list.Choose(2));
  EXPECT_EQ(list.current().cat_name, "M2");
}

TEST(DispatchOrderFormTest, WithoutCategoriesNothingIsChosenUntilOneComesFromTheMoreWindow) {
  DispatchCategoryList list({});
  // current() can be called on an empty list and gives a category with an empty name; the index -1
  // is what marks that nothing is chosen.
  EXPECT_EQ(list.current().cat_name, "");
  EXPECT_EQ(list.current_index(), -1);
  EXPECT_EQ(list.option_count(), 1);
  // The one option left is 更多品类 >, which cannot be chosen as a category.
  EXPECT_FALSE(list.Choose(0));
  list.AddMore(Named("M", "9"));
  EXPECT_EQ(list.current().cat_name, "M");
  EXPECT_EQ(list.current_index(), 0);
}

TEST(DispatchOrderFormTest, TheGridIsThreeOptionsToA40PixelRowScaledForTheScreen) {
  struct Case {
    int items;
    unsigned scale;
    bool adapt;
    int height;
  };
  // Rows are the items divided by three, rounded up, and each is 40 pixels times the scale in
  // percent. Four items make two rows: 80 at 100, 100 at 125 and 120 at 150. With adapt false the
  // scale is ignored and the height stays 80; a negative count gives 0.
  const Case cases[] = {{0, 100, true, 0},    {1, 100, true, 40},   {3, 100, true, 40},  {4, 100, true, 80},
                        {6, 100, true, 80},   {7, 100, true, 120},  {4, 150, true, 120}, {4, 125, true, 100},
                        {1, 175, true, 70},   {4, 150, false, 80},  {-2, 100, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CategoryGridHeight(c.items, c.scale, c.adapt), c.height) << c.items << " at " << c.scale;
  }
}

TEST(DispatchOrderFormTest, CategoriesAreReadFromAListOrAnObjectOnly) {
  const auto list = ReadDispatchCategories(Parse(R"([{"cat_name":"A","id":1},{"id":"x"},"junk"])"));
  // The string "junk" stays as an empty category, so positions in the list match those in the
  // reply.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].cat_name, "A");
  EXPECT_EQ(list[0].id, "1");
  EXPECT_EQ(list[1].cat_name, "") << "a category without a name cannot be started";
  EXPECT_TRUE(ReadDispatchCategories(Parse(R"("text")")).empty());
  EXPECT_TRUE(ReadDispatchCategories(Parse("null")).empty());
}

TEST(StopDispatchOrderFormTest, TheReasonOfEachOptionAndSuccessByDefault) {
  EXPECT_EQ(StopDispatchReason(0), "reward");
  EXPECT_EQ(StopDispatchReason(1), "success");
  EXPECT_EQ(StopDispatchReason(2), "discard");
  // Indexes outside the three options do not fail; they give the same text as option 1.
  EXPECT_EQ(StopDispatchReason(3), "success");
  EXPECT_EQ(StopDispatchReason(-1), "success");
}

TEST(BuyRadioSeatFormTest, AnOfferReadsPriceSlashDaysOnlyForTheThreeLevels) {
  const auto configs = ReadSeatConfigs(Parse(
      R"([{"id":"1","seatType":"1","seatPrice":"520","timeSpan":"30"},{"seatType":4,"seatPrice":"1","timeSpan":"1"},)"
      R"({"seatType":"abc","seatPrice":"1","timeSpan":"1"},{"seatType":3,"seatPrice":99,"timeSpan":30}])"));
  // Offers with a level that is unknown (4) or not a number ("abc") stay in the list, and only
  // their price text is empty. Indexes into configs therefore still match the reply.
  ASSERT_EQ(configs.size(), 4u);
  EXPECT_EQ(SeatPriceText(configs[0]), L"520/30天");
  EXPECT_EQ(SeatPriceText(configs[1]), L"");
  EXPECT_EQ(SeatPriceText(configs[2]), L"");
  // The price and days came as numbers here and as strings in the first offer; both give the same
  // form.
  EXPECT_EQ(SeatPriceText(configs[3]), L"99/30天");
  EXPECT_TRUE(ReadSeatConfigs(Parse("5")).empty());
}

}  // namespace order_dialogs_test
