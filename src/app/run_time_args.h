// The run-time arguments: the parsed command line, also a small key/value blackboard between
// the login, lobby and shut-down code. Touched only by the UI thread (and before and after
// its loop), so it takes no lock.
//
// Items have the form " /key:value ". A value holding "/" or "%" is written with
// FormatRunTimeArgItem, which escapes those two characters as "%2F" and "%25", and
// ParseCommandLine undoes that; every other value is written as it is.
#pragma once

#include <map>
#include <string>

using RunTimeArgMap = std::map<std::wstring, std::wstring>;

// The process-wide map; writers set values directly: RunTimeArgs()[L"Restart"] = L"true".
RunTimeArgMap& RunTimeArgs();

// Splits at every "/" (runs count as one, empty pieces dropped), then each item at its first
// ":" into key and value (neither trimmed). Items without ":" or with an empty key are
// skipped; a later item replaces an earlier one with the same key.
void ParseCommandLine(const std::wstring& command_line);

// The value, or "" when the key is absent (the key is not created).
std::wstring GetRunTimeArg(const std::wstring& key);
void EraseExitWhyArg();

// " /key:value " with "%" and "/" in the value escaped.
std::wstring FormatRunTimeArgItem(const std::wstring& key, const std::wstring& value);

// The command-line text of main()'s arguments: argv[1..] (UTF-8) joined with blanks.
std::wstring CommandLineFromArgv(int argc, const char* const* argv);
