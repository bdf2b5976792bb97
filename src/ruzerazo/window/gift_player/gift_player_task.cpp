/*
 * Fills a fixed-size record in which each text is cut to leave room for its terminator, its field
 * is zeroed, and the text is copied over the zeros.
 */
#include "ruzerazo/window/gift_player/gift_player_task.h"

#include <cstring>

namespace {

template <size_t N>
void FillField(char (&field)[N], std::string_view text) {
  std::string_view kept = CutAtCharacterBoundary(text, N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, kept.data(), kept.size());
}

}  // namespace

std::string_view CutAtCharacterBoundary(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // With limit 4 and two 3-byte characters, byte 4 is a continuation byte, so end drops to 3 and
  // one whole character stays.
  size_t end = limit;
  // Step back over continuation bytes (10xxxxxx) to the lead byte of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

GiftPlayerTask::GiftPlayerTask(std::string_view name, std::string_view id, std::string_view path) {
  FillField(gift_name, name);
  FillField(gift_id, id);
  FillField(file_path, path);
}
