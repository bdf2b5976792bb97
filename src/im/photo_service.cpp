/*
 * Finds, downloads and announces avatar pictures, using the MD5 of a URL both as file name and as
 * the key of a running download. A request first computes the target path, then CheckPhotoState
 * decides whether to announce the file at once, join a running download or start one. The ids
 * waiting for a URL sit in downloads_ until OnDownloaded takes them out, stores the picture and
 * notifies the observers once per id. Downloads, folder and cards come in as functions, so the
 * class itself does not depend on a login.
 */
#include "im/photo_service.h"

#include <json/json.h>

#include <algorithm>
#include <utility>

#include "app/app_dirs.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "im/im_user_constants.h"
#include "im/user_service.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/image_file_check.h"

namespace nim_comp {

PhotoService* PhotoService::GetInstance() {
  static PhotoService service(
      [](const std::string& url, const std::string& json_extension, const DownloadDone& done) {
        return json_extension.empty() ? nim::NOS::Download(url, done)
                                      : nim::NOS::DownloadEx(url, json_extension, done);
      },
      [] { return GetUserConfigDir(); },
      [](const std::string& account, nim::UserNameCard* card) {
        return UserService::GetInstance()->GetUserInfo(account, card);
      },
      GetModuleDir() + kDefaultUserPhoto);
  return &service;
}

PhotoService::PhotoService(Downloader downloader, FolderSource folder_source,
                           CardSource card_source, std::wstring default_user_photo)
    : downloader_(std::move(downloader)),
      folder_source_(std::move(folder_source)),
      card_source_(std::move(card_source)),
      default_user_photo_(std::move(default_user_photo)) {}

PhotoService::~PhotoService() = default;

std::wstring PhotoService::GetDefaultUserPhoto() const {
  // The picture ships beside the program: once there, it stays. Asked for every row made, so
  // the disk is asked only until it has been seen.
  if (!default_user_photo_seen_) default_user_photo_seen_ = nbase::FilePathIsExist(default_user_photo_, false);
  return default_user_photo_seen_ ? default_user_photo_ : std::wstring();
}

std::wstring PhotoService::GetPhotoDir(PhotoType type) {
  const std::wstring account_dir = folder_source_ ? folder_source_() : std::wstring();
  if (account_dir.empty()) return {};
  // Only teams have a folder of their own; robots share the user folder.
  const std::wstring dir =
      nbase::AppendSeparator(account_dir) + (type == kPhotoTypeTeam ? kTeamPhotoFolder : kUserPhotoFolder);
  if (!nbase::FilePathIsExist(dir, true) && !nbase::CreateDirectories(dir)) {
    QLOG_ERR(L"PhotoService cannot create the folder {0}") << dir;
    return {};
  }
  return dir;
}

std::wstring PhotoService::GetPhotoPath(PhotoType type, const std::string& url) {
  const std::wstring dir = GetPhotoDir(type);
  // Since the name depends on the URL alone, a new icon URL leads to a new file, and accounts with
  // the same URL share one.
  return dir.empty() ? std::wstring() : dir + nbase::UTF8ToWide(GetMd5(url));
}

std::wstring PhotoService::GetUserPhoto(const std::string& account) {
  nim::UserNameCard card;
  // The source's answer is ignored, because only an icon URL in the card matters: without one, the
  // default picture is used.
  if (card_source_) card_source_(account, &card);
  if (card.ExistValue(nim::kUserNameCardKeyIconUrl) && !card.GetIconUrl().empty()) {
    const std::wstring path = GetPhotoPath(kPhotoTypeUser, card.GetIconUrl());
    if (IsValidImageFile(path)) return path;
  }
  return GetDefaultUserPhoto();
}

bool PhotoService::IsDownloading(PhotoType type, const std::string& url) const {
  auto kind = downloads_.find(type);
  // Looks up with find, since operator[] would add an empty entry for the kind and is not
  // available in a const method.
  return kind != downloads_.end() && kind->second.contains(GetMd5(url));
}

int PhotoService::CheckPhotoState(PhotoType type, const std::string& url,
                                  const std::wstring& photo_path) {
  if (url.find_first_of(kPhotoUrlFirstChars) != 0) return -1;
  if (IsValidImageFile(photo_path)) return 1;
  const std::string key = GetMd5(url);
  // The lookup also makes the reservation: a new key gets an empty waiting list, which marks the
  // download as running. A caller that receives 0 must therefore start the download or erase the
  // entry.
  auto [it, added] = downloads_[type].try_emplace(key);
  return added ? 0 : 2;
}

void PhotoService::DownloadUserPhoto(const nim::UserNameCard& info) {
  DownloadPhoto(kPhotoTypeUser, info.GetAccId(), info.GetIconUrl(), "");
}

void PhotoService::DownloadTeamPhoto(const nim::TeamInfo& info) {
  DownloadPhoto(kPhotoTypeTeam, info.GetTeamID(), info.GetIcon(), "");
}

void PhotoService::DownloadRobotPhoto(const nim::RobotInfo& info) {
  // The SDK saves a robot's avatar under the robot's account: it must name a file.
  if (!IsSafePathComponent(info.GetAccid())) {
    QLOG_ERR(L"PhotoService refuses the robot account {0} as a file name") << LoggedAccount(info.GetAccid());
    return;
  }
  const std::wstring dir = GetPhotoDir(kPhotoTypeRobot);
  if (dir.empty()) return;
  Json::Value extension(Json::objectValue);
  // This only tells the SDK where to write its own file, named by the robot's account. The
  // finished picture is still stored under the MD5 name like the others.
  extension[kSaveAsFilePath] = nbase::WideToUTF8(dir) + info.GetAccid();
  DownloadPhoto(kPhotoTypeRobot, info.GetAccid(), info.GetIcon(),
                Json::FastWriter().write(extension));
}

void PhotoService::DownloadPhoto(PhotoType type, const std::string& id, const std::string& url,
                                 const std::string& json_extension) {
  // An empty path means there is no usable folder, for example before a login; the request is then
  // dropped before anything is reserved.
  const std::wstring photo_path = GetPhotoPath(type, url);
  if (photo_path.empty()) return;
  switch (CheckPhotoState(type, url, photo_path)) {
    case 1:
      // The file is already there, so observers are called before this method returns, and only
      // for the id that asked.
      observers_.Notify(type, id, photo_path);
      return;
    case 2: {
      std::vector<std::string>& waiting = downloads_[type][GetMd5(url)];
      // An id that asks again while the download runs is listed once, so it is announced once.
      if (std::find(waiting.begin(), waiting.end(), id) == waiting.end()) waiting.push_back(id);
      return;
    }
    case 0:
      break;
    default:
      return;
  }
  const std::string key = GetMd5(url);
  // The id is queued before the downloader is called, so the list is complete however early the
  // completion arrives.
  downloads_[type][key].push_back(id);
  // The target path is captured now, so the picture goes to the folder of the account that asked,
  // even if the folder source answers differently by the time the download ends.
  auto on_done = ToWeakCallback([this, type, key, photo_path](int code, const std::string& file_path) {
    OnDownloaded(type, key, photo_path, code, file_path);
  });
  const bool started = downloader_ && downloader_(url, json_extension,
                                                  [on_done](int code, const std::string& file_path) {
                                                    if (on_done.Expired()) {
                                                      // Nobody is left to take the file over.
                                                      if (!file_path.empty()) nbase::DeleteFilePath(file_path);
                                                      return;
                                                    }
                                                    on_done(code, file_path);
                                                  });
  if (!started) {
    QLOG_ERR(L"PhotoService cannot start the download of {0}") << MaskSecretsInUrl(url);
    // No completion will come, so the reservation must go; otherwise each later request for this
    // URL would get state 2 and wait for nothing.
    downloads_[type].erase(key);
  }
}

void PhotoService::OnDownloaded(PhotoType type, const std::string& key,
                                const std::wstring& photo_path, int code,
                                const std::string& file_path) {
  std::vector<std::string> waiting;
  auto& kind = downloads_[type];
  if (auto it = kind.find(key); it != kind.end()) {
    // The waiting list is taken out and its entry erased before the result is judged. A failed
    // download thus leaves nothing marked as running, and the next request may try again. The ids
    // waiting for a failed one are not notified.
    waiting = std::move(it->second);
    kind.erase(it);
  }
  if (code != kImResOk || file_path.empty() || !nbase::FilePathIsExist(file_path, false)) {
    if (!file_path.empty()) nbase::DeleteFilePath(file_path);
    QLOG_APP(L"PhotoService download failed with code {0}") << code;
    return;
  }
  if (!StoreDownloadedImage(file_path, photo_path)) {
    QLOG_APP(L"PhotoService download is not a picture: {0}") << photo_path;
    return;
  }
  // The loop runs over a local list, so an observer may request photos from inside its callback
  // without disturbing it. Such a request for the same URL finds the download no longer running.
  for (const std::string& id : waiting) observers_.Notify(type, id, photo_path);
}

nbase::StdClosure PhotoService::RegPhotoReady(const PhotoReadyCallback& callback) {
  const uint64_t key = observers_.Add(callback);
  // The closure holds the registration's key rather than the callback, and keys are not reused, so
  // running it twice cannot remove another observer.
  return ToWeakCallback([this, key] { observers_.Remove(key); });
}

}  // namespace nim_comp
