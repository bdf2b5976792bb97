// The GNU build id of an ELF module mapped in this process, read from its program headers'
// notes in memory. Signal-safe: plain reads of memory the caller has vouched for, no calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

// Whether `size` bytes at `address` lie in readable memory of this process.
using ReadableRange = bool (*)(uint64_t address, size_t size);

// Copies the build id of the module whose ELF header is mapped at `base` into `out` (at most
// `cap` bytes) and returns its length; 0 when there is none or the memory is not readable.
size_t ReadElfBuildId(uint64_t base, ReadableRange readable, uint8_t* out, size_t cap);

}  // namespace crash
