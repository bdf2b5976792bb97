// An object embedded in a ui::RichEdit's text: one character position (U+FFFC) that draws a
// picture, or an icon with a caption on a background. What the program stores in it (kind,
// descriptor, id, extra text and number) reads back as it was set.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

struct RichEditObject {
  int kind = 0;
  std::wstring descriptor;
  std::wstring id;
  std::wstring extra_text;
  int extra_number = 0;
  int setting = 0;
  // The picture drawn.
  std::wstring picture;
  // Size rule: with `fixed_width` the picture is drawn `width` wide at its own proportions;
  // otherwise it fits within width x height (either 0: no bound that way), never enlarged.
  bool fixed_width = false;
  int width = 0;
  int height = 0;
  // A caption (the descriptor's file name) under the picture, on the background colour.
  bool has_caption = false;
  std::wstring caption_font;
  int caption_size = 0;
  std::uint32_t caption_color = 0;  // 0x00BBGGRR
  bool has_background = false;
  std::uint32_t background = 0xFFFFFF;  // 0x00BBGGRR
};

}  // namespace ui
