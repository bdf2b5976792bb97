// A record's fields listed once, each under the name it has on the other side (a JSON key or
// an SQL result column), so that writing or reading a whole record is one walk over its table
// instead of a hand-kept line per field that can drift from the query or the client's keys.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace talvo::service {

template <typename Record>
struct Field {
  using Member = std::variant<std::string Record::*, int Record::*, std::int64_t Record::*,
                              bool Record::*>;
  const char* name;
  Member member;
};

}  // namespace talvo::service
