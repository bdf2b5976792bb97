/*
 * Finds a module's build id by walking its mapped ELF image: header, program headers, then the
 * notes in each PT_NOTE segment. ReadElfBuildId passes each range to the caller's callback before
 * reading it, and FindBuildIdNote then keeps within the segment size it is given. A result of 0
 * means no id was found.
 */
#include "app/crash/elf_build_id.h"

#include <elf.h>
#include <link.h>

#include <cstring>

namespace crash {
namespace {

constexpr uint32_t kGnuNoteNameSize = 4;  // "GNU\0"

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Scans one PT_NOTE segment for the NT_GNU_BUILD_ID note.
size_t FindBuildIdNote(uint64_t notes, size_t size, uint8_t* out, size_t cap) {
  size_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= size) {
    const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(notes + at);
    const size_t name_at = at + sizeof(ElfW(Nhdr));
    // Name and descriptor are each padded to 4 bytes: a 4-byte name and 20-byte id after the
    // 12-byte note header put next at at + 36.
    const size_t desc_at = name_at + Align4(note->n_namesz);
    const size_t next = desc_at + Align4(note->n_descsz);
    // Checked before name or descriptor is read, so a note running past the segment ends the scan.
    if (next > size) return 0;
    const auto* name = reinterpret_cast<const char*>(notes + name_at);
    if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == kGnuNoteNameSize &&
        std::memcmp(name, "GNU", kGnuNoteNameSize) == 0) {
      const size_t len = note->n_descsz < cap ? note->n_descsz : cap;
      std::memcpy(out, reinterpret_cast<const void*>(notes + desc_at), len);
      return len;
    }
    at = next;
  }
  return 0;
}

}  // namespace

size_t ReadElfBuildId(uint64_t base, ReadableRange readable, uint8_t* out, size_t cap) {
  if (!readable(base, sizeof(ElfW(Ehdr)))) return 0;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base);
  // The entry size must match because ph[i] below steps by sizeof(ElfW(Phdr)).
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_phentsize != sizeof(ElfW(Phdr))) {
    return 0;
  }
  const uint64_t phdrs = base + header->e_phoff;
  if (!readable(phdrs, size_t{header->e_phnum} * sizeof(ElfW(Phdr)))) return 0;
  const auto* ph = reinterpret_cast<const ElfW(Phdr)*>(phdrs);

  // `base` is where the file's start is mapped: the first loaded segment's page, whose
  // address lies as far below the segment's p_vaddr as the file's start lies below p_offset.
  const ElfW(Phdr)* first_load = nullptr;
  for (size_t i = 0; i < header->e_phnum; ++i) {
    if (ph[i].p_type == PT_LOAD && (!first_load || ph[i].p_vaddr < first_load->p_vaddr)) {
      first_load = &ph[i];
    }
  }
  if (!first_load) return 0;
  // For p_vaddr 0x401000, p_offset 0x1000 and base 0x400000, the bias is 0.
  const uint64_t bias = base - (first_load->p_vaddr - first_load->p_offset);

  for (size_t i = 0; i < header->e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    const uint64_t notes = bias + ph[i].p_vaddr;
    // An unreadable segment is skipped, since a later one may hold the id.
    if (!readable(notes, ph[i].p_memsz)) continue;
    if (size_t len = FindBuildIdNote(notes, ph[i].p_memsz, out, cap)) return len;
  }
  return 0;
}

}  // namespace crash
