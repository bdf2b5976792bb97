// Values that go into a URL path.
#pragma once

#include <string>

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), so a
// value cannot add path segments, a query or a fragment.
std::string EncodePathSegment(const std::string& value);
