// From a passphrase to the 16-byte database key, and from the database key to the key and
// IV of each page: the AES-128 page-encryption scheme of wxSQLite3, which the program's
// existing databases use. Every digest is MD5.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sqlcodec {

using Block = std::array<uint8_t, 16>;
using DatabaseKey = Block;
using PaddedPassphrase = std::array<uint8_t, 32>;

// The first 32 passphrase bytes, filled up to 32 with the start of the fixed pad.
PaddedPassphrase PadPassphrase(std::string_view passphrase);
// MD5 of the pad chained 51 times; the same for every passphrase.
Block OwnerDigest();
// The padded passphrase run through RC4 twenty times, keyed by the owner digest XOR round.
PaddedPassphrase ScrambledPassphrase(const PaddedPassphrase& padded);
DatabaseKey DeriveDatabaseKey(std::string_view passphrase);

// Pages are numbered from 1.
Block PageKey(const DatabaseKey& key, uint32_t page);
// Independent of the key.
Block PageIv(uint32_t page);

}  // namespace sqlcodec
