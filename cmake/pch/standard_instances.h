// Part of the test programs' precompiled headers (cmake/TalvoBuildSpeed.cmake). Clang builds a
// precompiled header with -fpch-instantiate-templates, so templates used here are instantiated
// once, in the header, instead of in every file that uses them: std::regex's compiler and
// matchers took up to a fifth of the compile time of an end-to-end test program. Never called.
#pragma once

#include <regex>
#include <string>

#ifdef __clang__
inline void TalvoPchRegexInstances() {
  const auto use = []<typename Char>(Char) {
    using String = std::basic_string<Char>;
    const std::basic_regex<Char> pattern;
    const String text;
    std::match_results<typename String::const_iterator> match;
    (void)std::regex_search(text, match, pattern);
    (void)std::regex_search(text, pattern);
    (void)std::regex_match(text, match, pattern);
    (void)std::regex_match(text, pattern);
    using Iterator = std::regex_iterator<typename String::const_iterator>;
    for (Iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    }
    (void)std::regex_replace(text, pattern, text);
  };
  use(char{});
  use(wchar_t{});
}
#endif
