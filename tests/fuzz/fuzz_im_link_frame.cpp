// The IM link's frames as the service and the SDK read them, and the one-to-one messages
// inside: whatever a peer sends is a frame, a message or a refusal, never a crash.
#include <json/json.h>

#include "fuzz/fuzz_target.h"
#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<im_link::Frame> frame =
      im_link::ParseFrame(std::string(talvo_fuzz::Text(data, size)), &error);
  if (!frame) return 0;
  const Json::Value& body = frame->data;
  for (const Json::Value* msg : {&body, &body["msg"]}) {
    // The size is only ever measured on a message already read whole.
    for (const im_talk::MessageCheck& check : {im_talk::ReadOutgoing(*msg), im_talk::ReadDelivered(*msg)}) {
      if (check.msg) im_talk::ContentBytes(*check.msg);
    }
  }
  for (const char* key : {im_link::kKeyCode, im_link::kKeyRequestId, im_link::kKeyType}) {
    im_link::IntMember(body, key, 0);
    im_link::TextMember(body, key);
    im_link::BoolMember(body, key, false);
  }
  return 0;
}
