/*
 * Keeps two sets of account ids, muted and blacklisted, in step with the SDK. The constructor
 * subscribes to changes and then queries both lists. After that the sets are altered by query
 * answers, which replace one set, and by change events, which flip one account or rebuild both
 * sets. Lookups read the sets directly and never wait for the SDK.
 */
#include "im/mute_black_service.h"

#include <utility>

#include "app/log/log.h"
#include "im/im_user_constants.h"

namespace nim_comp {

MuteBlackSdk MuteBlackSdk::Wrapper() {
  // The braces fill the struct by position, so the lambdas must stay in member order: change
  // registration, black list, mute list.
  return {
      [](const nim::User::SpecialRelationshipChangedCallback& cb) {
        nim::User::RegSpecialRelationshipChangedCb(cb);
      },
      [](const nim::User::GetBlackListCallback& cb) { return nim::User::GetBlacklist(cb); },
      [](const nim::User::GetMuteListCallback& cb) { return nim::User::GetMutelist(cb); },
  };
}

MuteBlackService* MuteBlackService::GetInstance() {
  static MuteBlackService service(MuteBlackSdk::Wrapper());
  return &service;
}

// An empty function in the struct is skipped, so the service also works with only some of the
// calls supplied. The handlers capture this and are therefore wrapped as weak callbacks.
MuteBlackService::MuteBlackService(MuteBlackSdk sdk) {
  if (sdk.reg_relation_change) {
    sdk.reg_relation_change(ToWeakCallback(
        [this](const nim::SpecialRelationshipChangeEvent& event) { OnRelationChange(event); }));
  }
  if (sdk.get_black_list) {
    sdk.get_black_list(ToWeakCallback([this](int code, const std::list<nim::BlackMuteListInfo>& l) {
      OnBlackListQueried(code, l);
    }));
  }
  if (sdk.get_mute_list) {
    sdk.get_mute_list(ToWeakCallback([this](int code, const std::list<nim::BlackMuteListInfo>& l) {
      OnMuteListQueried(code, l);
    }));
  }
}

MuteBlackService::~MuteBlackService() = default;

// Repeating a change is harmless: inserting a present id or erasing an absent one leaves the set
// as it is.
void MuteBlackService::Apply(std::set<std::string>* set, const std::string& accid, bool on) {
  if (on) {
    set->insert(accid);
  } else {
    set->erase(accid);
  }
}

void MuteBlackService::Fill(std::set<std::string>* set, int code,
                            const std::list<nim::BlackMuteListInfo>& records) {
  // Without an answer (no link yet) the set stays: the login's sync fills it.
  if (code != kImResOk) {
    QLOG_APP(L"MuteBlackService list query failed with {0}") << code;
    return;
  }
  // A successful answer is the complete list, so an empty one empties the set. Every record counts
  // as a member here; its set_black_ and set_mute_ flags are not looked at, unlike in the sync
  // event.
  set->clear();
  for (const nim::BlackMuteListInfo& record : records) set->insert(record.accid_);
}

void MuteBlackService::OnBlackListQueried(int code, const std::list<nim::BlackMuteListInfo>& records) {
  Fill(&black_list_, code, records);
}

void MuteBlackService::OnMuteListQueried(int code, const std::list<nim::BlackMuteListInfo>& records) {
  Fill(&mute_list_, code, records);
}

void MuteBlackService::OnRelationChange(const nim::SpecialRelationshipChangeEvent& event) {
  switch (event.type_) {
    case nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack:
      Apply(&black_list_, event.one_.accid_, event.one_.set_black_);
      break;
    case nim::kNIMUserSpecialRelationshipChangeTypeMarkMute:
      Apply(&mute_list_, event.one_.accid_, event.one_.set_mute_);
      break;
    case nim::kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList:
      // The login's sync is the whole of both lists: a flag cleared while this client was
      // away (or set by the account logged in before) must not linger.
      black_list_.clear();
      mute_list_.clear();
      // One record carries both flags, so it may land in either set, both or neither: set_black_
      // false with set_mute_ true adds the account to mute_list_ only.
      for (const nim::BlackMuteListInfo& record : event.all_) {
        Apply(&black_list_, record.accid_, record.set_black_);
        Apply(&mute_list_, record.accid_, record.set_mute_);
      }
      break;
    default:
      break;
  }
}

}  // namespace nim_comp
