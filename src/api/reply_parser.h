// The two reply envelopes: the main one {"code", "msg", "result"} (success "8000") and the
// room one {"mcode", "msg", "data"} (success "200").
//
// ok false: toast "服务器连接失败" when asked, false. A reply that is not a JSON object:
// toast "数据解析错误" when asked, false. A refused reply: code and msg filled (msg falls
// back to the code), a toast of msg when asked, false. Otherwise the payload goes to
// `result` and the answer is true. "code", "mcode" and "msg" are read by the text rule
// whatever their JSON type; reading never throws.
#pragma once

#include <string>

#include <json/value.h>

bool ParseReply(bool ok, const std::string& reply, Json::Value& result, bool show_toast,
                std::string& code, std::string& msg);
bool ParseRoomReply(bool ok, const std::string& reply, Json::Value& data, bool show_toast,
                    std::string& mcode, std::string& msg);
