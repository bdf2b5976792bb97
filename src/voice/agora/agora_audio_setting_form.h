// AgoraAudioSettingForm: the audio settings of an Agora room. It works on the process-wide
// Agora engine and two device lists (playback, recording) it holds open while it lives; the
// room window destroys it (CloseAudioSettings) before the room's end releases the engine.
// One window at a time; UI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/agora/agora_rtc_engine.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/slider.h"
#include "ui/window/window_ex.h"
#include "voice/agora/agora_audio_device_list.h"

class AgoraAudioSettingForm : public nim_comp::WindowEx {
 public:
  static void ShowForm(ui::WindowHandle parent);
  // Destroys the open window now, releasing its lists.
  static void CloseForm();

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;

  bool OnEvent(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  void FillDeviceLists();

 private:
  AgoraAudioSettingForm() = default;
  void FillList(AgoraAudioDeviceList& devices, ui::Combo* list);

  agora::rtc::IRtcEngine* engine_ = nullptr;
  std::unique_ptr<AgoraAudioDeviceList> playback_;
  std::unique_ptr<AgoraAudioDeviceList> recording_;
  ui::Combo* output_audio_ = nullptr;
  ui::CheckBox* output_silent_ = nullptr;
  ui::Slider* output_volumn_ = nullptr;
  ui::Combo* input_audio_ = nullptr;
  ui::CheckBox* input_silent_ = nullptr;
  ui::Slider* input_volumn_ = nullptr;
  ui::Slider* mixing_volume_ = nullptr;
};
