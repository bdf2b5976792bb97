// The pipe the server's pipe sink writes: made where only the user can reach it, removed with
// the kit; its read end never waits, keeps a frame split between two writes, and starts empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audiohook/music_pipe.h"
#include "scoped_temp_dir.h"

namespace {

using audiohook::kFrameBytes;
using audiohook::MusicPipe;
using audiohook::PipeFeed;

std::vector<std::uint8_t> Counting(std::size_t size, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(size);
  // The sum wraps at 256, so a long run repeats: starting from 1, index 255 holds 0 again.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST(MusicPipeTest, MadePrivateAndRemovedWithTheKitOrNotAtAll) {
  ScopedTempDir dir;
  std::string folder;
  {
    std::optional<MusicPipe> pipe = MusicPipe::Make(dir.path());
    ASSERT_TRUE(pipe.has_value());
    struct stat info {};
    ASSERT_EQ(::stat(pipe->path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    folder = std::filesystem::path(pipe->path()).parent_path().string();
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "no one else reads the music or feeds the kit";
    // Searching backwards from position 0 can match only at 0, so this asks whether the folder's
    // path begins with the base.
    EXPECT_EQ(folder.rfind(dir.path(), 0), 0u);
    // Moved, it is removed once, by its last owner.
    MusicPipe moved = std::move(*pipe);
    // The optional still holds the moved-from pipe, and destroying that must leave the files to
    // the new owner. They go when `moved` leaves the scope, so the folder is checked after the
    // brace.
    pipe.reset();
    EXPECT_TRUE(std::filesystem::exists(moved.path()));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));

  std::filesystem::create_directory(dir.path() + "a b");
  // An empty base, a relative one, one with a space and one that does not exist are each refused.
  for (const std::string& base : {std::string(), std::string("relative/dir"), dir.path() + "a b",
                                  dir.path() + "missing"}) {
    EXPECT_FALSE(MusicPipe::Make(base).has_value()) << base;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "a b")) << "a refused pipe leaves nothing behind";
}

TEST(MusicPipeTest, TheFeedNeverWaitsAndKeepsASplitFrame) {
  int ends[2];
  // Non-blocking ends let a read of the empty pipe return at once; a blocking read would hang the
  // first step, as the write end is still open.
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  PipeFeed feed(ends[0]);
  const auto write = [&](const std::vector<std::uint8_t>& bytes) {
    // A fatal failure here returns from the lambda only; the test itself goes on.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  std::array<std::uint8_t, 3 * kFrameBytes> out{};
  // With 4-byte frames, the third step writes bytes 8 to 13 and gets 8 to 11; 12 and 13 are held
  // back until 14 and 15 arrive, so the fourth starts at 12. Bytes 16 to 19 do not fit a room of 3
  // and must still come first in the sixth.
  const struct {
    const char* name;
    std::size_t written;  // counting on from the last byte written
    std::size_t room;
    std::size_t taken;
    std::uint8_t first;  // the first byte taken
  } steps[] = {
      {"nothing there", 0, out.size(), 0, 0},
      {"two frames", 2 * kFrameBytes, out.size(), 2 * kFrameBytes, 0},
      {"a frame and a half", kFrameBytes + 2, out.size(), kFrameBytes, 8},
      {"the half's other half", 2, out.size(), kFrameBytes, 12},
      {"less room than a frame", kFrameBytes, kFrameBytes - 1, 0, 0},
      {"more there than room", 3 * kFrameBytes, 2 * kFrameBytes, 2 * kFrameBytes, 16},
      {"the rest", 0, out.size(), 2 * kFrameBytes, 24},
  };
  std::uint8_t next = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    write(Counting(step.written, next));
    next = static_cast<std::uint8_t>(next + step.written);
    const std::size_t taken = feed.Take(std::span(out.data(), step.room));
    ASSERT_EQ(taken, step.taken);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken)),
              Counting(taken, step.first));
  }
  ::close(ends[1]);
  EXPECT_EQ(feed.Take(out), 0u) << "the writer gone";
}

TEST(MusicPipeTest, AFeedStartsWithoutWhatWaitedInThePipe) {
  ScopedTempDir dir;
  std::optional<MusicPipe> pipe = MusicPipe::Make(dir.path());
  ASSERT_TRUE(pipe.has_value());
  // The server holds its end open for reading and writing, as the pipe sink does.
  const int server = ::open(pipe->path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // With no reader yet, a write-only non-blocking open would fail with ENXIO; on Linux a
  // read-write open needs no peer.
  ASSERT_GE(server, 0);
  const std::vector<std::uint8_t> stale = Counting(6000, 1);  // more than one drain read
  ASSERT_EQ(::write(server, stale.data(), stale.size()), static_cast<ssize_t>(stale.size()));
  // Opened only after the stale write, since it is the opening that has to discard what waits.
  std::unique_ptr<audiohook::MusicFeed> feed = pipe->OpenFeed();
  ASSERT_TRUE(feed);
  std::array<std::uint8_t, 64> out{};
  EXPECT_EQ(feed->Take(out), 0u);
  // Two whole frames, so no part frame is held back, and values from 100 differ from the stale
  // run's start at 1.
  const std::vector<std::uint8_t> fresh = Counting(8, 100);
  ASSERT_EQ(::write(server, fresh.data(), fresh.size()), 8);
  ASSERT_EQ(feed->Take(out), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8), fresh);
  ::close(server);
}

}  // namespace
