/*
 * Keeps the unfinished downloads in one mutex-guarded table, where removing an entry decides who
 * completes it. The transport's path takes a single entry by key and the cleanup takes all the
 * rest, so a download can't be completed twice.
 */
#include "platform/nim/sdk/nos/pending_downloads.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace nim_sdk::nos {

namespace {

struct PendingTable {
  std::mutex mutex;
  std::uint64_t next_key = 1;
  std::map<std::uint64_t, PendingDownload> downloads;
};

PendingTable& Table() {
  static auto* table = new PendingTable();  // the transport's thread completes at exit too
  return *table;
}

}  // namespace

std::uint64_t AddPendingDownload(PendingDownload download) {
  PendingTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Keys are not reused, so a late completion can't take a newer download.
  const std::uint64_t key = table.next_key++;
  table.downloads.emplace(key, std::move(download));
  return key;
}

std::optional<PendingDownload> TakePendingDownload(std::uint64_t key) {
  PendingTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.downloads.find(key);
  if (found == table.downloads.end()) return std::nullopt;
  PendingDownload download = std::move(found->second);
  table.downloads.erase(found);
  return download;
}

void FailPendingDownloads() {
  std::map<std::uint64_t, PendingDownload> left;
  {
    PendingTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Swapped out under the lock but completed after it, so a callback may start another download
    // without deadlock.
    left.swap(table.downloads);
  }
  for (auto& [key, download] : left) {
    if (!download.file.empty()) std::remove(download.file.c_str());
    if (download.cb) download.cb(NIM_HTTP_RES_CONNECTION_ERROR, "", download.user_data);
  }
}

}  // namespace nim_sdk::nos
