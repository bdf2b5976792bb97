/*
 * Builds the IM link's target from the service configuration through the shared wslink helper.
 */
#include "platform/nim/sdk/link/link_target.h"

#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/wslink/link_target.h"

namespace nim_sdk {

std::optional<LinkTarget> MakeLinkTarget(const ServiceConfig& config) {
  auto target = wslink::MakeTarget(config.address, config.ca_file, im_link::kLinkHost,
                                   im_link::kLinkPort, im_link::kLinkPath);
  // The size limit is the IM protocol's own; a nullopt target passes through unchanged.
  if (target) target->max_message_bytes = im_link::kMaxFrameBytes;
  return target;
}

}  // namespace nim_sdk
