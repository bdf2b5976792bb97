// What the voice engines tell the user.
#pragma once

namespace voice_text {

// The voice SDK refused the room login outright.
inline constexpr wchar_t kVoiceConnectFailed[] = L"语音服务器连接失败！";

}  // namespace voice_text
