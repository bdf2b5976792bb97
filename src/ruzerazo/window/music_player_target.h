// What music capture aims at once the user chose a player: the player itself, or for the
// KwMusic player the service process of its folder, which is the one that plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace music_target {

inline constexpr wchar_t kKwMusicName[] = L"KwMusic.exe";
inline constexpr wchar_t kKwServiceName[] = L"KwService.exe";
// The service is looked for this often, and capture begins this long after it appeared.
inline constexpr int64_t kServicePollUs = 10'000;
inline constexpr int64_t kServiceSettleUs = 3'000'000;
// Without the service after this long the start has failed.
inline constexpr int64_t kServiceWaitLimitUs = 10'000'000;

// The service path when the chosen path holds "KwMusic.exe" (searched from the end, case
// matters): the chosen path's folder (up to its last "/") and "KwService.exe". Else nullopt.
std::optional<std::wstring> KwServicePathFor(const std::wstring& chosen);

}  // namespace music_target
