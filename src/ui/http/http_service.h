// The download cache of pictures the service names by URL (avatars, covers, gifts, emoji).
//
//   std::wstring path = GetHttpResourcePath(HttpResourceType(2), token, ThumbUrl40(avatar));
//   if (path.empty()) ... the download has started; the registered callback brings the path.
//   unregister_ = RegHttpDownloadCallback(ToWeakCallback([this](auto type, auto& id, auto& path) {...}));
//
// Each URL maps to one file in the logged-in account's folder; a file counts only when it
// decodes as an image. A download lands in the cache only when it arrived whole (HTTP 200) and
// decodes; then every registered callback is told, once for each (type, id) that asked for it
// while it ran or was checked. Asking again for a URL whose download is running starts no second
// download. Downloads are started, and the arrived files decoded and put in place, on a worker
// (a list of 500 avatars made their files and decoded them on the UI thread for over a
// second); completions and the callbacks come on the UI thread (the SDK wrapper posts them). The state is
// guarded so that a caller on another thread is safe too. Callbacks run without the lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/callback.h"
#include "ui/http/http_download_task.h"
#include "ui/http/http_resource_type.h"

namespace nim_comp {

class HttpService : public nbase::SupportWeakCallback {
 public:
  // (HTTP code, path of the downloaded temporary file, "" unless the code is 200). The
  // receiver owns the file.
  using DownloadDone = std::function<void(int code, const std::string& file_path)>;
  // Starts fetching `url`; false when the download cannot start (then `done` is never called).
  using Downloader = std::function<bool(const std::string& url, const DownloadDone& done)>;
  // The logged-in account, whose data folder holds the cache.
  using AccountSource = std::function<std::string()>;
  // Runs `check` away from the calling thread, then `reply` back on the calling thread; either
  // may be dropped when its thread is gone. Empty: both at once on the calling thread.
  using Worker = std::function<void(nbase::StdClosure check, nbase::StdClosure reply)>;

  // The program's cache, downloading through the IM SDK. It knows no account until the login
  // layer calls SetAccountSource; until then nothing is cached or fetched.
  static HttpService* GetInstance();

  HttpService(Downloader downloader, AccountSource account_source, Worker worker = {});
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  void SetAccountSource(AccountSource account_source);

  // The cached file of `url` when it decodes as an image; else "" after starting its download.
  // "" at once when the id or the URL is empty.
  std::wstring GetResourcePath(HttpResourceType type, const std::string& id,
                               const std::string& url);
  // Fetches `url` into the cache unless the id is empty, the URL is not "http..." or the file
  // is already a valid image. A download of the same URL under way only adds (type, id) to it.
  void DownloadResource(HttpResourceType type, const std::string& id, const std::string& url);
  // Returns the closure that unregisters the callback (harmless after the service is gone or
  // when run twice).
  nbase::StdClosure RegDownloadCallback(const HttpDownloadCallback& callback);
  // The same, told only of arrivals asked for under `id` (a list row waiting for its own
  // avatar is not called for every other row's picture).
  nbase::StdClosure RegDownloadCallbackFor(const std::string& id, const HttpDownloadCallback& callback);

  // How many callbacks are registered: those that hear every arrival, and those of one id each.
  struct CallbackCounts {
    size_t every_id = 0;
    size_t one_id = 0;
  };
  CallbackCounts callback_counts() const;

  // GetUserAppDataDir(account) + "demo_res/", created when it is not a folder; "" when there
  // is no usable account.
  std::wstring GetCacheDir();

 private:
  void OnDownloadComplete(const std::wstring& cache_path, int code, const std::string& file_path);
  // The checked download leaves the running ones; its requesters are told when it was stored.
  void OnChecked(const std::wstring& cache_path, bool stored);
  void NotifyArrived(const HttpDownloadTask& task);
  nbase::StdClosure Register(const std::string* id, const HttpDownloadCallback& callback);
  // The callback under `key` when it is still registered.
  std::shared_ptr<HttpDownloadCallback> FindCallback(uint64_t key);

  Downloader downloader_;
  Worker worker_;
  mutable std::mutex mutex_;
  AccountSource account_source_;
  // Keys count up, so a stale unregister closure can never remove a later registration.
  std::map<uint64_t, std::shared_ptr<HttpDownloadCallback>> callbacks_;
  // Keys of the callbacks that hear one id only; the others hear every id.
  std::multimap<std::string, uint64_t> keys_by_id_;
  std::map<uint64_t, std::string> id_of_key_;
  std::set<uint64_t> every_id_keys_;  // the callbacks that hear every id, in order of registration
  uint64_t next_callback_key_ = 1;
  std::map<std::wstring, HttpDownloadTask> downloads_;  // by cache path
};

}  // namespace nim_comp

// The program's entry points to nim_comp::HttpService::GetInstance().
std::wstring GetHttpResourcePath(HttpResourceType type, const std::string& id,
                                 const std::string& url);
nbase::StdClosure RegHttpDownloadCallback(const HttpDownloadCallback& callback);
nbase::StdClosure RegHttpDownloadCallbackFor(const std::string& id, const HttpDownloadCallback& callback);
