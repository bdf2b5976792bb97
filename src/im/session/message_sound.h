// The global setting "msg_switch": the sound of new private messages is on only when it is
// exactly "1"; "0", an unset value or anything else is off. The lobby's switch shows it so.
#pragma once

#include <string>

namespace session {

inline constexpr wchar_t kMsgSwitchKey[] = L"msg_switch";
inline constexpr wchar_t kMsgSwitchOn[] = L"1";
inline constexpr wchar_t kMsgSwitchOff[] = L"0";

bool IsMessageSoundOn(const std::wstring& msg_switch);
// The stored setting read now.
bool IsMessageSoundOn();

}  // namespace session
