// The operating-system version, for the legacy API's "sys_version".
#pragma once

#include <string>

// Kernel major × 100 + minor (6.1 gives 601), cached after the first success; -1 when unknown.
int GetOSVersion();
// "Linux 6.1" for 601; "[-1]" (the number in brackets) when the version is unknown.
std::string GetOSVersionString();
std::string FormatOSVersion(int version);
// Reads "6.1.0-13-amd64" style release texts; -1 when there are no two leading numbers.
int ParseKernelRelease(const std::string& release);
