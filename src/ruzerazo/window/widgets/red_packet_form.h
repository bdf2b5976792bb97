// RedPacketForm: the element over the room that shows its oldest waiting red packet, the
// countdown until it may be grabbed ("%02d:%02d", hidden once open) and how many packets wait
// (digit pictures, at most 999). A click on the packet before its countdown is over says so; once
// over it asks its owner to grab it. The element reads the room window's packet list, which owns
// the countdowns and outlives it; built again whenever the window shows its packets. UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/window/red_packet_list.h"

class RedPacketForm : public ui::ListContainerElement, public virtual nbase::SupportWeakCallback {
 public:
  static constexpr wchar_t kSkin[] = L"ruzerazo/red_packet.xml";
  static constexpr int64_t kTickUs = 1'000'000;
  using GrabHandler = std::function<void(const std::string& packet_id)>;

  virtual void InitControl();
  // An empty list changes nothing; else the first packet is shown and its countdown runs.
  virtual void SetPackets(const RedPacketList* packets, GrabHandler grab);

  // What it shows, for its owner's checks.
  const std::string& packet_id() const { return packet_id_; }

 private:
  void ShowPacket();
  void OnCountdownTick();
  void ShowCount();
  bool OnClick(ui::EventArgs* args);

  ui::Label* down_time_ = nullptr;
  ui::Control* red_packet_ = nullptr;
  ui::Control* ctr_x_ = nullptr;
  ui::Control* ctr_1_ = nullptr;
  ui::Control* ctr_2_ = nullptr;
  ui::Control* ctr_3_ = nullptr;
  std::string packet_id_;
  const RedPacketList* packets_ = nullptr;
  GrabHandler grab_;
  nbase::WeakCallbackFlag weak_flag_;
};
