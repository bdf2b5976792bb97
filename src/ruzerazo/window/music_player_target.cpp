/*
 * Derives the service's path from the chosen player's by replacing what follows the last "/".
 */
#include "ruzerazo/window/music_player_target.h"

namespace music_target {

std::optional<std::wstring> KwServicePathFor(const std::wstring& chosen) {
  if (chosen.rfind(kKwMusicName) == std::wstring::npos) return std::nullopt;
  const std::size_t slash = chosen.rfind(L'/');
  // Without a "/" the bare service name is returned.
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : chosen.substr(0, slash + 1);
  return folder + kKwServiceName;
}

}  // namespace music_target
