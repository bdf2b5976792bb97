// The account an operator's command names: by mobile number, else by token.
#pragma once

#include <optional>
#include <string>

#include "service/records.h"
#include "service/service_context.h"

namespace talvo::service {

inline std::optional<UserRecord> FindAccount(ServiceContext& context, const std::string& name) {
  if (auto user = context.store.FindUserByMobile(name)) return user;
  return context.store.FindUserByToken(name);
}

}  // namespace talvo::service
