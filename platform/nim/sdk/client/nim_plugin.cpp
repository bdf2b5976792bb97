// The C entry points of libnim for chat rooms: the entry token request, and the registration of
// the system-message notice.
#include <json/json.h>

#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_plugin_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/client/link_port.h"

// Sends the room id over the logged-in link and turns the reply into the callback's plain text
// arguments; cb runs on the link thread.
NIM_SDK_EXPORT void nim_plugin_ruzerazo_request_enter_async(
    int64_t room_id, const char* /*json_extension*/, nim_plugin_ruzerazo_request_enter_cb_func cb,
    const void* user_data) {
  Json::Value data(Json::objectValue);
  data[im_room::kKeyRoomId] = Json::Int64(room_id);
  nim_sdk::LinkPort::Request(
      im_room::kTypeToken, nim_common::CompactJson(data),
      [cb, user_data](int code, const std::string& reply) {
        // Copied, not bound as a reference into the reply: the parsed object is a temporary that
        // ends with this statement.
        const Json::Value token = nim_common::ParseJsonObject(reply)[im_room::kKeyToken];
        // The token counts only together with kCodeOk. A 415, or a success whose token is no
        // string, gives "", while cb still gets the code unchanged.
        const std::string text = code == im_link::kCodeOk && token.isString() ? token.asString() : "";
        // The text lives only until cb returns; a callback that needs it longer must copy it.
        if (cb) cb(code, text.c_str(), "", user_data);
      });
}

NIM_SDK_EXPORT void nim_sysmsg_reg_sysmsg_cb(const char* /*json_extension*/,
                                             nim_sysmsg_receive_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(
      nim_sdk::ClientNotice::kSysmsg, cb, user_data);
}

static_assert(std::is_same_v<decltype(&nim_plugin_ruzerazo_request_enter_async),
                             nim_plugin_ruzerazo_request_enter_async_func>);
static_assert(std::is_same_v<decltype(&nim_sysmsg_reg_sysmsg_cb), nim_sysmsg_reg_sysmsg_cb_func>);
// The callback goes to the same Register as the client notices, so both types must stay one.
static_assert(std::is_same_v<nim_sysmsg_receive_cb_func, nim_json_transport_cb_func>);
