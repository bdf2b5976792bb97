// The one set of rules by which the program reads JSON sent by the service.
//
// Every reader takes an object and a key (exact, case-sensitive). A missing key, a null
// value, a value that is not an object where keys are read, or a value of a type the
// field has no reading for gives the empty text, 0 or false. No reader throws or reports
// an error, whatever the JSON holds.
//
//   field type | string                  | integer      | real                 | true / false
//   text       | the string              | decimal text | printf "%.17g" text  | "true" / "false"
//   integer    | leading decimal number  | the value    | truncated toward 0   | 1 / 0
//   flag       | false                   | != 0         | != 0                 | the value
//   list       | empty                   | empty        | empty                | empty
//
// Integers outside the field's range are clamped to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

// The member `key` of `object`, or a null value when `object` is not an object or lacks it.
const Json::Value& JsonMember(const Json::Value& object, const char* key);

// A value read by the text rule (used for list elements and whole values).
std::string JsonValueText(const Json::Value& value);
// A value read by the integer rules.
int JsonValueInt(const Json::Value& value);
int64_t JsonValueInt64(const Json::Value& value);

std::string JsonString(const Json::Value& object, const char* key);
int JsonInt(const Json::Value& object, const char* key);
int64_t JsonInt64(const Json::Value& object, const char* key);
bool JsonBool(const Json::Value& object, const char* key);
// Strings give their leading decimal number (with fraction and exponent), booleans 1 / 0.
double JsonDouble(const Json::Value& object, const char* key);

// The elements of a list value: an array's elements in order, an object's member values in
// ascending order of their keys, nothing for any other value.
std::vector<Json::Value> JsonElements(const Json::Value& list);
// The list member `key` with each element read by the text rule.
std::vector<std::string> JsonStringList(const Json::Value& object, const char* key);

// Parses `text` as JSON; true only for a JSON object (`out` then holds it). Never throws: a
// text nested too deep for the library is refused like any other that is not JSON.
bool ParseJsonObject(std::string_view text, Json::Value& out);

// The text-to-number conversion: leading white space skipped, one optional sign, then
// decimal digits up to the first other character; 0 without digits; saturates on overflow.
int StringToInt(std::string_view text);
int64_t StringToInt64(std::string_view text);

