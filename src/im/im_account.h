// The IM account of the logged-in user, as the IM services below the login layer see it. The
// login layer owns the account (LoginManager) and names its source here when the IM login
// starts; until then there is no account.
#pragma once

#include <functional>
#include <string>

namespace nim_comp {

using ImAccountSource = std::function<std::string()>;

// The source answers the account kept lower-cased (A to Z); an empty source means none.
void SetImAccountSource(ImAccountSource source);
// "" while no source is set.
std::string GetImAccount();
// True when `account`, lower-cased, is the logged-in one (never for "").
bool IsSelfImAccount(const std::string& account);

}  // namespace nim_comp
