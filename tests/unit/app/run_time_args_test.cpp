/*
 * Tests the start-up arguments, which travel as "/key:value" items in one command line and end up
 * in a map shared by the whole process. Parsing adds to that map, so the fixture empties it around
 * each test.
 */
#include <gtest/gtest.h>

#include "app/run_time_args.h"

namespace {

class RunTimeArgsTest : public ::testing::Test {
 protected:
  void SetUp() override { RunTimeArgs().clear(); }
  void TearDown() override { RunTimeArgs().clear(); }
};

TEST_F(RunTimeArgsTest, ParsesItemsKeepingBlanksAndColons) {
  // An item runs up to the next "/", so the blank before "/ExitWhy" belongs to the first value.
  ParseCommandLine(L"/Account:123 /ExitWhy:417");
  EXPECT_EQ(GetRunTimeArg(L"Account"), L"123 ");
  EXPECT_EQ(GetRunTimeArg(L"ExitWhy"), L"417");
  ParseCommandLine(L"/AppCrash:C:\\x\\1.dmp");
  EXPECT_EQ(GetRunTimeArg(L"AppCrash"), L"C:\\x\\1.dmp");
  // The doubled slash only makes an empty piece, and the first colon alone separates key from
  // value.
  ParseCommandLine(L"//a:b:c");
  EXPECT_EQ(GetRunTimeArg(L"a"), L"b:c");
  ParseCommandLine(L"/Account:999");
  EXPECT_EQ(GetRunTimeArg(L"Account"), L"999");  // a later item replaces
}

TEST_F(RunTimeArgsTest, EmptyAndMalformedItemsAddNothing) {
  ParseCommandLine(L"");
  ParseCommandLine(L"   /novalue / /:x");
  EXPECT_TRUE(RunTimeArgs().empty());  // no piece has both a key and ":"
  EXPECT_EQ(GetRunTimeArg(L"absent"), L"");
  EXPECT_EQ(RunTimeArgs().count(L"absent"), 0u);
}

TEST_F(RunTimeArgsTest, BuiltItemsRoundTripPathsAndPercents) {
  EXPECT_EQ(FormatRunTimeArgItem(L"Account", L"123"), L" /Account:123 ");
  std::wstring dump = L"/home/u/.local/share/ZiDedaVevu/20261210_140309.dmp";
  std::wstring odd = L"100%/2F%25 50%";
  std::wstring line = FormatRunTimeArgItem(L"Account", L"abc") + FormatRunTimeArgItem(L"AppCrash", dump) +
                      FormatRunTimeArgItem(L"Odd", odd);
  // What main() receives when the line is passed as one argument.
  std::string utf8(line.begin(), line.end());
  const char* argv[] = {"talvo", utf8.c_str()};
  ParseCommandLine(CommandLineFromArgv(2, argv));
  // One blank closes this item and another opens the next; the last item below keeps just its own.
  // The slashes and percent signs in the other values must survive, although "/" also starts an
  // item.
  EXPECT_EQ(GetRunTimeArg(L"Account"), L"abc  ");
  EXPECT_EQ(GetRunTimeArg(L"AppCrash"), dump + L"  ");
  EXPECT_EQ(GetRunTimeArg(L"Odd"), odd + L" ");
}

TEST_F(RunTimeArgsTest, ArgvIsJoinedWithBlanks) {
  const char* argv[] = {"talvo", "/Account:1", "/ExitWhy:2"};
  EXPECT_EQ(CommandLineFromArgv(3, argv), L"/Account:1 /ExitWhy:2");
  EXPECT_EQ(CommandLineFromArgv(1, argv), L"");
}

TEST_F(RunTimeArgsTest, EraseExitWhy) {
  RunTimeArgs()[L"ExitWhy"] = L"2";
  EraseExitWhyArg();
  EXPECT_EQ(RunTimeArgs().count(L"ExitWhy"), 0u);
}

}  // namespace
