// The picture cache: one decoded picture per file, shared by its holders; what no one holds is
// kept within a byte limit, least recently used first out; a file changed on disk is read again.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "platform/base/message_loop.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/image.h"
#include "platform/ui/internal/image_cache.h"
#include "scoped_temp_dir.h"

namespace {

using ui::internal::ImageCache;
using ui::internal::ImageData;

class ImageCacheTest : public ::testing::Test {
 protected:
  std::wstring WritePng(const std::string& name, int size = 16, QColor color = QColor(200, 30, 30)) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    const std::string path = dir_.path() + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return nbase::UTF8ToWide(path);
  }
  // What one cached 16 x 16 picture costs the cache.
  size_t EntryBytes() {
    ImageCache probe;
    const std::wstring path = WritePng("probe.png");
    auto data = probe.Acquire(path);
    probe.Release(data);
    return probe.CachedBytes();
  }
  // Looks the file up and lets go of it at once, as a control shown and dropped does.
  static void Touch(ImageCache& cache, const std::wstring& path) {
    auto data = cache.Acquire(path);
    ASSERT_NE(data, nullptr);
    cache.Release(data);
  }

  ScopedTempDir dir_;
};

TEST_F(ImageCacheTest, OneFileIsDecodedOnceAndShared) {
  ImageCache cache;
  const std::wstring path = WritePng("a.png");
  auto first = cache.Acquire(path);
  auto second = cache.Acquire(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->image.width(), 16);
  EXPECT_EQ(cache.UnheldBytes(), 0u);  // held: not counted against the limit
  cache.Release(first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(cache.UnheldBytes(), 0u);  // one holder left
  cache.Release(second);
  EXPECT_EQ(cache.UnheldBytes(), cache.CachedBytes());
  EXPECT_TRUE(cache.Contains(path));
}

TEST_F(ImageCacheTest, UnheldPicturesStayWithinTheLimitLeastRecentlyUsedFirstOut) {
  ImageCache cache;
  cache.SetByteLimit(3 * EntryBytes());
  std::vector<std::wstring> paths;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) paths.push_back(WritePng(name));
  const std::wstring &a = paths[0], &b = paths[1], &c = paths[2], &d = paths[3], &e = paths[4];

  Touch(cache, a);
  Touch(cache, b);
  Touch(cache, c);
  Touch(cache, a);  // a is used again: b is now the least recently used
  Touch(cache, d);
  EXPECT_FALSE(cache.Contains(b));
  EXPECT_TRUE(cache.Contains(a));
  EXPECT_TRUE(cache.Contains(c));
  EXPECT_TRUE(cache.Contains(d));
  Touch(cache, e);
  EXPECT_FALSE(cache.Contains(c));
  EXPECT_LE(cache.UnheldBytes(), cache.GetByteLimit());

  // A lower limit drops at once, oldest first.
  cache.SetByteLimit(EntryBytes());
  EXPECT_FALSE(cache.Contains(a));
  EXPECT_FALSE(cache.Contains(d));
  EXPECT_TRUE(cache.Contains(e));
}

TEST_F(ImageCacheTest, HeldPicturesStayWhateverTheLimitAndAreCountedOnceLetGo) {
  ImageCache cache;
  const size_t entry = EntryBytes();
  cache.SetByteLimit(2 * entry);
  const std::wstring held_path = WritePng("held.png");
  auto held = cache.Acquire(held_path);
  ASSERT_NE(held, nullptr);
  for (int i = 0; i < 6; ++i) Touch(cache, WritePng("other" + std::to_string(i) + ".png"));

  // The oldest of all, yet kept: a holder shows it, and the same picture is found again.
  EXPECT_TRUE(cache.Contains(held_path));
  auto again = cache.Acquire(held_path);
  EXPECT_EQ(again.get(), held.get());
  cache.Release(again);
  EXPECT_EQ(cache.UnheldBytes(), 2 * entry);
  EXPECT_EQ(cache.CachedBytes(), 3 * entry);

  // Let go, it joins the unheld pictures as the most recently used one.
  cache.Release(held);
  EXPECT_TRUE(cache.Contains(held_path));
  EXPECT_EQ(cache.CachedBytes(), 2 * entry);
  EXPECT_LE(cache.UnheldBytes(), cache.GetByteLimit());
}

TEST_F(ImageCacheTest, AFileChangedOnDiskIsReadAgainAndOldHoldersKeepTheirs) {
  namespace fs = std::filesystem;
  ImageCache cache;
  const std::wstring path = WritePng("avatar.png", 16, QColor(255, 0, 0));
  auto old_picture = cache.Acquire(path);
  ASSERT_NE(old_picture, nullptr);

  // Another size.
  WritePng("avatar.png", 24, QColor(0, 0, 255));
  auto bigger = cache.Acquire(path);
  ASSERT_NE(bigger, nullptr);
  EXPECT_NE(bigger.get(), old_picture.get());
  EXPECT_EQ(bigger->image.width(), 24);
  EXPECT_EQ(old_picture->image.width(), 16);
  EXPECT_EQ(old_picture->image.pixelColor(0, 0), QColor(255, 0, 0));

  // Same size and the same length of file: only its time tells.
  const fs::path file = nbase::WideToUTF8(path);
  const auto written = fs::last_write_time(file);
  WritePng("avatar.png", 24, QColor(0, 255, 0));
  fs::last_write_time(file, written + std::chrono::seconds(2));
  auto green = cache.Acquire(path);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->image.pixelColor(0, 0), QColor(0, 255, 0));

  // Unchanged: the cached picture.
  auto same = cache.Acquire(path);
  EXPECT_EQ(same.get(), green.get());
  for (auto* data : {&old_picture, &bigger, &green, &same}) cache.Release(*data);
}

TEST_F(ImageCacheTest, AnUnreadableFileIsNotKeptOnceItCanBeRead) {
  ImageCache cache;
  const std::wstring path = nbase::UTF8ToWide(dir_.path() + "late.png");
  EXPECT_EQ(cache.Acquire(path), nullptr);
  EXPECT_EQ(cache.Acquire(path), nullptr);
  EXPECT_FALSE(cache.Contains(path));
  { std::ofstream(nbase::WideToUTF8(path)) << "not a picture"; }
  EXPECT_EQ(cache.Acquire(path), nullptr);
  WritePng("late.png");
  auto data = cache.Acquire(path);
  ASSERT_NE(data, nullptr);
  cache.Release(data);

  // Failures take room too, so that many of them stay bounded.
  cache.SetByteLimit(2 * EntryBytes());
  for (int i = 0; i < 200; ++i) cache.Acquire(nbase::UTF8ToWide(dir_.path() + "none" + std::to_string(i)));
  EXPECT_LE(cache.CachedBytes(), cache.GetByteLimit());
}

// The program's own pictures do not change while it runs: one decoded from the shipped folder
// is not checked on disk again, even off the loop, where every other look-up checks. One not
// yet readable is looked for until it is; a folder whose name only begins the same is not
// the shipped one.
TEST_F(ImageCacheTest, AShippedPictureIsCheckedUntilDecodedAndNotAfter) {
  namespace fs = std::filesystem;
  ImageCache cache;
  fs::create_directories(dir_.path() + "app");
  fs::create_directories(dir_.path() + "app_data");
  cache.SetShippedFolder(nbase::UTF8ToWide(dir_.path() + "app/"));
  const std::wstring shipped = nbase::UTF8ToWide(dir_.path() + "app/face.png");
  const std::wstring beside = nbase::UTF8ToWide(dir_.path() + "app_data/face.png");

  EXPECT_EQ(cache.Acquire(shipped), nullptr);
  WritePng("app/face.png", 16);
  WritePng("app_data/face.png", 16);
  auto first = cache.Acquire(shipped);
  auto beside_first = cache.Acquire(beside);
  ASSERT_TRUE(first && beside_first);

  WritePng("app/face.png", 24);
  WritePng("app_data/face.png", 24);
  auto again = cache.Acquire(shipped);
  auto beside_again = cache.Acquire(beside);
  ASSERT_TRUE(again && beside_again);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(again->image.width(), 16);
  EXPECT_EQ(beside_again->image.width(), 24);

  // Without a shipped folder every look-up checks again.
  cache.SetShippedFolder(L"");
  auto unshipped = cache.Acquire(shipped);
  ASSERT_NE(unshipped, nullptr);
  EXPECT_EQ(unshipped->image.width(), 24);
  for (auto* data : {&first, &beside_first, &again, &beside_again, &unshipped}) cache.Release(*data);
}

// On the UI loop a file is checked on disk once per turn: looked up again in the same turn it
// is not checked (a replacement goes unseen), and the next turn, be it the next task, a Qt
// event after the tasks or a timer's wake-up, sees it replaced. Off the loop every look-up
// checks (the test above).
TEST_F(ImageCacheTest, OnTheUiLoopAFileIsCheckedOncePerTurnAndALaterTurnSeesItReplaced) {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  ImageCache cache;
  const std::wstring path = WritePng("avatar.png", 16);
  const std::wstring missing = nbase::UTF8ToWide(dir_.path() + "late.png");
  std::shared_ptr<const ImageData> first, same_turn, none, next_task, after_tasks, after_wake, late;
  loop.PostTask([&] {
    first = cache.Acquire(path);
    none = cache.Acquire(missing);
    WritePng("avatar.png", 24);
    WritePng("late.png", 8);
    same_turn = cache.Acquire(path);
    none = cache.Acquire(missing);
    loop.PostTask([&] {
      next_task = cache.Acquire(path);
      late = cache.Acquire(missing);
      WritePng("avatar.png", 32);
      QMetaObject::invokeMethod(qApp, [&] {
        after_tasks = cache.Acquire(path);
        WritePng("avatar.png", 40);
        QTimer::singleShot(0, qApp, [&] {
          after_wake = cache.Acquire(path);
          loop.Quit();
        });
      }, Qt::QueuedConnection);
    });
  });
  loop.Run();
  ASSERT_TRUE(first && same_turn && next_task && after_tasks && after_wake && late);
  EXPECT_EQ(same_turn.get(), first.get());
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(first->image.width(), 16);
  EXPECT_EQ(next_task->image.width(), 24);
  EXPECT_EQ(late->image.width(), 8);
  EXPECT_EQ(after_tasks->image.width(), 32);
  EXPECT_EQ(after_wake->image.width(), 40);
  for (auto* data : {&first, &same_turn, &next_task, &after_tasks, &after_wake, &late}) cache.Release(*data);
}

// Controls hold what they show, shared with every other control and ui::Image of the file;
// what they let go of is subject to the process cache's limit.
class ShowingControl : public ui::Control {
 public:
  using ui::Control::ReleaseShownImages;
  using ui::Control::ShownImage;
};

TEST_F(ImageCacheTest, ControlsShowingOneFileShareItAndKeepItAlive) {
  ImageCache& cache = ImageCache::Instance();
  const size_t limit = cache.GetByteLimit();
  cache.SetByteLimit(0);  // nothing is kept that no one holds
  const std::wstring path = WritePng("cover.png");
  {
    ShowingControl first;
    ShowingControl second;
    const ui::Image* a = first.ShownImage(path);
    const ui::Image* b = second.ShownImage(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->data(), b->data());
    ui::Image image;
    ASSERT_TRUE(image.Load(path));
    EXPECT_EQ(image.data(), a->data());
    image.Clear();
    first.ReleaseShownImages();
    EXPECT_TRUE(cache.Contains(path));  // the second control still shows it
    second.SetBkImage(L"other.png");     // a new image value lets go of the old pictures
    EXPECT_FALSE(cache.Contains(path));
    EXPECT_EQ(first.ShownImage(nbase::UTF8ToWide(dir_.path() + "missing.png")), nullptr);
  }
  cache.SetByteLimit(limit);
}

TEST_F(ImageCacheTest, ThreadsLookUpAndLetGoTogether) {
  ImageCache cache;
  cache.SetByteLimit(3 * EntryBytes());
  std::vector<std::wstring> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(WritePng("t" + std::to_string(i) + ".png"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, &paths, t] {
      for (int round = 0; round < 300; ++round) {
        auto data = cache.Acquire(paths[static_cast<size_t>(round * (t + 1)) % paths.size()]);
        auto shared = data;  // a second holder, as a copied ui::Image
        if (!data || data->image.width() != 16) std::abort();
        cache.Release(shared);
        cache.Release(data);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(cache.UnheldBytes(), cache.GetByteLimit());
  EXPECT_EQ(cache.UnheldBytes(), cache.CachedBytes());
}

}  // namespace
