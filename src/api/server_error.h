// The text shown for a refused reply's "msg": the service's account error codes become
// their Chinese texts, anything else passes through unchanged.
#pragma once

#include <string>

std::wstring ServerErrorMessage(const std::string& code);
