#include "im/team_service.h"

#include "app/log/log.h"

namespace nim_comp {

TeamService* TeamService::GetInstance() {
  static TeamService instance;
  return &instance;
}

void TeamService::QueryAllTeamInfo() { QLOG_APP(L"TeamService::QueryAllTeamInfo"); }

}  // namespace nim_comp
