// SHA-1 (FIPS 180-4) as lower-case hexadecimal, for the legacy form's signature.
#pragma once

#include <memory>
#include <string>

class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;

  void Update(const std::string& text);
  // The digest of everything given since the start (or the last Final), as 40 lower-case
  // hex digits; the object is then ready for a new text.
  std::string Final();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string Sha1Hex(const std::string& text);
