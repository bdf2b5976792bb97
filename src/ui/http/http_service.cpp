#include "ui/http/http_service.h"

#include <utility>
#include <vector>

#include "app/app_dirs.h"
#include "app/threads.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "platform/base/path_util.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "ui/http/http_cache_constants.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/image_file_check.h"
#include "platform/ui/core/image.h"

namespace nim_comp {

namespace {

bool IsHttpUrl(const std::string& url) { return url.starts_with(kHttpUrlPrefix); }

// The program's worker for arrived files: the misc thread, answering on the UI thread. Without
// the misc thread (before its start, after its stop) the check runs where the file arrived.
void CheckOnMiscThread(nbase::StdClosure check, nbase::StdClosure reply) {
  auto job = [check, reply] {
    check();
    PostTask(kThreadUI, reply);
  };
  if (!PostTask(kThreadGlobalMisc, job)) {
    check();
    reply();
  }
}

}  // namespace

HttpService* HttpService::GetInstance() {
  static HttpService service(
      [](const std::string& url, const DownloadDone& done) { return nim::NOS::Download(url, done); },
      AccountSource(), &CheckOnMiscThread);
  return &service;
}

HttpService::HttpService(Downloader downloader, AccountSource account_source, Worker worker)
    : downloader_(std::move(downloader)),
      worker_(std::move(worker)),
      account_source_(std::move(account_source)) {}

HttpService::~HttpService() {
  // Completions may be running on another thread; they must not see a half-destroyed service.
  CancelWeakCallbacks();
}

void HttpService::SetAccountSource(AccountSource account_source) {
  std::lock_guard lock(mutex_);
  account_source_ = std::move(account_source);
}

std::wstring HttpService::GetCacheDir() {
  AccountSource source;
  {
    std::lock_guard lock(mutex_);
    source = account_source_;
  }
  const std::wstring account_dir = GetUserAppDataDir(source ? source() : std::string());
  if (account_dir.empty()) return {};
  std::wstring dir = account_dir + std::wstring(kHttpCacheFolder);
  if (!nbase::FilePathIsExist(dir, true) && !nbase::CreateDirectories(dir)) {
    QLOG_WAR(L"HttpService cannot create the cache folder {0}") << dir;
    return {};
  }
  return dir;
}

std::wstring HttpService::GetResourcePath(HttpResourceType type, const std::string& id,
                                          const std::string& url) {
  if (id.empty() || url.empty()) return {};
  const std::wstring dir = GetCacheDir();
  if (dir.empty()) return {};
  std::wstring path = HttpCacheFilePath(dir, url);
  if (IsValidImageFile(path)) return path;
  DownloadResource(type, id, url);
  return {};
}

void HttpService::DownloadResource(HttpResourceType type, const std::string& id,
                                   const std::string& url) {
  if (id.empty() || !IsHttpUrl(url)) return;
  const std::wstring dir = GetCacheDir();
  if (dir.empty()) return;
  const std::wstring path = HttpCacheFilePath(dir, url);
  if (IsValidImageFile(path)) return;
  {
    std::lock_guard lock(mutex_);
    auto [it, started] = downloads_.try_emplace(path, HttpDownloadTask{url, path, {}});
    it->second.AddRequester(type, id);
    if (!started) return;
  }
  auto on_complete = ToWeakCallback([this, path](int code, const std::string& file_path) {
    OnDownloadComplete(path, code, file_path);
  });
  // Started by the worker too: the SDK makes the download's file where it is asked.
  auto sent = std::make_shared<bool>(false);
  auto start = [downloader = downloader_, url, on_complete, sent] {
    *sent = downloader && downloader(url, [on_complete](int code, const std::string& file_path) {
      if (on_complete.Expired()) {
        // Nobody is left to take the file over.
        if (!file_path.empty()) nbase::DeleteFilePath(file_path);
        return;
      }
      on_complete(code, file_path);
    });
  };
  auto started = ToWeakCallback([this, url, path, sent] {
    if (*sent) return;
    QLOG_WAR(L"HttpService cannot start the download of {0}") << MaskSecretsInUrl(url);
    std::lock_guard lock(mutex_);
    downloads_.erase(path);
  });
  if (worker_) {
    worker_(std::move(start), std::move(started));
  } else {
    start();
    started();
  }
}

void HttpService::OnDownloadComplete(const std::wstring& cache_path, int code,
                                     const std::string& file_path) {
  HttpDownloadTask task;
  {
    std::lock_guard lock(mutex_);
    auto it = downloads_.find(cache_path);
    if (it == downloads_.end()) return;
    // Still listed while it is checked: a request for the same URL meanwhile joins it.
    task = it->second;
  }
  auto stored = std::make_shared<bool>(false);
  // Touches the files only, never the service, which may be gone by then.
  auto check = [task = std::move(task), code, file_path, stored] {
    *stored = task.OnComplete(code, file_path);
    // Decoded once more into the toolkit's shared pictures, so that the row showing it finds it
    // decoded instead of decoding it on the UI thread.
    if (*stored) ui::Image().Load(task.cache_path);
  };
  auto reply = ToWeakCallback([this, cache_path, stored] { OnChecked(cache_path, *stored); });
  if (worker_) {
    worker_(std::move(check), std::move(reply));
  } else {
    check();
    reply();
  }
}

void HttpService::OnChecked(const std::wstring& cache_path, bool stored) {
  HttpDownloadTask task;
  {
    std::lock_guard lock(mutex_);
    auto it = downloads_.find(cache_path);
    if (it == downloads_.end()) return;
    task = std::move(it->second);
    downloads_.erase(it);
  }
  if (stored) NotifyArrived(task);
}

void HttpService::NotifyArrived(const HttpDownloadTask& task) {
  for (const auto& requester : task.requesters) {
    std::vector<uint64_t> keys;
    {
      std::lock_guard lock(mutex_);
      // The listeners of every id, without walking the (many) rows' listeners of one id.
      keys.assign(every_id_keys_.begin(), every_id_keys_.end());
      auto [first, last] = keys_by_id_.equal_range(requester.id);
      for (auto it = first; it != last; ++it) keys.push_back(it->second);
    }
    for (uint64_t key : keys) {
      // Looked up again for each call: a callback may unregister itself or others.
      std::shared_ptr<HttpDownloadCallback> callback = FindCallback(key);
      if (callback && *callback) (*callback)(requester.type, requester.id, task.cache_path);
    }
  }
}

std::shared_ptr<HttpDownloadCallback> HttpService::FindCallback(uint64_t key) {
  std::lock_guard lock(mutex_);
  auto it = callbacks_.find(key);
  return it == callbacks_.end() ? nullptr : it->second;
}

nbase::StdClosure HttpService::Register(const std::string* id, const HttpDownloadCallback& callback) {
  uint64_t key = 0;
  {
    std::lock_guard lock(mutex_);
    key = next_callback_key_++;
    callbacks_.emplace(key, std::make_shared<HttpDownloadCallback>(callback));
    if (id) {
      keys_by_id_.emplace(*id, key);
      id_of_key_.emplace(key, *id);
    } else {
      every_id_keys_.insert(key);
    }
  }
  return ToWeakCallback([this, key] {
    std::lock_guard lock(mutex_);
    callbacks_.erase(key);
    every_id_keys_.erase(key);
    auto id_it = id_of_key_.find(key);
    if (id_it == id_of_key_.end()) return;
    auto [first, last] = keys_by_id_.equal_range(id_it->second);
    for (auto it = first; it != last; ++it) {
      if (it->second == key) {
        keys_by_id_.erase(it);
        break;
      }
    }
    id_of_key_.erase(id_it);
  });
}

HttpService::CallbackCounts HttpService::callback_counts() const {
  std::lock_guard lock(mutex_);
  return {every_id_keys_.size(), id_of_key_.size()};
}

nbase::StdClosure HttpService::RegDownloadCallback(const HttpDownloadCallback& callback) {
  return Register(nullptr, callback);
}

nbase::StdClosure HttpService::RegDownloadCallbackFor(const std::string& id,
                                                      const HttpDownloadCallback& callback) {
  return Register(&id, callback);
}

}  // namespace nim_comp

std::wstring GetHttpResourcePath(HttpResourceType type, const std::string& id,
                                 const std::string& url) {
  return nim_comp::HttpService::GetInstance()->GetResourcePath(type, id, url);
}

nbase::StdClosure RegHttpDownloadCallback(const HttpDownloadCallback& callback) {
  return nim_comp::HttpService::GetInstance()->RegDownloadCallback(callback);
}

nbase::StdClosure RegHttpDownloadCallbackFor(const std::string& id, const HttpDownloadCallback& callback) {
  return nim_comp::HttpService::GetInstance()->RegDownloadCallbackFor(id, callback);
}
