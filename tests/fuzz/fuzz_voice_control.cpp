// The voice control link's frames as the service and the voice SDKs read them: the envelope,
// then each typed member the two ends look up.
#include <json/json.h>

#include "fuzz/fuzz_target.h"
#include "platform/media/protocol/voice_control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace vc = voice_control;
  std::string error;
  const std::optional<im_link::Frame> frame =
      im_link::ParseFrame(std::string(talvo_fuzz::Text(data, size)), &error);
  if (!frame) return 0;
  for (const char* key : {vc::kKeyEngine, vc::kKeyAppId, vc::kKeySign, vc::kKeyUser, vc::kKeyRoom,
                          vc::kKeySessionId, vc::kKeySessionKey, vc::kKeyRelayPort,
                          vc::kKeyStreams, vc::kKeyStreamId, vc::kKeyStream, vc::kKeyReason}) {
    vc::StringMember(frame->data, key);
    vc::IntMember(frame->data, key);
    vc::StringsMember(frame->data, key);
  }
  return 0;
}
