// nim_comp::MuteBlackService: the logged-in account's mute list (peers whose messages come
// without a sound) and black list, as the IM service keeps them.
//
// It starts with the IM SDK, before any login, so that each login's list sync (which the SDK
// reports before any message) fills it before the first message asks IsInMuteList. A list
// query that fails leaves the set as it was. UI thread only.
#pragma once

#include <functional>
#include <list>
#include <set>
#include <string>

#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_user.h"

namespace nim_comp {

// The SDK calls the service makes; the program's go through the wrapper (nim::User).
struct MuteBlackSdk {
  std::function<void(const nim::User::SpecialRelationshipChangedCallback&)> reg_relation_change;
  std::function<bool(const nim::User::GetBlackListCallback&)> get_black_list;
  std::function<bool(const nim::User::GetMuteListCallback&)> get_mute_list;

  static MuteBlackSdk Wrapper();
};

class MuteBlackService : public nbase::SupportWeakCallback {
 public:
  static MuteBlackService* GetInstance();

  // Registers the change handler, then asks for the black list and the mute list.
  explicit MuteBlackService(MuteBlackSdk sdk);
  ~MuteBlackService() override;
  MuteBlackService(const MuteBlackService&) = delete;
  MuteBlackService& operator=(const MuteBlackService&) = delete;

  bool IsInMuteList(const std::string& accid) const { return mute_list_.contains(accid); }
  bool IsInBlackList(const std::string& accid) const { return black_list_.contains(accid); }

  void OnRelationChange(const nim::SpecialRelationshipChangeEvent& event);
  void OnBlackListQueried(int code, const std::list<nim::BlackMuteListInfo>& records);
  void OnMuteListQueried(int code, const std::list<nim::BlackMuteListInfo>& records);

 private:
  static void Apply(std::set<std::string>* set, const std::string& accid, bool on);
  static void Fill(std::set<std::string>* set, int code,
                   const std::list<nim::BlackMuteListInfo>& records);

  std::set<std::string> mute_list_;
  std::set<std::string> black_list_;
};

}  // namespace nim_comp
