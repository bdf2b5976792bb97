// The room window's message drain and its lists, in the real window on the offscreen (or any)
// Qt platform, one process, the window as a loaded room shows it (without the loading cover):
//   - drain: 2,000 mixed queued items (texts of 1-300 characters, members entering and
//     leaving, gifts, tips, seat notices) drained with msg_list_all trimmed at 50: the longest
//     gap of a 1 ms probe task on the UI thread (also counted in the thread's CPU time, which
//     leaves out other processes' turns on a loaded machine), and the throughput against one
//     unbroken drain of the same items (every builder called in one go) in the same run;
//   - layout: one layout pass of msg_list_chat (its tab showing) after a row was added, at 100
//     and at 10,000 rows (text rows built as the window builds them, past its trim at 50), 60
//     passes per size and run, in wall-clock and in the UI thread's CPU time; baseline in the
//     same run: measuring 1,000 rows' texts the old way (each document copied and laid out
//     twice).
//   - row (--row): one text row made and shown in msg_list_chat (the builder's row added, the
//     pass run, the list at its end and the row's rectangle painted), 300 rows of 1-300
//     characters; baseline in the same run: the same texts and the default avatar drawn with
//     QPainter into one new QWidget per row (the text laid out at the row's width, the widget
//     shown and its rectangle painted).
// Prints each run's figures, then the medians and the worst run's:
//   QT_QPA_PLATFORM=offscreen build/bin/room_rows_bench [--runs 5] [--layout-only | --drain-only | --row]
// With --gaps N it also prints each drain's N longest gaps: what the UI thread did in them (the
// events Qt delivered, the items taken, running time, waits, page faults).
// With --shot FILE it only fills the lists with a row of every kind and saves a picture of the
// window (to look at the rows).
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/threads.h"
#include "im/photo_service.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_item_text.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "bench_room_env.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using shell_ui_test::RunUntil;

constexpr int kItems = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Chinese(std::mt19937& rng, int chars) {
  static const char* kWords[] = {"你", "好", "房", "间", "聊", "天", "a", "b", "1", " "};
  std::string text;
  for (int i = 0; i < chars; ++i) text += kWords[rng() % 10];
  return text;
}

std::vector<RoomQueueItem> MixedItems(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<RoomQueueItem> items;
  const std::string ext = R"({"avatar":"http://img/a.png","nickname":"来客","birthday":"1999-05-05","gender":"1"})";
  for (int i = 0; i < kItems; ++i) {
    const int pick = static_cast<int>(rng() % 10);
    if (pick < 6) {
      nim_ruzerazo::RuzeRazoMessage msg;
      msg.from_id_ = "u" + std::to_string(rng() % 50);
      msg.from_nick_ = "成员";
      msg.msg_attach_ = Chinese(rng, 1 + static_cast<int>(rng() % 300));
      msg.ext_ = R"({"gender":"0","birthday":"2001-02-03"})";
      items.push_back(room_queue::TextMessage{msg});
    } else if (pick < 8) {
      nim_ruzerazo::RuzeRazoNotification n;
      n.id_ = 301;
      n.operator_id_ = "m" + std::to_string(i);
      n.ext_ = ext;
      items.push_back(room_queue::MemberInOut{n});
    } else if (pick < 9) {
      DaShangInfo gift;
      gift.boss_token = "boss";
      gift.boss_nickname = "老板";
      gift.user_nickname = "主持";
      gift.count = "10";
      gift.amount = "1";
      items.push_back(room_queue::Gift{gift});
    } else if (rng() % 2) {
      items.push_back(room_queue::Tip{"房间信息已更新～"});
    } else {
      RoomCommandInfo info;
      info.cmd = "07";
      info.seatIndex = std::to_string(rng() % 8);
      info.token = "u1";
      info.nickname = "上麦的人";
      items.push_back(room_queue::CommandNotice{info});
    }
  }
  return items;
}

void ClearLists(RuzeRazoForm* form) {
  for (MsgList list : {MsgList::kAll, MsgList::kReward, MsgList::kJinchu, MsgList::kChat}) {
    if (ui::ListBox* box = form->MessageList(list)) box->RemoveAll();
  }
  form->ArrangeNow();
}

struct DrainRun {
  double total_ms = 0;
  double max_gap_ms = 0;
  // The same gap counted in the UI thread's own CPU time: the work between two probes without
  // the time other processes held the CPU (on a loaded machine the wall-clock gap is mostly that).
  double max_busy_ms = 0;
  // What the longest wall-clock gap was made of, from the UI thread's own counters: the time it
  // ran, how often it gave up the CPU waiting (a lock, a read, a sleep) and how often it was
  // preempted, and the page faults it took.
  double gap_cpu_ms = 0;
  long gap_waits = 0;
  long gap_preempted = 0;
  long gap_faults = 0;
};

// Every event Qt delivers on the UI thread during a drain (nested ones too: a paint inside an
// update request), to tell what the UI thread did between two probes: the drain's turns come
// as the message pump's wake-ups (a timer or a queued call to a plain QObject).
class EventTrace : public QObject {
 public:
  struct Entry {
    Clock::time_point at;
    int type;
    const char* receiver;
  };
  EventTrace() {
    entries_.reserve(1 << 21);
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~EventTrace() override { QCoreApplication::instance()->removeEventFilter(this); }
  const std::vector<Entry>& entries() const { return entries_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (entries_.size() < entries_.capacity()) {
      entries_.push_back({Clock::now(), static_cast<int>(event->type()), receiver->metaObject()->className()});
    }
    return false;
  }

 private:
  std::vector<Entry> entries_;
};

const char* EventName(int type) {
  switch (type) {
    case QEvent::Timer: return "Timer";
    case QEvent::MetaCall: return "MetaCall";
    case QEvent::UpdateRequest: return "UpdateRequest";
    case QEvent::Paint: return "Paint";
    case QEvent::DeferredDelete: return "DeferredDelete";
    case QEvent::LayoutRequest: return "LayoutRequest";
    case QEvent::Show: return "Show";
    case QEvent::Hide: return "Hide";
    case QEvent::Move: return "Move";
    case QEvent::Resize: return "Resize";
    case QEvent::ChildAdded: return "ChildAdded";
    case QEvent::ChildRemoved: return "ChildRemoved";
    case QEvent::ChildPolished: return "ChildPolished";
    case QEvent::Polish: return "Polish";
    case QEvent::PolishRequest: return "PolishRequest";
    default: return nullptr;
  }
}

struct ThreadCounters {
  long waits = 0;
  long preempted = 0;
  long faults = 0;
};

ThreadCounters ThreadUsage() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt + usage.ru_majflt};
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int VisibleWindows() {
  int visible = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) visible += widget->isVisible() ? 1 : 0;
  return visible;
}

// The runs start in a quiet room: the window's opening requests answered (the service here is
// an address nobody listens on, so they fail) and the toasts their failures show gone. Measured
// from the start, the first run's gaps held the building of those toast windows.
void QuietRoom() {
  RunUntil([] { return VisibleWindows() > 1; }, std::chrono::seconds(2));
  RunUntil([] { return VisibleWindows() <= 1; }, std::chrono::seconds(30));
}

// The window's own drain, with a 1 ms probe on the UI thread.
// What an item is, for the gap details: "text(N chars)", "member", "gift", "tip", "notice".
std::string ItemLabel(const RoomQueueItem& item) {
  using namespace room_queue;
  if (auto* text = std::get_if<TextMessage>(&item)) {
    return "text(" + std::to_string(QString::fromStdString(text->message.msg_attach_).size()) + ")";
  }
  if (std::holds_alternative<MemberInOut>(item)) return "member";
  if (std::holds_alternative<Gift>(item)) return "gift";
  if (std::holds_alternative<Tip>(item)) return "tip";
  return "notice";
}

DrainRun SlicedDrain(RuzeRazoForm* form, std::vector<RoomQueueItem> items, int gap_detail) {
  std::vector<std::string> labels;
  for (const auto& item : items) labels.push_back(ItemLabel(item));
  for (auto& item : items) form->message_queue().Push(std::move(item));
  nbase::WeakCallbackFlag probe_flag;
  struct Probe {
    Clock::time_point wall;
    double cpu_ms;
    ThreadCounters counters;
  };
  std::vector<Probe> probes;
  probes.reserve(20000);
  std::vector<size_t> queued;  // items still queued at each probe
  queued.reserve(20000);
  // Only when asked for: the filter sees every event, which costs the drain a little.
  std::optional<EventTrace> trace;
  if (gap_detail > 0) trace.emplace();
  PostRepeatedTask(kThreadUI, probe_flag.ToWeakCallback([&] {
                     probes.push_back({Clock::now(), ThreadCpuMs(), ThreadUsage()});
                     queued.push_back(form->queued_messages());
                   }),
                   1000, -1);
  const auto start = Clock::now();
  probes.push_back({start, ThreadCpuMs(), ThreadUsage()});
  queued.push_back(form->queued_messages());
  // Started from a task, as the window's own timer starts it: called from here, its first slice
  // ran before the loop, whose first turn then ran the second slice before any probe.
  PostTask(kThreadUI, probe_flag.ToWeakCallback([form] { form->DrainMessageQueue(); }));
  RunUntil([&] { return form->message_queue().empty() && !form->draining(); }, std::chrono::minutes(5));
  const auto end = Clock::now();
  probe_flag.Cancel();
  probes.push_back({end, ThreadCpuMs(), ThreadUsage()});
  queued.push_back(form->queued_messages());
  DrainRun run{Ms(end - start)};
  if (gap_detail > 0) {
    std::vector<size_t> order(probes.size() - 1);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i + 1;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return probes[a].wall - probes[a - 1].wall > probes[b].wall - probes[b - 1].wall;
    });
    const auto& events = trace->entries();
    for (size_t k = 0; k < order.size() && k < static_cast<size_t>(gap_detail); ++k) {
      const size_t i = order[k];
      const Probe& a = probes[i - 1];
      const Probe& b = probes[i];
      // Also when it began on the monotonic clock (as `perf record -k CLOCK_MONOTONIC` stamps).
      std::printf("  gap %.1f ms (%.1f running, %ld waits, %ld faults), %zu items taken, at %.3f s (%.6f):",
                  Ms(b.wall - a.wall), b.cpu_ms - a.cpu_ms, b.counters.waits - a.counters.waits,
                  b.counters.faults - a.counters.faults, queued[i - 1] - queued[i], Ms(a.wall - start) / 1000,
                  std::chrono::duration<double>(a.wall.time_since_epoch()).count());
      // The items taken in the gap: the queue drains in order.
      std::printf(" items [");
      for (size_t at = labels.size() - queued[i - 1]; at < labels.size() - queued[i]; ++at) {
        std::printf(" %s", labels[at].c_str());
      }
      std::printf(" ]");
      // The events in the gap, runs of one kind folded: "+offset name xcount".
      auto it = std::lower_bound(events.begin(), events.end(), a.wall,
                                 [](const EventTrace::Entry& e, Clock::time_point t) { return e.at < t; });
      std::string last;
      int count = 0;
      double first_at = 0;
      auto flush = [&] {
        if (count > 0) std::printf(" +%.1f %s%s", first_at, last.c_str(), count > 1 ? ("x" + std::to_string(count)).c_str() : "");
      };
      for (; it != events.end() && it->at < b.wall; ++it) {
        const char* name = EventName(it->type);
        std::string label = name ? name : "ev" + std::to_string(it->type);
        if (it->type == QEvent::Timer || it->type == QEvent::MetaCall) label += std::string("(") + it->receiver + ")";
        if (label != last) {
          flush();
          last = label;
          count = 0;
          first_at = Ms(it->at - a.wall);
        }
        ++count;
      }
      flush();
      std::printf("\n");
    }
  }
  for (size_t i = 1; i < probes.size(); ++i) {
    const Probe& a = probes[i - 1];
    const Probe& b = probes[i];
    if (Ms(b.wall - a.wall) > run.max_gap_ms) {
      run.max_gap_ms = Ms(b.wall - a.wall);
      run.gap_cpu_ms = b.cpu_ms - a.cpu_ms;
      run.gap_waits = b.counters.waits - a.counters.waits;
      run.gap_preempted = b.counters.preempted - a.counters.preempted;
      run.gap_faults = b.counters.faults - a.counters.faults;
    }
    run.max_busy_ms = std::max(run.max_busy_ms, probes[i].cpu_ms - probes[i - 1].cpu_ms);
  }
  return run;
}

// Every item's builders in one go, then one arrange: the drain without its slices.
double UnbrokenDrain(RuzeRazoForm* form, const std::vector<RoomQueueItem>& items) {
  using namespace room_queue;
  const auto start = Clock::now();
  for (const RoomQueueItem& item : items) {
    if (auto* text = std::get_if<TextMessage>(&item)) form->AddTextMsgRow(text->message);
    else if (auto* member = std::get_if<MemberInOut>(&item)) {
      form->AddEnterLeaveMsgRow(member->notification);
      form->AddEnterLeaveListRow(member->notification);
    } else if (auto* gift = std::get_if<Gift>(&item)) {
      form->AddGiftMsgRow(gift->gift);
      form->AddGiftListRow(gift->gift);
    } else if (auto* tip = std::get_if<Tip>(&item)) form->AddTipMsgRow(tip->text);
    else if (auto* notice = std::get_if<CommandNotice>(&item)) form->AddCommandNoticeMsgRow(notice->command);
  }
  form->ArrangeNow();
  return Ms(Clock::now() - start);
}

// A text row put into msg_list_chat as the window's builder makes it, but past the window's
// trim at 50 rows: the toolkit's lists are measured at 10,000 rows.
void AddChatRow(RuzeRazoForm* form, const nim_ruzerazo::RuzeRazoMessage& msg) {
  auto* row = new MsgItemText();
  ui::GlobalManager::FillBox(row, msg_item_names::kBaseSkin);
  form->MessageList(MsgList::kChat)->Add(row);
  row->InitControl();
  row->SetUserText(msg);
}

struct PassTimes {
  std::vector<double> wall_ms;
  // The same passes in the UI thread's CPU time: on a loaded machine the wall clock also counts
  // other processes' turns, which land on a pass by chance.
  std::vector<double> cpu_ms;
  // Page faults taken in the passes: first touches of heap memory the growing list asked for.
  long faults = 0;
};

// One layout pass of the window after one more chat row, with msg_list_chat showing.
void LayoutPass(RuzeRazoForm* form, int n, PassTimes& times) {
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.from_id_ = "u2";
  msg.from_nick_ = "成员";
  msg.msg_attach_ = "又一行 " + std::to_string(n);
  AddChatRow(form, msg);
  const long faults_before = ThreadUsage().faults;
  const double cpu_start = ThreadCpuMs();
  const auto start = Clock::now();
  form->ArrangeNow();
  times.wall_ms.push_back(Ms(Clock::now() - start));
  times.cpu_ms.push_back(ThreadCpuMs() - cpu_start);
  times.faults += ThreadUsage().faults - faults_before;
}

constexpr int kPassesPerBlock = 60;

// Picks msg_list_chat's tab as a click picks it; false when the list still does not show.
bool ShowChatList(RuzeRazoForm* form) {
  ui::ListBox* chat = form->MessageList(MsgList::kChat);
  if (!chat->IsVisible()) form->FindControl(L"chat_msg")->Activate();
  form->ArrangeNow();
  return chat->IsVisible() && chat->GetPos().GetHeight() > 0;
}

// False when msg_list_chat did not show for all the passes (the window, its loop turning, may
// pick another tab: a template applied picks the first).
bool LayoutPasses(RuzeRazoForm* form, PassTimes& times) {
  if (!ShowChatList(form)) return false;
  for (int i = 0; i < kPassesPerBlock; ++i) LayoutPass(form, i, times);
  return form->MessageList(MsgList::kChat)->IsVisible();
}

// Lets the loop deliver what Qt posted meanwhile, as the window's drain does between slices: a
// widget deleted while tens of thousands of events wait looks through all of them.
void TurnLoop() { RunUntil([] { return false; }, std::chrono::milliseconds(1)); }

void FillChat(RuzeRazoForm* form, int rows) {
  std::mt19937 rng(7);
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.from_id_ = "u3";
  msg.from_nick_ = "成员";
  ui::ListBox* chat = form->MessageList(MsgList::kChat);
  while (static_cast<int>(chat->GetCount()) < rows) {
    msg.msg_attach_ = Chinese(rng, 1 + static_cast<int>(rng() % 300));
    AddChatRow(form, msg);
    if (chat->GetCount() % 500 == 0) {
      form->ArrangeNow();
      TurnLoop();
    }
  }
  form->ArrangeNow();
  TurnLoop();
  chat->EndDown(false, false);
  form->ArrangeNow();
}

// The row baseline: a widget that draws a round avatar, a nickname and the text, wrapped at its
// width, with QPainter (what a row costs when Qt draws it without controls).
class PaintedRow : public QWidget {
 public:
  PaintedRow(QWidget* parent, const QPixmap& avatar, const QString& nick, const QString& text, int width)
      : QWidget(parent), avatar_(avatar), nick_(nick), layout_(text) {
    layout_.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
      line.setLineWidth(width - 60);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout_.endLayout();
    resize(width, std::max(48, static_cast<int>(y) + 30));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(8, 4, 40, 40));
    painter.save();
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(8, 4, 40, 40), avatar_);
    painter.restore();
    painter.drawText(QPoint(56, 16), nick_);
    layout_.draw(&painter, QPointF(56, 24));
  }

 private:
  QPixmap avatar_;
  QString nick_;
  QTextLayout layout_;
};

struct RowTimes {
  std::vector<double> toolkit_ms;
  std::vector<double> painted_ms;
  // The toolkit's row by step: made from its skin, filled (added, its content made, the
  // message set), laid out (the pass and the list at its end), painted.
  std::vector<double> build_ms, fill_ms, layout_ms, paint_ms;
};

// One block of 30 rows made and shown each way, the toolkit's first and then QPainter's, blocks
// alternating so that a changing load weighs on both. Each way runs its block alone: painting
// one way between the other's rows would leave each row's code and data to come back cold.
// Kept out of line so that a profiler can collect it alone (callgrind --toggle-collect).
[[gnu::noinline]] void RowBlock(RuzeRazoForm* form, unsigned seed, RowTimes& times) {
  constexpr int kRowsPerBlock = 30;
  std::mt19937 rng(seed);
  std::vector<std::string> texts;
  for (int i = 0; i < kRowsPerBlock; ++i) texts.push_back(Chinese(rng, 1 + static_cast<int>(rng() % 300)));
  ui::ListBox* chat = form->MessageList(MsgList::kChat);
  QWidget* client = ui::internal::WindowClientWidget(form);
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.from_id_ = "u3";
  msg.from_nick_ = "成员";
  for (const std::string& text : texts) {
    msg.msg_attach_ = text;
    const auto start = Clock::now();
    auto* row = new MsgItemText();
    ui::GlobalManager::FillBox(row, msg_item_names::kBaseSkin);
    const auto built = Clock::now();
    chat->Add(row);
    row->InitControl();
    row->SetUserText(msg);
    const auto filled = Clock::now();
    form->ArrangeNow();
    chat->EndDown(false, false);
    const auto laid = Clock::now();
    client->repaint(ui::internal::ToQRect(chat->GetItemAt(chat->GetCount() - 1)->GetPos()));
    const auto painted_at = Clock::now();
    times.toolkit_ms.push_back(Ms(painted_at - start));
    times.build_ms.push_back(Ms(built - start));
    times.fill_ms.push_back(Ms(filled - built));
    times.layout_ms.push_back(Ms(laid - filled));
    times.paint_ms.push_back(Ms(painted_at - laid));
    while (chat->GetCount() > 50) chat->RemoveAt(0);
  }
  TurnLoop();

  // A window of its own, the list's size: Qt draws the rows and nothing else.
  const QPixmap avatar(QString::fromStdWString(nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto()));
  QWidget host;
  host.resize(chat->GetPos().GetWidth(), chat->GetPos().GetHeight());
  host.show();
  // Until the window shows on its screen Qt paints nothing on repaint(): its rows would be timed
  // without their painting.
  RunUntil([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }, std::chrono::seconds(2));
  TurnLoop();
  std::vector<std::unique_ptr<PaintedRow>> painted;
  for (const std::string& text : texts) {
    // The row before goes out of sight first, untimed: the rows lie at one place, and each
    // repaint would paint all those under the new one.
    if (!painted.empty()) {
      painted.back()->hide();
      host.repaint(painted.back()->geometry());
    }
    const auto start = Clock::now();
    painted.push_back(std::make_unique<PaintedRow>(&host, avatar, QStringLiteral("成员"),
                                                   QString::fromStdString(text), host.width()));
    painted.back()->move(0, host.height() - painted.back()->height());
    painted.back()->show();
    host.repaint(painted.back()->geometry());
    times.painted_ms.push_back(Ms(Clock::now() - start));
  }
  TurnLoop();
}

// The old measure of 1,000 rows: each row's document copied and laid out twice.
double DocumentCopyMeasure(int rows) {
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<QTextDocument>> docs;
  for (int i = 0; i < rows; ++i) {
    docs.push_back(std::make_unique<QTextDocument>());
    docs.back()->setPlainText(QString::fromStdString(Chinese(rng, 1 + static_cast<int>(rng() % 300))));
  }
  const auto start = Clock::now();
  for (auto& doc : docs) {
    std::unique_ptr<QTextDocument> height(doc->clone());
    height->setTextWidth(260);
    (void)height->size();
    std::unique_ptr<QTextDocument> width(doc->clone());
    width->setTextWidth(-1);
    (void)width->idealWidth();
  }
  return Ms(Clock::now() - start);
}

// A row of every kind in the lists, and a picture of the window.
void TakeShot(RuzeRazoForm* form, const std::string& path) {
  std::vector<RoomQueueItem> items;
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.from_id_ = "u1";
  msg.from_nick_ = "阿明";
  msg.msg_attach_ = "大家好，今晚一起听歌吗？<b>标记照原样显示</b>";
  msg.ext_ = R"({"gender":"1","birthday":"1998-03-04","diamond_vip_level_v2":"2"})";
  items.push_back(room_queue::TextMessage{msg});
  nim_ruzerazo::RuzeRazoNotification in;
  in.id_ = 301;
  in.operator_id_ = "u3";
  in.ext_ = R"({"avatar":"http://img/a.png","nickname":"小美","birthday":"2000-06-01","gender":"0"})";
  items.push_back(room_queue::MemberInOut{in});
  DaShangInfo gift;
  gift.boss_token = "boss";
  gift.boss_nickname = "老板";
  gift.user_nickname = "主持人";
  gift.count = "10";
  gift.amount = "3";
  items.push_back(room_queue::Gift{gift});
  RoomCommandInfo seat;
  seat.cmd = "07";
  seat.seatIndex = "2";
  seat.token = "u1";
  seat.nickname = "阿明";
  items.push_back(room_queue::CommandNotice{seat});
  RoomCommandInfo mute = seat;
  mute.cmd = "16";
  items.push_back(room_queue::CommandNotice{mute});
  items.push_back(room_queue::Tip{"房间信息已更新～"});
  Json::Value packet(Json::objectValue);
  packet["from_token"] = "boss";
  packet["from_nickname"] = "老板";
  packet["memo"] = "恭喜发财，大吉大利";
  items.push_back(room_queue::RedPacket{packet});
  RoomCommandInfo blind = seat;
  blind.cmd = "24";
  blind.selectIndex = "4";
  blind.selectNickname = "小美";
  blind.inLove = "1";
  items.push_back(room_queue::BlindDateResult{blind});
  Json::Value guard(Json::objectValue);
  guard["boss_nickname"] = "阿强";
  guard["user_nickname"] = "小美";
  guard["seat_name"] = "金牌";
  items.push_back(room_queue::GuardOpened{guard});
  for (auto& item : items) form->message_queue().Push(std::move(item));
  form->DrainMessageQueue();
  RunUntil([&] { return form->message_queue().empty() && !form->draining(); });
  // The rows, not the cover of a room still loading.
  if (ui::Control* cover = form->FindControl(L"box_loading")) cover->SetVisible(false);
  form->ArrangeNow();
  RunUntil([] { return false; }, std::chrono::milliseconds(300));
  ui::internal::WindowClientWidget(form)->grab().save(QString::fromStdString(path));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string shot;
  bool layout_only = false;
  bool drain_only = false;
  bool row_only = false;
  int gap_detail = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--layout-only") layout_only = true;
    if (std::string(argv[i]) == "--drain-only") drain_only = true;
    if (std::string(argv[i]) == "--row") row_only = true;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--shot") shot = argv[i + 1];
    if (std::string(argv[i]) == "--gaps") gap_detail = std::max(0, std::atoi(argv[i + 1]));
  }
  shell_ui_test::StartUiEnvironment();
  {
    const bench_room_env::OfflineRoom offline;
    const RoomInfo room = bench_room_env::BenchRoom();
    RuzeRazoForm* form = ShowRuzeRazoForm(false, room);
    if (!form) return 1;
    form->ArrangeNow();
    if (!shot.empty()) {
      TakeShot(form, shot);
      form->Close(10);
      RunUntil([] { return false; }, std::chrono::milliseconds(200));
      shell_ui_test::StopUiEnvironment();
      return 0;
    }

    QuietRoom();
    // The rows of a room that has loaded: the room here never does, and the cover of a room still
    // loading lies over every list.
    if (ui::Control* cover = form->FindControl(L"box_loading")) cover->SetVisible(false);
    if (row_only) {
      ClearLists(form);
      if (!ShowChatList(form)) return 1;
      FillChat(form, 50);
      RowTimes times;
      for (int block = 0; block < 10; ++block) RowBlock(form, 300 + static_cast<unsigned>(block), times);
      const double toolkit = Median(times.toolkit_ms), painted = Median(times.painted_ms);
      std::printf("a text row made and shown: median %.3f ms; QPainter into a QWidget, same run: median %.3f ms "
                  "(ratio %.2f), %zu rows each\n",
                  toolkit, painted, toolkit / painted, times.toolkit_ms.size());
      std::printf("  by step (medians): made from the skin %.3f ms, filled %.3f ms, laid out %.3f ms, "
                  "painted %.3f ms\n",
                  Median(times.build_ms), Median(times.fill_ms), Median(times.layout_ms), Median(times.paint_ms));
      form->Close(10);
      RunUntil([] { return false; }, std::chrono::milliseconds(200));
      shell_ui_test::StopUiEnvironment();
      return 0;
    }
    std::vector<double> sliced, unbroken, gaps, busy;
    for (int r = 0; r < (layout_only ? 0 : runs); ++r) {
      ClearLists(form);
      const DrainRun run = SlicedDrain(form, MixedItems(100 + r), gap_detail);
      sliced.push_back(run.total_ms);
      gaps.push_back(run.max_gap_ms);
      busy.push_back(run.max_busy_ms);
      ClearLists(form);
      unbroken.push_back(UnbrokenDrain(form, MixedItems(100 + r)));
      std::printf("drain run %d: longest gap %.1f ms, of it %.1f ms running; %ld waits, %ld preemptions, "
                  "%ld page faults; longest in CPU time %.1f ms; throughput ratio %.2f\n",
                  r + 1, run.max_gap_ms, run.gap_cpu_ms, run.gap_waits, run.gap_preempted, run.gap_faults,
                  run.max_busy_ms, unbroken.back() / run.total_ms);
    }
    if (!layout_only) {
      const double sliced_ms = Median(sliced), unbroken_ms = Median(unbroken);
      std::printf("drain of %d items: sliced %.1f ms (%.0f items/s), unbroken %.1f ms (%.0f items/s), "
                  "throughput ratio %.2f\n",
                  kItems, sliced_ms, kItems / sliced_ms * 1000, unbroken_ms, kItems / unbroken_ms * 1000,
                  unbroken_ms / sliced_ms);
      double worst_ratio = unbroken[0] / sliced[0];
      for (size_t i = 1; i < sliced.size(); ++i) worst_ratio = std::min(worst_ratio, unbroken[i] / sliced[i]);
      std::printf("throughput ratio of the worst run: %.2f\n", worst_ratio);
      std::printf("longest UI-thread gap of the 1 ms probe: median %.1f ms, worst %.1f ms\n", Median(gaps),
                  *std::max_element(gaps.begin(), gaps.end()));
      std::printf("the same in the UI thread's CPU time: median %.1f ms, worst %.1f ms\n", Median(busy),
                  *std::max_element(busy.begin(), busy.end()));
    }

    // msg_list_chat shows for the layout passes (its tab is picked as a click picks it).
    ClearLists(form);
    if (drain_only) runs = 0;
    // Each run: passes at ~100 rows, at ~10,000, and at ~100 again after trimming the list back
    // from its front (the small blocks on both sides of the large one, so a load that changes
    // during the run weighs on both sizes alike).
    PassTimes all_small, all_large;
    std::vector<double> copies;
    for (int r = 0; r < runs; ++r) {
      PassTimes small, large;
      ClearLists(form);
      FillChat(form, 100);
      bool shown = LayoutPasses(form, small);
      FillChat(form, 10000);
      shown = LayoutPasses(form, large) && shown;
      ui::ListBox* chat = form->MessageList(MsgList::kChat);
      while (chat->GetCount() > 100) {
        chat->RemoveAt(0);
        if (chat->GetCount() % 500 == 0) TurnLoop();
      }
      form->ArrangeNow();
      chat->EndDown(false, false);
      form->ArrangeNow();
      const double before_large = Median(small.wall_ms);
      shown = LayoutPasses(form, small) && shown;
      if (!shown) {
        std::fprintf(stderr, "msg_list_chat did not show for the layout passes\n");
        return 1;
      }
      const double after_large =
          Median(std::vector<double>(small.wall_ms.begin() + kPassesPerBlock, small.wall_ms.end()));
      copies.push_back(DocumentCopyMeasure(1000));
      const double s = Median(small.wall_ms), l = Median(large.wall_ms);
      const double sc = Median(small.cpu_ms), lc = Median(large.cpu_ms);
      std::printf("layout pass of msg_list_chat, run %d: %.3f ms at ~100 rows, %.3f ms at ~10,000 rows, ratio %.2f "
                  "(CPU time %.3f / %.3f ms, ratio %.2f; ~100 rows before the 10,000 %.3f ms, after %.3f ms)\n",
                  r + 1, s, l, l / s, sc, lc, lc / sc, before_large, after_large);
      for (PassTimes* from : {&small, &large}) {
        PassTimes& into = from == &small ? all_small : all_large;
        into.wall_ms.insert(into.wall_ms.end(), from->wall_ms.begin(), from->wall_ms.end());
        into.cpu_ms.insert(into.cpu_ms.end(), from->cpu_ms.begin(), from->cpu_ms.end());
        into.faults += from->faults;
      }
    }
    if (runs > 0) {
      const double small = Median(all_small.wall_ms), large = Median(all_large.wall_ms);
      const double small_cpu = Median(all_small.cpu_ms), large_cpu = Median(all_large.cpu_ms);
      std::printf("layout pass of msg_list_chat: %.3f ms at ~100 rows, %.3f ms at ~10,000 rows, ratio %.2f "
                  "(median of %zu and %zu passes; CPU time %.3f / %.3f ms, ratio %.2f)\n",
                  small, large, large / small, all_small.wall_ms.size(), all_large.wall_ms.size(), small_cpu,
                  large_cpu, large_cpu / small_cpu);
      std::printf("page faults a pass: %.2f at ~100 rows, %.2f at ~10,000 rows\n",
                  static_cast<double>(all_small.faults) / all_small.wall_ms.size(),
                  static_cast<double>(all_large.faults) / all_large.wall_ms.size());
      std::printf("baseline, the document-copy measure of 1,000 rows: %.1f ms\n", Median(copies));
    }
    form->Close(10);
    RunUntil([] { return false; }, std::chrono::milliseconds(200));
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
