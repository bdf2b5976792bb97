// nim_comp::ForcePushManager: the force-push (mention) records of each session, kept in the
// account's message-extension database.
#pragma once

namespace nim_comp {

class ForcePushManager {
 public:
  static ForcePushManager* GetInstance();

  // Reads the stored records after the IM login; Save writes them back on the logout road.
  // The database arrives with the IM services; until then both calls are only logged.
  void Load();
  void Save();

 private:
  ForcePushManager() = default;
};

}  // namespace nim_comp
