// The player: takes tasks from the socket, plays their animations one after another in a
// window over the primary screen that never takes focus or input.
#pragma once

#include <sys/types.h>

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "platform/os/gift_player_socket.h"
#include "tools/giftplayer/player_queue.h"

class QSocketNotifier;

namespace vremo {

// Bounds on what one animation may cost.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
inline constexpr int kMaxSide = 4096;
inline constexpr int kMaxFrames = 600;
// A frame delay of 0 (or unknown) shows the frame this long, as browsers do.
inline constexpr int kDefaultDelayMs = 100;

class PlayerWindow : public QWidget {
 public:
  PlayerWindow(std::unique_ptr<nos::GiftPlayerListener> listener, pid_t client_pid);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void AcceptConnections();
  void ReadConnection(int fd);
  void TakePacket(int fd, const Packet& packet);
  void PlayNext();
  void ShowNextFrame();
  void FinishAnimation();
  void CheckClient();
  // Without a compositor the window is cut to the frame's opaque pixels.
  void ShapeToFrame(const QRect& target);
  // Where the frame is drawn: centred, never scaled up.
  QRect FrameTarget() const;

  std::unique_ptr<nos::GiftPlayerListener> listener_;
  QSocketNotifier* listen_notifier_;
  const pid_t client_pid_;
  QTimer client_timer_;
  std::deque<PlayerTask> waiting_;
  // The animation playing, if any.
  std::unique_ptr<QImageReader> reader_;
  PlayerTask playing_;
  QImage frame_;
  int frames_shown_ = 0;
  // The animation's first frame is yet to be painted (and its wait since receipt logged).
  bool first_paint_pending_ = false;
  QElapsedTimer play_clock_;
  bool shape_frames_ = false;
};

}  // namespace vremo
