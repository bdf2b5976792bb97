// Private chat's stateless text helpers: the session of a message, the time labels above
// bubbles and in the recent sessions, the notice test, the empty-input test and the JSON
// reading of attachments. UI thread (the weekday texts are a process-wide table built once).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/nim/wrapper/nim_talk.h"

namespace nim_comp {

// The session a message belongs to: for one-to-one the peer (the receiver when the local user
// sent it, else the sender); for other session types the receiver.
std::string SessionIdOf(const nim::IMMessage& msg);

// The label of a message time (ms since 1970 UTC) in local time. Long form: day and clock
// ("今天 09:05", "星期一 10:00", "03-02 08:00", "2025-12-31 23:59"); short form: the clock for
// a message of today, else the day alone. "" for 0, a negative time or one the calendar cannot
// hold.
std::wstring FormatMessageTime(int64_t ms, bool short_form);
// The same against a given current time (seconds since 1970).
std::wstring FormatMessageTime(int64_t ms, bool short_form, std::time_t now);

// Whether the message's local date is an earlier day of today's Monday-based week.
bool IsEarlierThisWeek(const std::tm& message_date, const std::tm& today);

// The weekday's text for 1 (Monday) to 7 (Sunday); "" for 0 or any other index.
std::wstring WeekdayText(int weekday);

// Notifications, tips and custom messages whose attachment is an object of "type" 4.
bool IsNoticeMessage(const nim::IMMessage& msg);

// The text without any line break, tab, vertical tab, form feed or space.
std::wstring StripWhitespace(std::wstring_view text);

// Reads the UTF-8 JSON text into `value`; false when it is not JSON (bounded reader).
bool ParseJsonText(std::string_view text, Json::Value& value);

}  // namespace nim_comp
