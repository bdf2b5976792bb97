/*
 * Runs the dialog in which a user picks audio devices and sets volumes. ShowForm reuses the open
 * window or creates one; InitWindow binds the controls and fills them from the engine and the SDK;
 * after that OnEvent and OnSelect turn control events into immediate SDK and engine calls. A
 * chosen device goes into the process-wide id pair, which the volume code reads afresh, so a
 * change reaches the device accepted last. A control the skin lacks stays null and is skipped.
 */
#include "voice/zego/audio_setting_form.h"

#include <string>

#include "app/config/settings.h"
#include "platform/base/string_util.h"
#include "platform/ui/window/window_messages.h"
#include "platform/zego/zego_liveroom.h"
#include "ui/window/windows_manager.h"
#include "voice/voice_window_names.h"
#include "voice/zego/audio_device_ids.h"

namespace names = voice_window_names;
namespace LIVEROOM = ZEGO::LIVEROOM;

namespace {

// A device text of the SDK's fixed buffer: up to its NUL, never past the buffer.
std::string DeviceText(const char* text, std::size_t size) {
  std::size_t length = 0;
  while (length < size && text[length] != '\0') ++length;
  // The explicit length keeps a completely filled buffer without a NUL whole: two bytes 'a', 'b'
  // with size 2 give "ab".
  return std::string(text, length);
}

ui::ListContainerElement* AddDeviceItem(ui::Combo* list, const std::string& id, const std::string& name) {
  ui::ListContainerElement* item = list->AddTextItem(nbase::UTF8ToWide(name), nbase::UTF8ToWide(id));
  // The control name carries the device id; SelectedId reads the choice back from it, not from the
  // visible text.
  item->SetName(nbase::UTF8ToWide(id));
  item->SetClass(names::kItemClass);
  item->SetFixedHeight(names::kItemHeight);
  item->SetAttribute(L"textpadding", names::kItemPadding);
  return item;
}

// The id of the selected item of a list ("" without one).
std::string SelectedId(ui::Combo* list) {
  ui::ListContainerElement* item = list ? list->GetElementAt(static_cast<size_t>(list->GetCurSel())) : nullptr;
  return item ? nbase::WideToUTF8(item->GetName()) : std::string();
}

}  // namespace

void AudioSettingForm::ShowForm(ui::WindowHandle parent, EngineSource engine) {
  // Null both when no window is registered and when the registered one is of another type; either
  // way a new form is made.
  auto* form = dynamic_cast<AudioSettingForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(names::kAudioSettingClass, names::kAudioSettingClass));
  if (form) {
    // The window stays open, but Engine() now resolves to the room of this latest caller.
    form->engine_ = std::move(engine);
  } else {
    form = new AudioSettingForm(std::move(engine));  // deletes itself with its window
    // A failed create has deleted the object.
    if (!form->Create(parent, names::kAudioSettingClass, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;
  }
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

std::wstring AudioSettingForm::GetWindowClassName() const { return names::kAudioSettingClass; }
std::wstring AudioSettingForm::GetWindowId() const { return names::kAudioSettingClass; }
std::wstring AudioSettingForm::GetSkinFolder() { return names::kAudioSettingSkinFolder; }
std::wstring AudioSettingForm::GetSkinFile() { return names::kAudioSettingSkin; }

void AudioSettingForm::InitWindow() {
  ui::Box* root = GetRoot();
  // Events of the child controls bubble up to the root, so one handler serves them all; OnEvent
  // tells them apart by pointer, OnSelect by control name.
  root->AttachBubbledEvent(ui::kEventAll, ToWeakCallback([this](ui::EventArgs* e) { return OnEvent(e); }));
  root->AttachBubbledEvent(ui::kEventClick, [](ui::EventArgs*) { return true; });
  root->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  root->AttachBubbledEvent(ui::kEventUnSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  // The cast yields null for a missing control as well as for one of the wrong type, hence the
  // null checks wherever these pointers are used.
  output_audio_ = dynamic_cast<ui::Combo*>(FindControl(names::kOutputAudio));
  output_silent_ = dynamic_cast<ui::CheckBox*>(FindControl(names::kOutputSilent));
  output_volumn_ = dynamic_cast<ui::Slider*>(FindControl(names::kOutputVolume));
  input_audio_ = dynamic_cast<ui::Combo*>(FindControl(names::kInputAudio));
  input_silent_ = dynamic_cast<ui::CheckBox*>(FindControl(names::kInputSilent));
  input_volumn_ = dynamic_cast<ui::Slider*>(FindControl(names::kInputVolume));
  enable_capture_stereo_ = dynamic_cast<ui::CheckBox*>(FindControl(names::kCaptureStereo));
  bgm_volumn_ = dynamic_cast<ui::Slider*>(FindControl(names::kMusicVolume));

  // May be null when the room is already gone; the stereo box then shows unticked and the music
  // slider is left untouched.
  IAudioService* engine = Engine();
  if (enable_capture_stereo_) {
    enable_capture_stereo_->Selected(engine && engine->IsCaptureStereo(), false);
    // The channel count of a running publication cannot change.
    enable_capture_stereo_->SetEnabled(!engine || !engine->IsPublishing());
  }
  if (bgm_volumn_ && engine) bgm_volumn_->SetDoubleValue(engine->GetMusicVolume());
  FillDeviceLists();
}

void AudioSettingForm::FillDeviceLists() {
  struct Side {
    ZEGO::AV::AudioDeviceType type;
    ui::Combo* list;
    ui::CheckBox* silent;
    ui::Slider* volume;
  };
  // Takes the control pointers by value, so InitWindow must have bound them before this runs.
  const Side sides[] = {{ZEGO::AV::AudioDevice_Output, output_audio_, output_silent_, output_volumn_},
                        {ZEGO::AV::AudioDevice_Input, input_audio_, input_silent_, input_volumn_}};
  for (const Side& side : sides) {
    const bool output = side.type == ZEGO::AV::AudioDevice_Output;
    int count = 0;
    ZEGO::AV::DeviceInfo* devices = LIVEROOM::GetAudioDeviceList(side.type, count);
    // Leaves before the stored id is looked at, so an empty or failed listing does not erase the
    // user's choice.
    if (!devices || count <= 0) {
      if (side.silent) side.silent->SetEnabled(false);
      if (side.volume) side.volume->SetEnabled(false);
      continue;
    }
    const AudioDeviceIds ids = GetAudioDeviceIds();
    const std::string& stored = output ? ids.speaker_id : ids.mic_id;
    // Copied first: the SDK's array lasts only until its next list call.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < count; ++i) {
      entries.emplace_back(DeviceText(devices[i].szDeviceId, sizeof devices[i].szDeviceId),
                           DeviceText(devices[i].szDeviceName, sizeof devices[i].szDeviceName));
    }
    int selected = -1;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      if (side.list) AddDeviceItem(side.list, entries[i].first, entries[i].second);
      // Items "a", "b", "c" with "b" stored give 1; an empty or unlisted id leaves -1. With
      // duplicate ids the last one wins.
      if (!stored.empty() && entries[i].first == stored) selected = i;
    }
    if (selected < 0) {
      // Gone since: the next engine's Init keeps the SDK's default.
      output ? SetSpeakerDeviceId("") : SetMicDeviceId("");
      continue;
    }
    // The index counts entries, so it fits the combo only while the list holds nothing but the
    // items added above, in the same order.
    if (side.list) side.list->SelectItem(selected, false);
    if (side.volume) {
      side.volume->SetValue(output ? LIVEROOM::GetSpeakerSimpleVolume(stored.c_str())
                                   : LIVEROOM::GetMicDeviceVolume(stored.c_str()));
    }
  }
}

bool AudioSettingForm::OnEvent(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  ui::Control* sender = args->pSender;
  if (args->Type == ui::kEventSelect && (sender == output_audio_ || sender == input_audio_)) {
    const bool output = sender == output_audio_;
    const std::string id = SelectedId(output ? output_audio_ : input_audio_);
    const auto type = output ? ZEGO::AV::AudioDevice_Output : ZEGO::AV::AudioDevice_Input;
    // The id is stored only after the SDK has taken the device; a refusal leaves the previous one
    // in the pair.
    if (!id.empty() && LIVEROOM::SetAudioDevice(type, id.c_str())) {
      output ? SetSpeakerDeviceId(id) : SetMicDeviceId(id);
    }
    // Read back after the attempt: if B was refused while A is stored, the slider shows A's
    // volume.
    const AudioDeviceIds ids = GetAudioDeviceIds();
    if (output && output_volumn_) output_volumn_->SetValue(LIVEROOM::GetSpeakerSimpleVolume(ids.speaker_id.c_str()));
    if (!output && input_volumn_) input_volumn_->SetValue(LIVEROOM::GetMicDeviceVolume(ids.mic_id.c_str()));
    return true;
  }
  if (args->Type != ui::kEventValueChange) return true;
  if (sender == output_volumn_) {
    // The cast drops the fraction: 57.9 is saved and applied as 57.
    const int volume = static_cast<int>(output_volumn_->GetDoubleValue());
    // Only the playback volume is written to the user's configuration; the microphone's goes to
    // the SDK alone.
    WriteUserConfig(names::kPlaybackSignalVolumeKey, std::to_wstring(volume));
    LIVEROOM::SetSpeakerSimpleVolume(GetAudioDeviceIds().speaker_id.c_str(), volume);
    // Only a volume above zero unticks the silent box, so the zero that OnSelect puts on the
    // slider cannot undo the tick that caused it.
    if (volume > 0 && output_silent_) output_silent_->Selected(false, false);
  } else if (sender == input_volumn_) {
    const int volume = static_cast<int>(input_volumn_->GetDoubleValue());
    LIVEROOM::SetMicDeviceVolume(GetAudioDeviceIds().mic_id.c_str(), volume);
    if (volume > 0 && input_silent_) input_silent_->Selected(false, false);
  } else if (sender == bgm_volumn_) {
    // Passed on as a double, because the engine keeps a fractional factor, 0.5 by default.
    if (IAudioService* engine = Engine()) engine->SetMusicVolume(bgm_volumn_->GetDoubleValue());
  }
  return true;
}

bool AudioSettingForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring name = args->pSender->GetName();
  const bool selected = args->Type == ui::kEventSelect;
  // Only ticking acts on a device; unticking leaves its volume as it is.
  if (name == names::kInputSilent && selected) {
    LIVEROOM::SetMicDeviceVolume(GetAudioDeviceIds().mic_id.c_str(), 0);
    if (input_volumn_) input_volumn_->SetValue(0);
  } else if (name == names::kOutputSilent && selected) {
    LIVEROOM::SetSpeakerSimpleVolume(GetAudioDeviceIds().speaker_id.c_str(), 0);
    if (output_volumn_) output_volumn_->SetValue(0);
  } else if (name == names::kMusicSilent) {
    if (IAudioService* engine = Engine()) engine->SetMusicVolume(0.0);
    if (bgm_volumn_) bgm_volumn_->SetValue(0);
  } else if (name == names::kCaptureStereo) {
    // Handles ticking and unticking alike. The engine just keeps the flag and reads it when it
    // next runs its publish steps.
    if (IAudioService* engine = Engine()) engine->SetCaptureStereo(selected);
  }
  return true;
}
