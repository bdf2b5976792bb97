// The IM link's thread and links, as the client session sees them: the shared client links of
// platform/wslink under the SDK's names. The failure codes are the IM codes of the same.
#pragma once

#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/wslink/link_env.h"

namespace nim_sdk {

using wslink::LinkEnv;
using wslink::LinkEvents;
using wslink::LinkTarget;
using wslink::LinkTransport;

static_assert(wslink::kFailNoRoute == im_link::kCodeNoRoute);
static_assert(wslink::kFailTimeout == im_link::kCodeTimeout);
static_assert(wslink::kFailLinkFailed == im_link::kCodeLinkFailed);

}  // namespace nim_sdk
