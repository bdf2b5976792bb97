// Texts of the service's error codes.
#include <gtest/gtest.h>

#include "api/server_error.h"

namespace {

TEST(ServerErrorMessageTest, CodesMapToTheirTextsAndAnythingElsePassesThrough) {
  const struct {
    std::string code;
    std::wstring text;
  } cases[] = {
      {"US0001", L"发送 Dahantc 信息失败"},
      {"US0002", L"账号或者密码错误"},
      {"US0030", L"备注名只能使用汉字、字母、数字、下划线"},
      {"US0045", L"验证码已过期，请重试"},
      {"US0076", L"密码错误"},
      {"US0006", L"US0006"},  // in a gap
      {"US9999", L"US9999"},
      {"us0002", L"us0002"},
      {"房间不存在", L"房间不存在"},
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerErrorMessage(c.code), c.text) << c.code;
}

}  // namespace
