/*
 * Lets the user pick Agora's playback and recording devices and set output, input and mixing
 * volumes. InitWindow finds the controls, takes the engine pointer and fills the lists; from then
 * on bubbled events drive the changes. OnEvent handles device choices and slider moves, while
 * OnSelect handles the two silent boxes. Device choices and the input volume go through the device
 * lists, the output and mixing sliders through engine parameters. Only the output volume is
 * written to the user's settings.
 */
#include "voice/agora/agora_audio_setting_form.h"

#include <algorithm>
#include <string>

#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/text_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/window/window_messages.h"
#include "ui/window/windows_manager.h"
#include "voice/agora/agora_engine_wrapper.h"
#include "voice/agora/agora_texts.h"
#include "voice/voice_window_names.h"

namespace names = voice_window_names;

namespace {

constexpr char kFilePlayoutVolumeKey[] = "che.audio.set_file_as_playout_volume";
constexpr wchar_t kSignalVolumeFailed[] = L"adjustPlaybackSignalVolume failed!";
constexpr wchar_t kMixingVolumeFailed[] = L"setPlaybackDeviceVolume failed!";

ui::ListContainerElement* AddItem(ui::Combo* list, const std::wstring& text) {
  ui::ListContainerElement* item = list->AddTextItem(text);
  item->SetClass(names::kItemClass);
  item->SetFixedHeight(names::kItemHeight);
  item->SetAttribute(L"textpadding", names::kItemPadding);
  return item;
}

AgoraAudioSettingForm* OpenForm() {
  // The class name doubles as the window id, so at most one form is found. The result is also null
  // when its window is gone.
  return dynamic_cast<AgoraAudioSettingForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(names::kAgoraAudioSettingClass, names::kAgoraAudioSettingClass));
}

}  // namespace

void AgoraAudioSettingForm::ShowForm(ui::WindowHandle parent) {
  // An open form is reused and centred again; `parent` matters only for a new one.
  AgoraAudioSettingForm* form = OpenForm();
  if (!form) {
    form = new AgoraAudioSettingForm;  // deletes itself with its window
    // A failed create has deleted the object.
    if (!form->Create(parent, names::kAgoraAudioSettingClass, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;
  }
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

void AgoraAudioSettingForm::CloseForm() {
  // Does nothing when no form is open.
  if (AgoraAudioSettingForm* form = OpenForm()) form->DestroyWindow();
}

std::wstring AgoraAudioSettingForm::GetWindowClassName() const { return names::kAgoraAudioSettingClass; }
std::wstring AgoraAudioSettingForm::GetWindowId() const { return names::kAgoraAudioSettingClass; }
std::wstring AgoraAudioSettingForm::GetSkinFolder() { return names::kAudioSettingSkinFolder; }
std::wstring AgoraAudioSettingForm::GetSkinFile() { return names::kAgoraAudioSettingSkin; }

void AgoraAudioSettingForm::OnFinalMessage(ui::WindowHandle hWnd) {
  // The lists hold the engine's device manager: released before anything else goes.
  playback_.reset();
  recording_.reset();
  engine_ = nullptr;
  // Comes last because the form deletes itself with its window, and no member may be used after
  // that.
  nim_comp::WindowEx::OnFinalMessage(hWnd);
}

void AgoraAudioSettingForm::InitWindow() {
  ui::Box* root = GetRoot();
  // This handler sees select events too, so a selection reaches both OnEvent and OnSelect; each
  // acts only on its own controls.
  root->AttachBubbledEvent(ui::kEventAll, ToWeakCallback([this](ui::EventArgs* e) { return OnEvent(e); }));
  root->AttachBubbledEvent(ui::kEventClick, [](ui::EventArgs*) { return true; });
  root->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  output_audio_ = dynamic_cast<ui::Combo*>(FindControl(names::kOutputAudio));
  output_silent_ = dynamic_cast<ui::CheckBox*>(FindControl(names::kOutputSilent));
  output_volumn_ = dynamic_cast<ui::Slider*>(FindControl(names::kOutputVolume));
  input_audio_ = dynamic_cast<ui::Combo*>(FindControl(names::kInputAudio));
  input_silent_ = dynamic_cast<ui::CheckBox*>(FindControl(names::kInputSilent));
  input_volumn_ = dynamic_cast<ui::Slider*>(FindControl(names::kInputVolume));
  mixing_volume_ = dynamic_cast<ui::Slider*>(FindControl(names::kMixingVolume));
  // Must be set before the lists are filled. With a null engine both Open calls fail and the
  // silent boxes and volume sliders are disabled.
  engine_ = AgoraEngineWrapper::GetEngine();
  FillDeviceLists();
}

void AgoraAudioSettingForm::FillList(AgoraAudioDeviceList& devices, ui::Combo* list) {
  if (!list) return;
  const std::wstring current = devices.GetCurrentDeviceId();
  AddItem(list, names::kAgoraDefaultDevice);
  // The default entry stays selected when the engine reports no current device or its id matches
  // none in the list.
  int selected = 0;
  for (int i = 0; i < devices.GetCount(); ++i) {
    std::wstring name, id;
    if (!devices.GetDevice(i, &name, &id)) continue;
    AddItem(list, name);
    if (!current.empty() && id == current) selected = i + 1;
  }
  list->SelectItem(selected, false);
}

void AgoraAudioSettingForm::FillDeviceLists() {
  playback_ = std::make_unique<AgoraAudioDeviceList>(AgoraAudioDeviceList::Kind::kPlayback);
  if (playback_->Open(engine_)) {
    const int stored = ParseLeadingInt(nbase::WideToUTF8(ReadUserConfig(names::kPlaybackSignalVolumeKey)));
    // A stored volume of 1 or more wins, for example 80; with 0 the slider shows the device's own
    // volume instead.
    if (output_volumn_) output_volumn_->SetValue(stored >= 1 ? stored : playback_->GetVolume());
    FillList(*playback_, output_audio_);
  } else {
    // A null list marks this side as unavailable, which the event handlers test before using it.
    // Recording is opened separately below, so one side can fail while the other works.
    playback_.reset();
    if (output_silent_) output_silent_->SetEnabled(false);
    if (output_volumn_) output_volumn_->SetEnabled(false);
  }
  recording_ = std::make_unique<AgoraAudioDeviceList>(AgoraAudioDeviceList::Kind::kRecording);
  if (recording_->Open(engine_)) {
    if (input_volumn_) input_volumn_->SetValue(recording_->GetVolume());
    FillList(*recording_, input_audio_);
  } else {
    recording_.reset();
    if (input_silent_) input_silent_->SetEnabled(false);
    if (input_volumn_) input_volumn_->SetEnabled(false);
  }
}

bool AgoraAudioSettingForm::OnEvent(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  ui::Control* sender = args->pSender;
  // A control missing from the skin is null and cannot equal the sender, so the branches here and
  // below use their pointers without another check.
  if (args->Type == ui::kEventSelect && (sender == output_audio_ || sender == input_audio_)) {
    AgoraAudioDeviceList* devices = sender == output_audio_ ? playback_.get() : recording_.get();
    const int index = static_cast<ui::Combo*>(sender)->GetCurSel() - 1;  // the first item: the default
    std::wstring id;
    // Choosing the default entry gives index -1, so no device is set and the engine keeps the one
    // it has.
    if (devices && index >= 0 && index < devices->GetCount() && devices->GetDevice(index, nullptr, &id)) {
      devices->SetDevice(id);
    }
    return true;
  }
  if (args->Type != ui::kEventValueChange) return true;
  if (sender == output_volumn_) {
    // The cast drops the fraction: 42.9 becomes 42, and 0.6 becomes 0, which leaves the silent box
    // as it is.
    const int volume = static_cast<int>(output_volumn_->GetDoubleValue());
    // Stored before the engine is asked and without the limit below, so the setting keeps the
    // slider's position even if the engine call fails.
    WriteUserConfig(names::kPlaybackSignalVolumeKey, std::to_wstring(volume));
    // The engine gets a value from 0 to kMaxPlayoutSignalVolume; anything above is sent as the
    // maximum.
    const int applied = std::clamp(volume, 0, agora_text::kMaxPlayoutSignalVolume);
    const int result = WithAgoraParameters(engine_, [&](agora::rtc::IRtcEngineParameter& parameters) {
      return parameters.setInt(agora_text::kPlayoutSignalVolumeKey, applied);
    });
    if (result < 0) {
      QLOG_APP(kSignalVolumeFailed);
      return false;
    }
    // Reached only after the engine took the value: an audible volume clears the silent mark.
    if (volume > 0 && output_silent_) output_silent_->Selected(false, false);
  } else if (sender == input_volumn_) {
    const int volume = static_cast<int>(input_volumn_->GetDoubleValue());
    // Unlike the output slider, this one sets the volume of the recording device itself and stores
    // nothing.
    if (recording_) recording_->SetVolume(volume);
    if (volume >= 1 && input_silent_) input_silent_->Selected(false, false);
  } else if (sender == mixing_volume_) {
    const int volume = static_cast<int>(mixing_volume_->GetDoubleValue());
    const int result = WithAgoraParameters(engine_, [&](agora::rtc::IRtcEngineParameter& parameters) {
      return parameters.setInt(kFilePlayoutVolumeKey, volume);
    });
    // A failure here is only logged; the slider keeps its new position.
    if (result < 0) QLOG_APP(kMixingVolumeFailed);
  }
  return true;
}

bool AgoraAudioSettingForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender || args->Type != ui::kEventSelect) return true;
  // The silent boxes are told apart by control name, not by pointer; a select event from any other
  // control passes through unchanged.
  const std::wstring name = args->pSender->GetName();
  if (name == names::kInputSilent) {
    // Silence is volume 0 on the device, and the slider is moved to 0 to match.
    if (recording_) recording_->SetVolume(0);
    if (input_volumn_) input_volumn_->SetValue(0);
  } else if (name == names::kOutputSilent) {
    if (playback_) playback_->SetVolume(0);
    if (output_volumn_) output_volumn_->SetValue(0);
  }
  return true;
}
