// The room window's gift player link under a burst: 20 gifts a second appended for 60 s (as the
// room window's UI thread does) while the link hands them, one per poll, to the real player
// program (bin/vremo) that it started. Run by hand under a display, e.g. Xvfb with xcompmgr:
//   Xvfb :77 -screen 0 1280x720x24 & DISPLAY=:77 xcompmgr &
//   DISPLAY=:77 build/bin/gift_player_bench [--seconds 60] [--rate 20] [--animation FILE]
//   DISPLAY=:77 build/bin/gift_player_bench --idle 20 [--animation FILE]
// Prints: packets handed to the player a second (the player's log: each answered, queued or
// refused by its full queue),
// the append's median and 99th percentile (all appends, and those the link's queue took), and the resident size of this process and of the
// player every 10 s (memory flat: no growth after the first interval). The animation defaults
// to the program's shipped castle (bin/res/gift/6_effect.gif).
// With --idle N: N gifts, each appended once the player has played the one before, so each
// reaches an idle player; prints the median and 99th percentile of the player's own figure from
// a task's receipt to its first frame painted (its log's "first frame" lines), against the
// baseline of this process reading the same file's first frame and painting it centred into an
// image of the Xvfb screen above (1280x720), as often.
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/threads.h"
#include "platform/os/gift_player_socket.h"
#include "registered_test_thread.h"
#include "ruzerazo/window/gift_player/gift_player_link.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// VmRSS of a process in KiB, 0 when it is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

int Count(const std::string& file, const std::string& part) {
  std::ifstream in(file);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) count += line.find(part) != std::string::npos;
  return count;
}

// The numbers after `key` on the lines holding `part`.
std::vector<double> Values(const std::string& file, const std::string& part, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  std::vector<double> values;
  while (std::getline(in, line)) {
    const size_t at = line.find(key);
    if (line.find(part) != std::string::npos && at != std::string::npos) {
      values.push_back(std::atof(line.c_str() + at + key.size()));
    }
  }
  return values;
}

// The first frame of `animation` read and painted centred into a screen-sized image, in ms.
double DecodeAndPaintFirstFrameMs(const std::string& animation) {
  const Clock::time_point before = Clock::now();
  QImageReader reader(QString::fromStdString(animation));
  reader.setDecideFormatFromContent(true);
  QImage frame;
  if (!reader.read(&frame)) return -1;
  QImage screen(1280, 720, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&screen);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(screen.rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QRect target(QPoint(0, 0), frame.size().scaled(screen.size(), Qt::KeepAspectRatio).boundedTo(frame.size()));
  target.moveCenter(screen.rect().center());
  painter.drawImage(target, frame);
  painter.end();
  return std::chrono::duration<double, std::milli>(Clock::now() - before).count();
}

int RunIdle(int count, const std::string& animation, const std::string& player_log) {
  std::vector<double> baseline_ms;
  for (int i = 0; i < count; ++i) baseline_ms.push_back(DecodeAndPaintFirstFrameMs(animation));
  if (Percentile(baseline_ms, 0) < 0) {
    std::fprintf(stderr, "%s does not decode\n", animation.c_str());
    return 1;
  }
  int played = 0;
  {
    GiftPlayerLink link;
    for (; played < count; ++played) {
      link.AppendTask("城堡", std::to_string(played + 1), animation);
      const int done = played + 1;
      if (!talvo_test::WaitUntil([&] { return Count(player_log, "\"event\":\"played\"") >= done; },
                                 std::chrono::seconds(30))) {
        std::fprintf(stderr, "gift %d was not played\n", done);
        break;
      }
    }
  }
  const std::vector<double> first_ms = Values(player_log, "\"event\":\"first frame\"", "\"received_ms\":");
  std::printf("%d gifts to an idle player, %zu first frames noted\n", played, first_ms.size());
  std::printf("receipt to first frame painted: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
              Percentile(first_ms, 0.5), Percentile(first_ms, 0.99), Percentile(first_ms, 1.0));
  std::printf("baseline, the first frame read and painted here: median %.2f ms, 99th percentile %.2f ms\n",
              Percentile(baseline_ms, 0.5), Percentile(baseline_ms, 0.99));
  // The first of each is cold (the player's first show, the image plugins loaded).
  if (!first_ms.empty()) {
    std::printf("the first gift alone: %.2f ms; baseline's first: %.2f ms\n", first_ms.front(), baseline_ms.front());
  }
  return first_ms.size() == static_cast<size_t>(count) ? 0 : 1;
}

std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  int rate = 20;
  int idle = 0;
  std::string animation = ProgramFolder() + "res/gift/6_effect.gif";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--rate") rate = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--animation") animation = argv[i + 1];
    if (arg == "--idle") idle = std::max(1, std::atoi(argv[i + 1]));
  }
  struct stat info {};
  if (::stat(animation.c_str(), &info) != 0) {
    std::fprintf(stderr, "no animation at %s\n", animation.c_str());
    return 1;
  }
  ScopedTempDir temp;
  ::chmod(temp.path().c_str(), 0700);
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.path().c_str());
  const std::string player_log = temp.path() + "player.log";
  ScopedEnv log("TALVO_GIFTPLAYER_LOG", player_log.c_str());
  RegisteredTestThread misc(kThreadGlobalMisc);
  if (!misc.Start()) return 1;
  if (idle > 0) {
    const int result = RunIdle(idle, animation, player_log);
    misc.Stop();
    return result;
  }

  std::vector<double> append_us, queued_us;  // every append; those the queue took
  // Baseline: the same task record made and pushed under a mutex into a bounded deque, timed
  // next to each append, which shows the machine's own noise at the same moments.
  std::vector<double> bare_us;
  std::mutex bare_lock;
  std::deque<GiftPlayerTask> bare_queue;
  int refused = 0;
  std::vector<long> own_rss, player_rss;
  {
    GiftPlayerLink link;  // starts the player a second from now, then polls
    const Clock::time_point start = Clock::now();
    const auto period = std::chrono::microseconds(1'000'000 / rate);
    Clock::time_point next = start;
    const int total = seconds * rate;
    for (int i = 0; i < total; ++i) {
      std::this_thread::sleep_until(next);  // the pace of the burst, not a wait for a result
      next += period;
      const std::string id = std::to_string(i + 1);
      // In turn first and second after the wake, so that neither is always the cold one.
      auto bare_push = [&] {
        const Clock::time_point bare_before = Clock::now();
        {
          GiftPlayerTask task("城堡", id, animation);
          std::lock_guard<std::mutex> guard(bare_lock);
          if (bare_queue.size() >= GiftPlayerLink::kMaxWaitingTasks) bare_queue.pop_front();
          bare_queue.push_back(task);
        }
        bare_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - bare_before).count());
      };
      if (i % 2) bare_push();
      const Clock::time_point before = Clock::now();
      const bool queued = link.AppendTask("城堡", id, animation);
      append_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      if (queued) queued_us.push_back(append_us.back());
      if (i % 2 == 0) bare_push();
      refused += !queued;
      if ((i + 1) % (rate * 10) == 0) {
        own_rss.push_back(ResidentKiB(::getpid()));
        player_rss.push_back(link.player_pid() ? ResidentKiB(link.player_pid()) : 0);
      }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const int received = Count(player_log, "\"event\":\"received\"");
    const int dropped = Count(player_log, "\"event\":\"dropped\"");
    const int played = Count(player_log, "\"event\":\"played\"");
    std::printf("%d gifts appended in %.1f s (%d refused by the full queue)\n", total, elapsed, refused);
    std::printf("handed to the player and answered: %.2f a second (%d queued, %d refused by its full "
                "queue and so lost; %d played)\n",
                (received + dropped) / elapsed, received, dropped, played);
    std::printf("append: median %.2f us, 99th percentile %.2f us, worst %.2f us\n", Percentile(append_us, 0.5),
                Percentile(append_us, 0.99), Percentile(append_us, 1.0));
    std::printf("append taken by the queue: median %.2f us, 99th percentile %.2f us\n", Percentile(queued_us, 0.5),
                Percentile(queued_us, 0.99));
    std::printf("baseline, a bare push of the same record: median %.2f us, 99th percentile %.2f us\n",
                Percentile(bare_us, 0.5), Percentile(bare_us, 0.99));
    std::printf("resident KiB every 10 s, bench:");
    for (long kib : own_rss) std::printf(" %ld", kib);
    std::printf("; player:");
    for (long kib : player_rss) std::printf(" %ld", kib);
    std::printf("\n");
  }
  misc.Stop();
  return 0;
}
