// Pictures in memory: 300 different 360 x 360 covers (JPEG files) are shown by a control and
// dropped again, one after another and a page of 20 at a time (a lobby list being scrolled).
// Each run starts with an empty cache and with freed memory handed back to the system; the
// counter peak_growth_MiB is how far the resident memory rose above that during the run.
// The baseline, in the same run, keeps every picture it ever decoded (no limit), as the
// toolkit did before the cache was bounded. The look-ups find an already cached picture, held
// by another control or by no one.
//   build/bin/image_cache_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/image.h"
#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/loop_turn.h"
#include "platform/ui/internal/qt_bridge.h"
#include "scoped_temp_dir.h"

namespace {

constexpr int kPictures = 300;
constexpr int kSide = 360;
constexpr int kPage = 20;

// The covers, written once per process.
const std::vector<std::wstring>& Covers() {
  static ScopedTempDir dir;
  static const std::vector<std::wstring> paths = [] {
    std::vector<std::wstring> list;
    for (int i = 0; i < kPictures; ++i) {
      QImage image(kSide, kSide, QImage::Format_RGB32);
      QPainter painter(&image);
      painter.fillRect(image.rect(), QColor::fromHsv(i * 360 / kPictures, 160, 220));
      for (int y = 0; y < kSide; y += 12) {
        painter.fillRect(0, y, kSide, 6, QColor::fromHsv((i * 7 + y) % 360, 200, 120 + (y % 100)));
      }
      painter.end();
      const std::string path = dir.path() + "cover" + std::to_string(i) + ".jpg";
      if (!image.save(QString::fromStdString(path), "JPG", 85)) std::abort();
      list.push_back(nbase::UTF8ToWide(path));
    }
    return list;
  }();
  return paths;
}

size_t ResidentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// A control as a list row has it: shows a cover as its background image.
class CoverControl : public ui::Control {
 public:
  void Show(const std::wstring& path) {
    SetBkImage(path);
    EstimateContentSize({});  // sizes itself by the picture, as an auto-sized control does
  }
  void Drop() { SetBkImage(L""); }
};

// Shows every cover in pages of `page` controls, dropping each page before the next.
void ShowAndDrop(benchmark::State& state, size_t byte_limit, int page) {
  const std::vector<std::wstring>& covers = Covers();
  ui::internal::ImageCache& cache = ui::internal::ImageCache::Instance();
  const size_t old_limit = cache.GetByteLimit();
  cache.SetByteLimit(byte_limit);
  std::vector<std::unique_ptr<CoverControl>> rows;
  for (int i = 0; i < page; ++i) rows.push_back(std::make_unique<CoverControl>());
  double peak_growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cache.Clear();
    malloc_trim(0);
    const size_t base = ResidentBytes();
    size_t peak = base;
    state.ResumeTiming();
    for (int first = 0; first < kPictures; first += page) {
      for (int i = 0; i < page && first + i < kPictures; ++i) {
        rows[static_cast<size_t>(i)]->Show(covers[static_cast<size_t>(first + i)]);
        peak = std::max(peak, ResidentBytes());
      }
      for (auto& row : rows) row->Drop();
      peak = std::max(peak, ResidentBytes());
    }
    peak_growth = static_cast<double>(peak - base) / (1 << 20);
  }
  state.counters["peak_growth_MiB"] = peak_growth;
  state.counters["cached_MiB"] = static_cast<double>(cache.CachedBytes()) / (1 << 20);
  state.SetItemsProcessed(state.iterations() * kPictures);
  cache.Clear();
  cache.SetByteLimit(old_limit);
}

void BM_ShowAndDropOneByOne(benchmark::State& state) {
  ShowAndDrop(state, ui::internal::ImageCache::kDefaultByteLimit, 1);
}
void BM_ShowAndDropByPages(benchmark::State& state) {
  ShowAndDrop(state, ui::internal::ImageCache::kDefaultByteLimit, kPage);
}
void BM_BaselineUnboundedByPages(benchmark::State& state) {
  ShowAndDrop(state, std::numeric_limits<size_t>::max(), kPage);
}
BENCHMARK(BM_ShowAndDropOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowAndDropByPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineUnboundedByPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// A look-up of a cover that is cached already: by a new holder (ui::Image), let go at once.
// Argument 1: another control holds the cover meanwhile; 0: no one does; 2: no one does, and
// the look-ups run in one turn of the UI loop, which checks the file on disk once (off the
// loop, as with 0 and 1, every look-up checks it).
void BM_CachedLookup(benchmark::State& state) {
  const std::vector<std::wstring>& covers = Covers();
  ui::internal::ImageCache& cache = ui::internal::ImageCache::Instance();
  cache.Clear();
  // A cache as full as the limit lets it be.
  const std::wstring& wanted = covers[0];
  ui::Image holder;
  if (state.range(0) == 1) holder.Load(wanted);
  for (size_t i = 0; i < covers.size(); ++i) {
    ui::Image other;
    other.Load(covers[i]);
  }
  ui::Image warm;
  warm.Load(wanted);
  warm.Clear();
  std::optional<ui::internal::LoopPass> turn;
  if (state.range(0) == 2) turn.emplace();
  for (auto _ : state) {
    ui::Image image;
    if (!image.Load(wanted)) state.SkipWithError("not cached");
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["cached_MiB"] = static_cast<double>(cache.CachedBytes()) / (1 << 20);
  holder.Clear();
  cache.Clear();
}
BENCHMARK(BM_CachedLookup)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ui::internal::EnsureApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Covers();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
