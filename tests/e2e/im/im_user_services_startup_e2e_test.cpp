// The program's start of the IM SDK (InitSdk) starts the mute and black lists and the user
// service, so the first login's lists and friends reach them before anything asks: against the
// real SDK and talvo-service, in a process of its own (the services are the program's
// singletons).
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "api/api_hosts.h"
#include "app/shell/im_sdk.h"
#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/im/run_on_ui.h"
#include "e2e/service/signed_client.h"
#include "im/mute_black_service.h"
#include "im/user_service.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

// Checks that starting the SDK the program's way is enough for a first login's mute list and
// friends to reach the singleton services. The state is prepared on the service, then come
// InitSdk, the login, and polling of the services on the UI thread. The order matters: the test
// touches neither singleton until the login has succeeded, so its own GetInstance calls cannot be
// what started them in time.
class ImUserServicesStartupTest : public WrapperServiceSuite {};

TEST_F(ImUserServicesStartupTest, TheFirstLoginsListsAndFriendsReachTheServicesStartedWithTheSdk) {
  ScopedTempDir folder;
  // These variables have to be set before InitSdk, so that the SDK starts against the test's
  // service and folder.
  ScopedEnv home("XDG_DATA_HOME", folder.path().c_str());
  ScopedEnv addr(nim_sdk::kServiceAddrEnv, service_->address().c_str());
  ScopedEnv ca(nim_sdk::kServiceCaEnv, service_->cert_path().string().c_str());
  SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
  const std::string me = http.SessionToken("13800000004");
  const std::string muted = http.SessionToken("13800000006");
  const std::string fan = http.SessionToken("13800000007");
  // The mute and both follows exist before the login, so no live push is needed to deliver them.
  ASSERT_EQ(service_->Ctl({"mute", "13800000004", "13800000006", "1"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000004", "13800000007", "1"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000007", "13800000004", "1"}), 0);

  InitSdk();
  std::promise<int> login;
  bool answered = false;
  ASSERT_TRUE(nim::Client::Login(GetImAppKey(), me, std::string(talvo::service::protocol::kImPassword),
                                 [&](const nim::LoginRes& res) {
                                   // Settles on the first failure or on step 3 of a success;
                                   // answered keeps later calls from setting the promise again.
                                   if ((res.res_code_ != 200 || res.login_step_ == 3) && !answered) {
                                     answered = true;
                                     login.set_value(res.res_code_);
                                   }
                                 }));
  ASSERT_EQ(login.get_future().get(), 200);
  EXPECT_TRUE(WaitUntil([&] {
    return OnUi([&] { return nim_comp::MuteBlackService::GetInstance()->IsInMuteList(muted); });
  }));
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return nim_comp::UserService::GetInstance()->IsFriend(fan); }); }));
  CleanupSdk();
  // Undone only after the SDK is shut down, when both checks are finished.
  ASSERT_EQ(service_->Ctl({"mute", "13800000004", "13800000006", "0"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000004", "13800000007", "0"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000007", "13800000004", "0"}), 0);
}

}  // namespace
}  // namespace talvo_test
