// The microphone and speaker the Zego engine uses, one pair for the whole process. Filled from
// the SDK's default devices on first use; the audio settings window replaces an id when the
// SDK accepts a new device, or empties it when the device is gone. Memory only.
#pragma once

#include <string>

struct AudioDeviceIds {
  std::string mic_id;
  std::string speaker_id;
};

// A copy of the pair, loaded from the SDK's defaults on first use. Any thread.
AudioDeviceIds GetAudioDeviceIds();
void SetMicDeviceId(const std::string& id);
void SetSpeakerDeviceId(const std::string& id);

// The SDK's default device id of a type (0 input, 1 output), "" when it has none. The id is
// read into a 512-byte buffer that always ends in NUL, whatever length the SDK reports.
std::string ReadDefaultAudioDeviceId(int device_type);
