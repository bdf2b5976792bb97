// Records made of many texts list their keys once, as a table of fields, and read or write
// them all in table order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <json/value.h>

#include "common/json/json_read.h"

template <typename Record>
struct JsonTextField {
  const char* key;
  std::string Record::*field;
};

// Each field by the text rule of json_read.h.
template <typename Record, size_t N>
void ReadJsonTextFields(const Json::Value& object, const JsonTextField<Record> (&fields)[N],
                        Record& record) {
  for (const auto& f : fields) record.*(f.field) = JsonString(object, f.key);
}

// Each non-empty field as a JSON string under its key; empty fields are left out.
template <typename Record, size_t N>
void WriteNonEmptyJsonTextFields(const Record& record, const JsonTextField<Record> (&fields)[N],
                                 Json::Value& object) {
  for (const auto& f : fields) {
    const std::string& text = record.*(f.field);
    if (!text.empty()) object[f.key] = text;
  }
}

// One record per element of a list value (see JsonElements), each built from its element.
// Read in place: a page of hundreds of records is not copied first.
template <typename Record>
std::vector<Record> ReadJsonRecordList(const Json::Value& list) {
  std::vector<Record> records;
  if (!list.isArray() && !list.isObject()) return records;
  records.reserve(list.size());
  for (const Json::Value& element : list) records.emplace_back(element);
  return records;
}
