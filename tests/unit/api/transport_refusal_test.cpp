// A request that no transport can take: this program lies in a folder of its own, beside a
// transport library without nim_http_post_request. The request must still complete exactly
// once, as a connection failure, after the sender has returned and not on its thread, and no
// request may be left behind in the transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/endpoints.h"
#include "api/transport_post.h"
#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/wrapper/sdk_loader.h"
#include "unit/api/api_test_support.h"

namespace {

using talvo_test::ReplyRecorder;

int RequestsTheTransportMade() {
  auto count = nim::SdkLoader::GetFunction<int (*)()>(nim::SdkLibrary::kNimToolsHttp,
                                                      "refusing_transport_created_requests");
  return count ? count() : -1;
}

void ExpectRefused(ReplyRecorder& reply, std::thread::id caller) {
  ASSERT_TRUE(reply.Wait());
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(reply.response_code(), NIM_HTTP_RES_CONNECTION_ERROR);
  EXPECT_EQ(reply.reply(), "");
  EXPECT_NE(reply.thread(), caller);
}

TEST(TransportRefusalTest, RefusedRequestCompletesOnceOffTheCallersThreadAndLeavesNothing) {
  ASSERT_EQ(RequestsTheTransportMade(), 0) << "the refusing transport is not the one loaded";
  const std::string body = R"({"token":"t"})";
  bool configured = false;
  ReplyRecorder reply;
  PostToTransport("https://api.talvo.example/v1/account/findAccount", &body, reply.Callback(),
                  [&configured](nim_http::HttpRequestHandle) { configured = true; });
  ExpectRefused(reply, std::this_thread::get_id());
  EXPECT_FALSE(configured);

  // An endpoint goes the same way.
  ReplyRecorder account;
  api::GetAccount(account.Callback());
  ExpectRefused(account, std::this_thread::get_id());

  // Refusals complete in order on one thread: once a later one has arrived, a second call of
  // the first would have too.
  ReplyRecorder later;
  PostToTransport("https://api.talvo.example/later", nullptr, later.Callback(), [](auto) {});
  ASSERT_TRUE(later.Wait());
  EXPECT_EQ(reply.calls(), 1);
  EXPECT_EQ(account.calls(), 1);
  EXPECT_EQ(RequestsTheTransportMade(), 0);
}

TEST(TransportRefusalTest, ManyCallersEachGetTheirOneFailure) {
  constexpr int kPerThread = 50;
  std::vector<std::unique_ptr<ReplyRecorder>> replies;
  for (int i = 0; i < 4 * kPerThread; ++i) replies.push_back(std::make_unique<ReplyRecorder>());
  std::vector<std::thread> callers;
  std::vector<std::thread::id> caller_ids(4);
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([t, &replies, &caller_ids] {
      caller_ids[t] = std::this_thread::get_id();
      for (int i = 0; i < kPerThread; ++i) {
        PostToTransport("https://api.talvo.example/x", nullptr,
                        replies[t * kPerThread + i]->Callback(), [](auto) {});
      }
    });
  }
  for (auto& caller : callers) caller.join();
  for (int i = 0; i < 4 * kPerThread; ++i) {
    SCOPED_TRACE(i);
    ExpectRefused(*replies[i], caller_ids[i / kPerThread]);
  }
  ReplyRecorder last;
  PostToTransport("https://api.talvo.example/last", nullptr, last.Callback(), [](auto) {});
  ASSERT_TRUE(last.Wait());
  for (const auto& reply : replies) EXPECT_EQ(reply->calls(), 1);
  EXPECT_EQ(RequestsTheTransportMade(), 0);
}

}  // namespace
