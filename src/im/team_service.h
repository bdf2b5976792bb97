// nim_comp::TeamService: the logged-in account's IM groups (teams), loaded after each login.
// Private chat is one-to-one, so nothing reads the groups; their avatars go to the photo
// service's "team_photo/" folder. UI thread only.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>

#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_user.h"

namespace nim_comp {

class PhotoService;

class TeamService : public nbase::SupportWeakCallback {
 public:
  // Asks the SDK for every group of the account; false when it cannot be asked.
  using QueryAllTeams = std::function<bool(const nim::Team::QueryAllMyTeamsInfoCallback&)>;

  static TeamService* GetInstance();

  TeamService(QueryAllTeams query, PhotoService* photos);
  ~TeamService() override;
  TeamService(const TeamService&) = delete;
  TeamService& operator=(const TeamService&) = delete;

  // Loads the account's groups (once after each login): in a later turn of the UI loop each
  // group replaces its cached record and its avatar is fetched. Groups not returned stay.
  void QueryAllTeamInfo();

  const std::map<std::string, nim::TeamInfo>& teams() const { return teams_; }

 private:
  void OnTeamsQueried(const std::list<nim::TeamInfo>& teams);

  QueryAllTeams query_;
  PhotoService* const photos_;
  std::map<std::string, nim::TeamInfo> teams_;
};

}  // namespace nim_comp
