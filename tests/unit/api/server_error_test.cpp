// Texts of the service's error codes.
#include <gtest/gtest.h>

#include "api/server_error.h"
#include "platform/base/string_util.h"

namespace {

// The numbering has gaps, such as US0006 to US0008 and US0024. A code without a row here is not an
// error: the next test expects it back as it came.
TEST(ServerErrorMessageTest, EveryCodeHasItsText) {
  const struct {
    std::string code;
    std::wstring text;
  } cases[] = {
      {"US0001", L"发送 Dahantc 信息失败"},
      {"US0002", L"账号或者密码错误"},
      {"US0003", L"手机号码已经存在"},
      {"US0004", L"同一设备只能注册三个账号"},
      {"US0005", L"微信号不能为空"},
      {"US0009", L"该用户不存在"},
      {"US0010", L"该用户已被冻结"},
      {"US0011", L"userId user与mobile user信息不一致"},
      {"US0012", L"用户 ID 不能为空"},
      {"US0013", L"通过用户 ID 没有找到大神信息"},
      {"US0014", L"该账户已经注册过"},
      {"US0015", L"手机号不能为空"},
      {"US0016", L"平台类型不能为空"},
      {"US0017", L"昵称非法并长度不能大于60"},
      {"US0018", L"用户已关注"},
      {"US0019", L"未关注过TA"},
      {"US0020", L"不能取消关注官方客服"},
      {"US0021", L"类型不匹配"},
      {"US0022", L"昵称不能为空"},
      {"US0023", L"密码不能为空"},
      {"US0025", L"不能操作自己"},
      {"US0026", L"用户不在黑名单"},
      {"US0027", L"参数缺失"},
      {"US0030", L"备注名只能使用汉字、字母、数字、下划线"},
      {"US0031", L"该用户已存在"},
      {"US0032", L"验证码不能为空"},
      {"US0035", L"验证码错误"},
      {"US0040", L"该手机号码已经注册"},
      {"US0045", L"验证码已过期，请重试"},
      {"US0058", L"该用户不是大神"},
      {"US0066", L"大神已冻结"},
      {"US0076", L"密码错误"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerErrorMessage(c.code), c.text) << c.code;
}

// Covers numbers in the gaps and past the last code, then lower case and a leading space, which
// show that a code must match exactly, and finally plain text and the empty string.
TEST(ServerErrorMessageTest, AnythingElsePassesThroughUnchanged) {
  for (const std::string text : {"US0006", "US0024", "US0077", "US9999", "us0002", " US0002",
                                  "房间不存在", ""}) {
    // The only change is from UTF-8 to wide characters: the 15 bytes of 房间不存在 become five
    // characters.
    EXPECT_EQ(ServerErrorMessage(text), nbase::UTF8ToWide(text)) << text;
  }
}

}  // namespace
