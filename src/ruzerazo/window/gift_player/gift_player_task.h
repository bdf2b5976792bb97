// The record the gift-animation player receives for one animation: three NUL-terminated UTF-8
// fields at fixed offsets, no gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/gift_player_socket.h"

struct GiftPlayerTask {
  static constexpr size_t kNameSize = 50;
  static constexpr size_t kIdSize = 65;
  static constexpr size_t kPathSize = 260;

  // Texts longer than their field are cut at a UTF-8 character boundary; check PathFits
  // first, since a cut path names another file.
  GiftPlayerTask(std::string_view name, std::string_view id, std::string_view path);

  static bool PathFits(std::string_view path) { return path.size() < kPathSize; }
  // The text of a field up to its NUL.
  std::string Name() const { return FieldText(gift_name); }
  std::string Id() const { return FieldText(gift_id); }
  std::string Path() const { return FieldText(file_path); }

  std::span<const uint8_t> Bytes() const {
    return {reinterpret_cast<const uint8_t*>(this), sizeof(*this)};
  }

  char gift_name[kNameSize];
  char gift_id[kIdSize];
  char file_path[kPathSize];

 private:
  template <size_t N>
  static std::string FieldText(const char (&field)[N]) {
    return std::string(field, std::string_view(field, N).find('\0'));
  }
};

static_assert(sizeof(GiftPlayerTask) == 375);
static_assert(sizeof(GiftPlayerTask) == nos::kGiftPlayerRecordSize);

// The longest prefix of `text` of at most `limit` bytes that ends at a character boundary.
std::string_view CutAtCharacterBoundary(std::string_view text, size_t limit);
