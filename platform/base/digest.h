// Message digests and random identifiers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nbase {

// The lower-case hexadecimal MD5 digest.
std::string MD5Hex(std::string_view data);

// Fills `out` from the kernel's generator (getrandom); false when it cannot be had.
bool RandomBytes(void* out, size_t size);

// A random (version 4) UUID in its lower-case text form, e.g.
// "1b4e28ba-2fa1-4d3b-9a3c-0e7f5c6d8a90".
std::string GenerateUUID();

}  // namespace nbase
