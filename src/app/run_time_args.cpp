/*
 * Reads a command line into a process-wide key/value map and writes single items in the same form.
 * ParseCommandLine splits at slashes before it unescapes values, so an escaped slash stays inside
 * its value. FormatRunTimeArgItem escapes the value only, so a key must hold no slash or colon to
 * be read back unchanged.
 */
#include "app/run_time_args.h"

#include "app/app_constants.h"
#include "platform/base/string_util.h"

namespace {

std::wstring UnescapeValue(const std::wstring& value) {
  std::wstring out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Two characters must follow the percent sign; a shorter tail or another code is copied as it
    // stands. Decoded text is not scanned again, so "%252F" gives "%2F" and not "/".
    if (value[i] == L'%' && i + 2 < value.size()) {
      std::wstring code = nbase::MakeUpperString(std::wstring_view(value).substr(i + 1, 2));
      if (code == L"2F" || code == L"25") {
        out.push_back(code == L"2F" ? L'/' : L'%');
        i += 2;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

}  // namespace

RunTimeArgMap& RunTimeArgs() {
  static RunTimeArgMap args;
  return args;
}

void ParseCommandLine(const std::wstring& command_line) {
  for (const std::wstring& item : nbase::StringSplit(command_line, L"/")) {
    if (item.empty()) continue;
    // Only the first colon separates, so "a:b:c" gives key "a" and value "b:c".
    size_t colon = item.find(L':');
    if (colon == std::wstring::npos || colon == 0) continue;
    RunTimeArgs()[item.substr(0, colon)] = UnescapeValue(item.substr(colon + 1));
  }
}

std::wstring GetRunTimeArg(const std::wstring& key) {
  auto it = RunTimeArgs().find(key);
  return it == RunTimeArgs().end() ? std::wstring() : it->second;
}

void EraseExitWhyArg() { RunTimeArgs().erase(app_names::kArgExitWhy); }

std::wstring FormatRunTimeArgItem(const std::wstring& key, const std::wstring& value) {
  std::wstring escaped;
  escaped.reserve(value.size());
  for (wchar_t c : value) {
    if (c == L'%') escaped += L"%25";
    else if (c == L'/') escaped += L"%2F";
    else escaped.push_back(c);
  }
  return L" /" + key + L":" + escaped + L" ";
}

std::wstring CommandLineFromArgv(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined.push_back(' ');
    joined += argv[i];
  }
  return nbase::UTF8ToWide(joined);
}
