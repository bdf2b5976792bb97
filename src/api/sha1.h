// SHA-1 (FIPS 180-4) as the legacy form API signs with it: text in, 40 lower-case hexadecimal
// digits out.
#pragma once

#include <nettle/sha1.h>

#include <string>
#include <string_view>

class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;

  // Adds text to the digest; any number of calls, of any length.
  void Update(std::string_view text);
  // The digest of everything added since construction or the last Final, as 40 lower-case
  // hexadecimal digits; the object then starts afresh for the next text.
  std::string Final();

 private:
  sha1_ctx context_;
};

// The SHA-1 of one text, as Sha1::Final gives it.
std::string Sha1Hex(std::string_view text);
