// AudioSettingForm: the audio settings of a Zego room. Microphone and speaker chosen from the
// SDK's lists, their volumes set or silenced, stereo capture for the next publication, and the
// volume of mixed-in music. It acts at once on the SDK, on the process's AudioDeviceIds and on
// the room's engine, which it reaches through `engine` (null once the room is gone). One window
// at a time; UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/slider.h"
#include "ui/window/window_ex.h"
#include "voice/audio_service.h"
#include "voice/audio_settings_seam.h"

class AudioSettingForm : public nim_comp::WindowEx {
 public:
  static void ShowForm(ui::WindowHandle parent, EngineSource engine);

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  bool OnEvent(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  void FillDeviceLists();

 private:
  explicit AudioSettingForm(EngineSource engine) : engine_(std::move(engine)) {}
  IAudioService* Engine() const { return engine_ ? engine_() : nullptr; }

  EngineSource engine_;
  ui::Combo* output_audio_ = nullptr;
  ui::CheckBox* output_silent_ = nullptr;
  ui::Slider* output_volumn_ = nullptr;
  ui::Combo* input_audio_ = nullptr;
  ui::CheckBox* input_silent_ = nullptr;
  ui::Slider* input_volumn_ = nullptr;
  ui::CheckBox* enable_capture_stereo_ = nullptr;
  ui::Slider* bgm_volumn_ = nullptr;
};
