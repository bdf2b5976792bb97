// nim_comp::PhotoService: the avatar files of users, robots and teams, one folder per kind in
// the logged-in account's data folder, each file named by the MD5 of its URL.
//
// A download lands only when it is a picture: it is copied under a temporary name and renamed
// into place, so a reader never sees part of a file, and the observers hear of it only then.
// Every id that asked for a URL while its download ran is told (accounts sharing an avatar).
// UI thread only: the SDK wrapper delivers the download completions there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "im/observer_list.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_user.h"

namespace nim_comp {

enum PhotoType { kPhotoTypeUser = 0, kPhotoTypeRobot = 1, kPhotoTypeTeam = 2 };

class PhotoService : public nbase::SupportWeakCallback {
 public:
  using PhotoReadyCallback =
      std::function<void(PhotoType type, const std::string& id, const std::wstring& photo_path)>;
  // (code, path of the downloaded file: the receiver moves or deletes it)
  using DownloadDone = std::function<void(int code, const std::string& file_path)>;
  // Fetches the URL; a non-empty JSON extension goes with it (where to save). False when the
  // download cannot start (then `done` is never called).
  using Downloader = std::function<bool(const std::string& url, const std::string& json_extension,
                                        const DownloadDone& done)>;
  // The logged-in account's data folder (ending in "/"), "" before a login.
  using FolderSource = std::function<std::wstring()>;
  // The card of an account as the user service has it (false: a placeholder, being asked).
  using CardSource = std::function<bool(const std::string& account, nim::UserNameCard* card)>;

  // The program's service: the SDK's downloads, the login's folder, the user service's cards.
  static PhotoService* GetInstance();

  PhotoService(Downloader downloader, FolderSource folder_source, CardSource card_source,
               std::wstring default_user_photo);
  ~PhotoService() override;
  PhotoService(const PhotoService&) = delete;
  PhotoService& operator=(const PhotoService&) = delete;

  // The file to show for a user: the downloaded avatar of his card's icon URL when it is a
  // picture, else the default picture ("" when that is missing). Starts no download.
  std::wstring GetUserPhoto(const std::string& account);
  void DownloadUserPhoto(const nim::UserNameCard& info);
  void DownloadRobotPhoto(const nim::RobotInfo& info);
  void DownloadTeamPhoto(const nim::TeamInfo& info);

  // Returns the closure that removes exactly this registration (harmless when run twice or
  // after the service is gone).
  nbase::StdClosure RegPhotoReady(const PhotoReadyCallback& callback);

  // The kind's folder, created when missing; "" before a login or when it cannot be made.
  std::wstring GetPhotoDir(PhotoType type);
  // The kind's folder plus the MD5 of the URL; "" when there is no folder.
  std::wstring GetPhotoPath(PhotoType type, const std::string& url);
  // The default user picture, "" while it is missing (looked for on disk until it is found).
  std::wstring GetDefaultUserPhoto() const;

  // True while a download of the URL for the kind runs.
  bool IsDownloading(PhotoType type, const std::string& url) const;

 private:
  // -1 not a fetchable URL, 1 the file is there, 2 its download runs, 0 a download may start
  // (and is now counted as running).
  int CheckPhotoState(PhotoType type, const std::string& url, const std::wstring& photo_path);
  void DownloadPhoto(PhotoType type, const std::string& id, const std::string& url,
                     const std::string& json_extension);
  void OnDownloaded(PhotoType type, const std::string& key, const std::wstring& photo_path,
                    int code, const std::string& file_path);

  Downloader downloader_;
  FolderSource folder_source_;
  CardSource card_source_;
  std::wstring default_user_photo_;
  mutable bool default_user_photo_seen_ = false;
  ObserverList<PhotoReadyCallback> observers_;
  // kind -> MD5 of the URL -> the ids waiting for it, in the order they asked
  std::map<int, std::map<std::string, std::vector<std::string>>> downloads_;
};

}  // namespace nim_comp
