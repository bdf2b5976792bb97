// Folders the tests read: the source tree and the test vectors. The environment (set by CTest,
// see talvo_add_test) wins; a test binary started by hand falls back to the tree it was built
// from.
#pragma once

#include <cstdlib>
#include <string>

namespace talvo_test {

inline std::string SourceDir() {
  const char* dir = std::getenv("TALVO_SOURCE_DIR");
  return dir ? dir : TALVO_TEST_SOURCE_DIR;
}

// The program's theme in the source tree.
inline std::string ThemeDir() { return SourceDir() + "/resources/themes/default"; }

inline std::string VectorsDir() {
  const char* dir = std::getenv("TALVO_VECTORS_DIR");
  return dir ? std::string(dir) : SourceDir() + "/tests/data/vectors";
}

}  // namespace talvo_test
