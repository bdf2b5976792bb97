// A 2x2 red PNG made by an independent encoder, and a few files that are not pictures.
#pragma once

#include <string>

namespace talvo_test {

inline const std::string& TinyPng() {
  static const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02"
      "\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00"
      "\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
      "\x82",
      73);
  return png;
}

// The PNG cut inside its image data, as an interrupted download leaves it.
inline std::string TruncatedPng() { return TinyPng().substr(0, 45); }

inline std::string HtmlPage() { return "<html><body>502 Bad Gateway</body></html>"; }

}  // namespace talvo_test
