/*
 * Plays gift animations one at a time, centred in a click-through window over the primary screen.
 * A packet goes from the listener through a notifier of its own to the parser, and a task then
 * joins the waiting queue. Single-shot timers drive playback: each tick decodes one frame and
 * schedules the next. While reader_ is set an animation is playing and new tasks only wait. These
 * steps run as event-loop callbacks, so their shared state needs no lock.
 */
#include "tools/giftplayer/player_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QRegion>
#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <chrono>
#include <cmath>
#include <vector>

#include "tools/giftplayer/player_log.h"

namespace vremo {

namespace {

constexpr int kClientCheckMs = 500;

QJsonObject TaskFields(const PlayerTask& task) {
  return {{"name", QString::fromStdString(task.name)},
          {"id", QString::fromStdString(task.id)},
          {"path", QString::fromStdString(task.path)}};
}

void Reject(const PlayerTask& task, const QString& reason) {
  QJsonObject fields = TaskFields(task);
  fields.insert("reason", reason);
  LogEvent("rejected", fields);
}

// Gone, or a zombie nobody reaps: either way no client is left.
bool ProcessRuns(pid_t pid) {
  // A zombie keeps its /proc entry but its cmdline reads as empty, so one readable byte is the
  // test.
  QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
  return cmdline.open(QIODevice::ReadOnly) && !cmdline.read(1).isEmpty();
}

// True unless an X server without a compositing manager (no owner of _NET_WM_CM_S<screen>)
// would show the translucent parts black. Other platforms get a plain translucent window.
bool CompositorRuns() {
  if (QGuiApplication::platformName() != "xcb") return true;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  QString display = qEnvironmentVariable("DISPLAY");
  int dot = display.lastIndexOf('.');
  int colon = display.lastIndexOf(':');
  // The screen number follows a dot after the last colon: ":0.1" gives 1, while ":0" and
  // "my.host:0" give 0.
  int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
  QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
  // The 1 asks only for an existing atom; if nobody has created it, the reply is XCB_ATOM_NONE and
  // no compositor can own it.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr);
  if (!atom) return false;
  xcb_atom_t selection = atom->atom;
  free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr);
  bool owned = owner && owner->owner != XCB_WINDOW_NONE;
  free(owner);
  return owned;
}

}  // namespace

PlayerWindow::PlayerWindow(std::unique_ptr<nos::GiftPlayerListener> listener, pid_t client_pid)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint),
      listener_(std::move(listener)),
      client_pid_(client_pid) {
  setWindowTitle(QString::fromLatin1(nos::kGiftPlayerSocketName));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());

  // Decided once at startup, so a compositor that starts or stops later does not change how frames
  // are shown.
  shape_frames_ = !CompositorRuns();
  LogEvent("started", {{"platform", QGuiApplication::platformName()}, {"shaped", shape_frames_}});
  listen_notifier_ = new QSocketNotifier(listener_->fd(), QSocketNotifier::Read, this);
  connect(listen_notifier_, &QSocketNotifier::activated, this, [this] { AcceptConnections(); });
  connect(&client_timer_, &QTimer::timeout, this, [this] { CheckClient(); });
  client_timer_.start(kClientCheckMs);
}

void PlayerWindow::CheckClient() {
  if (!ProcessRuns(client_pid_)) QApplication::quit();
}

void PlayerWindow::AcceptConnections() {
  // One activation may stand for several pending connections, so accept until there are none. A
  // refused one must not end the loop, or those behind it would wait.
  while (true) {
    bool refused = false;
    int fd = listener_->Accept(&refused);
    if (refused) {
      LogEvent("rejected", {{"reason", "other user"}});
      continue;
    }
    if (fd < 0) return;
    // The packet follows the connection at once; wait for it without blocking the player.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The descriptor belongs to this callback, and ReadConnection closes it. The notifier is
    // disabled first so that it never watches a closed descriptor, and deleted later because it is
    // still emitting its signal.
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
      notifier->setEnabled(false);
      ReadConnection(fd);
      notifier->deleteLater();
    });
  }
}

void PlayerWindow::ReadConnection(int fd) {
  // One byte more than a record leaves room for an overlong packet to differ in size from a valid
  // one.
  std::vector<uint8_t> buffer(nos::kGiftPlayerRecordSize + 1);
  size_t size = 0;
  bool gone = false;
  if (nos::ReadGiftPlayerPacket(fd, buffer, &size, &gone)) {
    TakePacket(fd, ParsePacket(buffer, size));
  } else if (!gone) {
    LogEvent("rejected", {{"reason", "no packet"}});
  }
  ::close(fd);
}

void PlayerWindow::TakePacket(int fd, const Packet& packet) {
  switch (packet.kind) {
    case PacketKind::kQuit:
      // Answer before returning, since ReadConnection closes the descriptor right after. Tasks
      // still waiting are not played.
      nos::AnswerGiftPlayerPacket(fd, nos::kGiftPlayerQueued);
      QApplication::quit();
      return;
    case PacketKind::kRejected:
      LogEvent("rejected", {{"reason", QString::fromStdString(packet.reason)}});
      nos::AnswerGiftPlayerPacket(fd, nos::kGiftPlayerRefused);
      return;
    case PacketKind::kTask:
      break;
  }
  // The animation being played is no longer in the queue, so with one playing and 20 waiting the
  // next task is refused.
  if (waiting_.size() >= kMaxWaiting) {
    LogEvent("dropped", TaskFields(packet.task));
    nos::AnswerGiftPlayerPacket(fd, nos::kGiftPlayerRefused);
    return;
  }
  waiting_.push_back(packet.task);
  // The parser leaves this time unset; the first paint measures the delay from it.
  waiting_.back().received = std::chrono::steady_clock::now();
  LogEvent("received", TaskFields(packet.task));
  // The sender gets its answer before PlayNext opens and decodes the file, so it does not wait for
  // that work.
  nos::AnswerGiftPlayerPacket(fd, nos::kGiftPlayerQueued);
  if (!reader_) PlayNext();
}

void PlayerWindow::PlayNext() {
  // ShowNextFrame can call back into this method when a first frame fails to decode. Testing
  // reader_ on each round stops the outer loop if that inner call has already started another
  // task.
  while (!reader_ && !waiting_.empty()) {
    PlayerTask task = std::move(waiting_.front());
    waiting_.pop_front();
    struct stat info {};
    // Folders, pipes and devices are turned away before the reader opens the path; opening a pipe
    // could block the whole player.
    if (::stat(task.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      Reject(task, "not a regular file");
      continue;
    }
    if (info.st_size > kMaxFileBytes) {
      Reject(task, "file too large");
      continue;
    }
    auto reader = std::make_unique<QImageReader>(QString::fromStdString(task.path));
    // Goes by the file's content, so a wrong or missing extension does not matter.
    reader->setDecideFormatFromContent(true);
    QSize size = reader->size();
    if (!reader->canRead() || !size.isValid() || size.width() > kMaxSide ||
        size.height() > kMaxSide) {
      Reject(task, reader->canRead() ? "image too large" : "not decodable");
      continue;
    }
    // Some formats report 0 or -1 here instead of a count, so ShowNextFrame also enforces the
    // limit while reading.
    if (reader->imageCount() > kMaxFrames) {
      Reject(task, "too many frames");
      continue;
    }
    reader_ = std::move(reader);
    playing_ = std::move(task);
    frames_shown_ = 0;
    first_paint_pending_ = true;
    play_clock_.start();
    ShowNextFrame();
  }
}

void PlayerWindow::ShowNextFrame() {
  QImage image;
  // A failed read after at least one frame counts as the normal end; only a failure on the very
  // first frame rejects the task.
  if (frames_shown_ >= kMaxFrames || !reader_->read(&image)) {
    if (frames_shown_ == 0) {
      Reject(playing_, "not decodable");
      reader_.reset();
      // The window may still be visible from the previous animation, which leaves it up when
      // another task is waiting.
      hide();
      PlayNext();
      return;
    }
    FinishAnimation();
    return;
  }
  frame_ = std::move(image);
  ++frames_shown_;
  // The target is computed from frame_, so the new image must be stored first. Shaping comes
  // before show() so that the window does not appear without its mask.
  if (shape_frames_) ShapeToFrame(FrameTarget());
  if (!isVisible()) show();
  update();
  // A delay of zero or less gets the default. The last frame also stays up for its delay, because
  // the end is noticed only at the next read.
  int delay = reader_->nextImageDelay();
  QTimer::singleShot(delay > 0 ? delay : kDefaultDelayMs, this, [this] { ShowNextFrame(); });
}

void PlayerWindow::FinishAnimation() {
  QJsonObject fields = TaskFields(playing_);
  fields.insert("frames", frames_shown_);
  fields.insert("ms", static_cast<qint64>(play_clock_.elapsed()));
  LogEvent("played", fields);
  // PlayNext starts nothing while reader_ is set, so it has to be cleared first.
  reader_.reset();
  frame_ = QImage();
  // With another task waiting the window stays up, which avoids hiding and showing it between
  // animations.
  if (waiting_.empty()) hide();
  PlayNext();
}

void PlayerWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Source mode overwrites the old pixels with transparency; blending a transparent colour over
  // them would leave the previous frame visible.
  painter.fillRect(rect(), Qt::transparent);
  if (frame_.isNull()) return;
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(FrameTarget(), frame_);
  if (first_paint_pending_) {
    first_paint_pending_ = false;
    // How long a gift waited on an idle player before it showed: decoding, the window, the paint.
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - playing_.received;
    QJsonObject fields = TaskFields(playing_);
    // Rounded to three decimals of a millisecond: 12.34567 becomes 12.346.
    fields.insert("received_ms", std::round(waited.count() * 1000) / 1000);
    LogEvent("first frame", fields);
  }
}

QRect PlayerWindow::FrameTarget() const {
  // Shrinks a large frame to fit but never enlarges a small one. In a 1920x1080 window, 3840x1080
  // becomes 1920x540, while 400x300 would scale to 1440x1080 and is bounded back to 400x300.
  QRect target(QPoint(0, 0), frame_.size().scaled(size(), Qt::KeepAspectRatio).boundedTo(frame_.size()));
  target.moveCenter(rect().center());
  return target;
}

void PlayerWindow::ShapeToFrame(const QRect& target) {
  QImage alpha = frame_.scaled(target.size()).createAlphaMask();
  // A null mask means the image has no transparency to cut out, so the whole target rectangle is
  // used.
  QRegion region = alpha.isNull() ? QRegion(QRect(QPoint(0, 0), target.size()))
                                  : QRegion(QBitmap::fromImage(alpha));
  // The region was built from the origin, so it moves to where paintEvent draws the frame.
  region.translate(target.topLeft());
  // An empty mask would mean none: a frame without opaque pixels keeps one pixel.
  setMask(region.isEmpty() ? QRegion(target.left(), target.top(), 1, 1) : region);
}

}  // namespace vremo
