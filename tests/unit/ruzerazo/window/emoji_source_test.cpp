// A member's emoji picture URL: only the service's picture host, by plain or secure HTTP.
#include <gtest/gtest.h>

#include "ruzerazo/window/emoji_source.h"

namespace emoji_source_test {

TEST(EmojiSourceTest, OnlyTheServicesPictureHostIsAPictureSource) {
  struct Case {
    const char* url;
    bool service;
  };
  const Case cases[] = {
      {"http://img.talvo.example/dice.gif", true},
      {"https://img.talvo.example/emoji/results/1.png", true},
      {"https://img.talvo.example:8443/x.png", true},
      {"", false},
      {"img.talvo.example/x.png", false},              // no scheme
      {"ftp://img.talvo.example/x.png", false},
      {"file:///etc/passwd", false},
      {"http://evil.example/x.png", false},
      {"http://img.talvo.example.evil.example/x.png", false},  // a longer host
      {"http://ximg.talvo.example/x.png", false},
      {"http://img.talvo.example@evil.example/x.png", false},  // the host is evil.example
      {"http://evil@img.talvo.example/x.png", false},          // no user part either
      {"http://img.talvo.example", false},                     // no picture named
      {"http://img.talvo.example?x=/a.png", false},
      {"http://img.talvo.example:/x.png", false},
      {"http://img.talvo.example:80x/x.png", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emoji_source::IsServicePictureUrl(c.url), c.service) << c.url;
    EXPECT_EQ(emoji_source::ServicePictureUrl(c.url), c.service ? c.url : "") << c.url;
  }
}

}  // namespace emoji_source_test
