// JSON that the client writes: compact (no white space), the members of every object in
// ascending byte order of their keys, UTF-8 text as is, no line feed at the end.
#pragma once

#include <string>

#include <json/value.h>

std::string WriteCompactJson(const Json::Value& value);
