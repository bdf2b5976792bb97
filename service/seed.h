// Demo data of a fresh service: accounts, rooms of every template in the lobby tabs, gifts,
// room emoji and their pictures. See service/README.md for the accounts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "service/sqlite_db.h"

namespace talvo::service {

// Password of every demo account.
inline constexpr std::string_view kDemoPassword = "talvo123";

// Fills an empty database (inside the caller's transaction) and writes the pictures below
// static_dir.
void SeedDemoData(SqliteDb& db, const std::filesystem::path& static_dir);

// The benchmark tab (talvo-service --bench-rooms N): rooms of a template of their own, so they
// show in that tab only, each owned by an account of its own with its own avatar picture.
inline constexpr int kBenchTemplet = 9;
inline constexpr const char* kBenchTabName = "压测";
inline constexpr std::int64_t kBenchFirstUid = 20001;

// Replaces the benchmark tab and its rooms and owners (inside the caller's transaction) with
// `count` open rooms; 0 removes them.
void SeedBenchRooms(SqliteDb& db, const std::filesystem::path& static_dir, int count);

}  // namespace talvo::service
