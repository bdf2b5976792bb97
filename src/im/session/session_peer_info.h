// SessionPeerInfo: who a private conversation is with, as the windows that open one know him.
#pragma once

#include <string>

struct SessionPeerInfo {
  std::string id;      // the peer's IM account (his user token): the session id
  std::string name;    // his nickname, the conversation's title
  std::string avatar;  // the URL of his avatar
};
