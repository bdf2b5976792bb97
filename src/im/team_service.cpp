/*
 * Fills the team cache in two hops: the SDK's answer is copied into a task for the UI thread, and
 * that task writes the map and starts the avatar downloads.
 */
#include "im/team_service.h"

#include <utility>

#include "app/log/log.h"
#include "app/threads.h"
#include "im/photo_service.h"

namespace nim_comp {

TeamService* TeamService::GetInstance() {
  static TeamService service(
      [](const nim::Team::QueryAllMyTeamsInfoCallback& cb) {
        return nim::Team::QueryAllMyTeamsInfoAsync(cb);
      },
      PhotoService::GetInstance());
  return &service;
}

TeamService::TeamService(QueryAllTeams query, PhotoService* photos)
    : query_(std::move(query)), photos_(photos) {}

TeamService::~TeamService() = default;

void TeamService::QueryAllTeamInfo() {
  QLOG_APP(L"TeamService::QueryAllTeamInfo");
  // The answer's result code is ignored: an empty list, failed or not, leaves teams_ as it was.
  const bool sent = query_ && query_(ToWeakCallback([this](int, const std::list<nim::TeamInfo>& teams) {
                      PostTask(kThreadUI, ToWeakCallback([this, teams] { OnTeamsQueried(teams); }));
                    }));
  // An empty query_ and a refused request both end here, with no retry.
  if (!sent) QLOG_ERR(L"TeamService cannot ask for the account's teams");
}

void TeamService::OnTeamsQueried(const std::list<nim::TeamInfo>& teams) {
  for (const nim::TeamInfo& team : teams) {
    teams_[team.GetTeamID()] = team;
    if (!team.GetIcon().empty() && photos_) photos_->DownloadTeamPhoto(team);
  }
}

}  // namespace nim_comp
