// nim_comp::TeamService: the cache of the account's IM groups (teams).
#pragma once

namespace nim_comp {

class TeamService {
 public:
  static TeamService* GetInstance();

  // Asks the SDK for every group of the logged-in account; the answer fills the cache. The
  // cache arrives with the IM services; until then the call is only logged.
  void QueryAllTeamInfo();

 private:
  TeamService() = default;
};

}  // namespace nim_comp
