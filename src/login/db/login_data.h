// One remembered login, as the login-records database keeps it.
#pragma once

#include <cstdint>
#include <string>

// `status` of a record.
inline constexpr uint8_t kLoginStatusLatest = 1;   // the most recent login
inline constexpr uint8_t kLoginStatusEarlier = 2;  // every earlier one

struct LoginData {
  std::string uid;       // the account (UTF-8), key of the record
  std::string name;      // UTF-8
  std::string password;  // in clear in memory; enciphered only in the database
  uint8_t type = 0;
  uint8_t status = 0;
  uint8_t remember = 0;   // 0 or 1: the user chose to remember the password
  uint8_t autologin = 0;  // 0 or 1
};
