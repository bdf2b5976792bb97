// The request log's writer: lines handed from many threads come out whole, each thread's in
// its order, none lost; Flush waits for the lines handed before it, and destruction writes
// the rest.
#include "service/line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scoped_temp_dir.h"

namespace talvo::service {
namespace {

std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LineWriterTest, LinesFromManyThreadsComeOutWholeInTheirOrderAndNoneIsLost) {
  constexpr int kThreads = 6;
  constexpr int kLines = 2000;
  ScopedTempDir temp;
  const auto path = std::filesystem::path(temp.path()) / "log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    LineWriter writer(fd);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&writer, t] {
        for (int i = 0; i < kLines; ++i) {
          writer.Write("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                       std::string(i % 97, 'x') + "\n");
        }
      });
    }
    for (auto& thread : threads) thread.join();
    writer.Write("last\n");  // left to the destructor
  }
  ::close(fd);

  const auto lines = LinesOf(path);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines + 1));
  EXPECT_EQ(lines.back(), "last");
  std::map<int, int> next;  // by thread, the line it writes next
  for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string word, filler;
    int t = -1, i = -1;
    in >> word >> t >> word >> i >> filler;
    ASSERT_TRUE(t >= 0 && t < kThreads) << lines[n];
    ASSERT_EQ(i, next[t]) << "line " << n << ": " << lines[n];
    EXPECT_EQ(filler, std::string(i % 97, 'x')) << lines[n];
    ++next[t];
  }
}

TEST(LineWriterTest, FlushReturnsOnceTheLinesBeforeItAreWritten) {
  ScopedTempDir temp;
  const auto path = std::filesystem::path(temp.path()) / "log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  LineWriter writer(fd);
  for (int round = 1; round <= 50; ++round) {
    writer.Write("round " + std::to_string(round) + "\n");
    writer.Flush();
    const auto lines = LinesOf(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(round));
    EXPECT_EQ(lines.back(), "round " + std::to_string(round));
  }
  writer.Flush();  // with nothing handed: at once
  ::close(fd);
}

}  // namespace
}  // namespace talvo::service
