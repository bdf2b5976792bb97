// Demo data of a fresh service: accounts, rooms of every template in the lobby tabs, gifts,
// room emoji and their pictures. See service/README.md for the accounts.
#pragma once

#include <filesystem>
#include <string_view>

#include "service/sqlite_db.h"

namespace talvo::service {

// Password of every demo account.
inline constexpr std::string_view kDemoPassword = "talvo123";

// Fills an empty database (inside the caller's transaction) and writes the pictures below
// static_dir.
void SeedDemoData(SqliteDb& db, const std::filesystem::path& static_dir);

}  // namespace talvo::service
