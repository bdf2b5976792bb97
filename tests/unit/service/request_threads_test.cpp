// Which of the service's endpoints run side by side on the request threads: the pure reads of
// the lobby, profiles, balance and catalogues, follow and fans lists, the user search, pictures
// and paths nothing answers; whatever writes or keeps state of its own stays on the service's
// thread.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "scoped_temp_dir.h"
#include "service/endpoints/endpoints.h"
#include "service/im/im_gateway.h"
#include "service/protocol.h"
#include "service/router.h"
#include "service/store.h"

namespace talvo::service {
namespace {

namespace p = protocol;

TEST(RequestThreadsTest, OnlyPureReadsRunOnTheRequestThreads) {
  ScopedTempDir temp;
  const std::filesystem::path dir = temp.path();
  Store store(dir / "service.db", dir / "static");
  ServiceContext context{store, [] { return std::int64_t{0}; }, [](const std::string&) {}};
  Router router;
  RegisterAllEndpoints(router, context, dir / "static");
  ImGateway gateway(context, [](std::chrono::milliseconds, std::function<void()>) {},
                    [](const std::string&) {}, dir / "im.db");
  RegisterFollowEndpoints(router, context, gateway.users(), gateway.talk().store());

  using Runs = Router::Runs;
  const struct {
    std::string_view host;
    std::string path;
    Runs runs;
  } cases[] = {
      {p::kContentHost, std::string(p::kPathRoomTabs), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathRoomList), Runs::kAnyThread},
      {"API.TALVO.EXAMPLE", std::string(p::kPathRoomList) + "?x=1", Runs::kAnyThread},
      {p::kImageHost, "/static/avatar/10001.png", Runs::kAnyThread},
      {p::kContentHost, "/v1/not/answered/yet", Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathUserProfile), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathUserBaseInfo), Runs::kAnyThread},
      {p::kTradeHost, std::string(p::kPathAccount), Runs::kAnyThread},
      {p::kTradeHost, std::string(p::kPathRoomGifts), Runs::kAnyThread},
      {p::kTradeHost, std::string(p::kPathFreeRoomGifts), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathRoomEmojis), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathFollowList), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathFansList), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathSearchUsers), Runs::kAnyThread},
      {p::kContentHost, std::string(p::kPathFollow), Runs::kServiceThread},  // tells the IM links
      {p::kContentHost, std::string(p::kPathUnFollow), Runs::kServiceThread},
      {"nowhere.example", "/v1/anything", Runs::kAnyThread},  // not found
      {p::kContentHost, std::string(p::kPathEnterRoom), Runs::kServiceThread},  // marks entered
      {p::kContentHost, std::string(p::kPathOwnRoomStatus), Runs::kServiceThread},
      {p::kContentHost, std::string(p::kPathEmojiAllowance), Runs::kServiceThread},  // takes today's
      {p::kPassportHost, std::string(p::kPathLogin), Runs::kServiceThread},
      {p::kLegacyHost, std::string(p::kLegacyPath), Runs::kServiceThread},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = "POST";
    request.host = std::string(c.host);
    request.target = c.path;
    EXPECT_EQ(router.WhereRuns(request), c.runs) << c.host << c.path;
    // Registered: what nothing answers runs anywhere, so a case of a path left out would pass.
    EXPECT_EQ(router.Handle(request).status == 404, c.host == "nowhere.example") << c.host << c.path;
  }
}

}  // namespace
}  // namespace talvo::service
