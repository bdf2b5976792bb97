// Folders the test runner names in the environment (see talvo_add_test): the source tree and
// the shared test vectors.
#pragma once

#include <cstdlib>
#include <string>

namespace talvo_test {

inline std::string SourceDir() {
  const char* dir = std::getenv("TALVO_SOURCE_DIR");
  return dir ? dir : ".";
}

// The program's theme in the source tree.
inline std::string ThemeDir() { return SourceDir() + "/resources/themes/default"; }

inline std::string VectorsDir() {
  const char* dir = std::getenv("TALVO_VECTORS_DIR");
  return dir ? dir : "../../shared/vectors";
}

}  // namespace talvo_test
