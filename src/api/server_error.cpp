/*
 * Returns the text of the first table entry equal to the code, else the code itself, widened.
 */
#include "api/server_error.h"

#include "api/api_constants.h"
#include "platform/base/string_util.h"

std::wstring ServerErrorMessage(const std::string& code) {
  for (const auto& error : api_protocol::kServerErrorTexts) {
    if (code == error.code) return error.text;
  }
  return nbase::UTF8ToWide(code);
}
