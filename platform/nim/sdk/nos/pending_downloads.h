// The file downloads libnim has handed to the transport and not yet completed. Each completes
// exactly once: by the transport, or by the SDK's cleanup with a connection failure, whichever
// comes first. The completion frees what the caller gave as its user data, so none may be lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/nim/c_api/nim_http_def.h"

namespace nim_sdk::nos {

struct PendingDownload {
  nim_nos_download_cb cb = nullptr;
  const void* user_data = nullptr;
  std::string file;  // the temporary file the transport writes
};

// Keeps `download` until it is taken; returns its key.
std::uint64_t AddPendingDownload(PendingDownload download);
// The download of `key`, once; nothing when the cleanup took it first.
std::optional<PendingDownload> TakePendingDownload(std::uint64_t key);
// Completes every download still pending with NIM_HTTP_RES_CONNECTION_ERROR (its temporary
// file removed), on the calling thread.
void FailPendingDownloads();

}  // namespace nim_sdk::nos
