// The control side of a stand-in libnim_audio that records the entry points called on it, for
// the tests of the program's holder of the module.
#pragma once

#include <string>
#include <vector>

// Entry point names in call order ("nim_audio_init_module" with the folder after a space).
std::vector<std::string> FakeAudioCalls();
// What "nim_audio_init_module" answers next (true at the start).
void FakeAudioSetInitResult(bool result);
