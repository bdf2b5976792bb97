// Who is speaking, as the engines report it. Called on the engines' own threads.
#pragma once

#include <string>

class IUserSpeakCallback {
 public:
  // The Agora user number; 0 stands for the local user.
  virtual void OnUserSpeakByUid(unsigned uid) = 0;
  virtual void OnUserSpeakByToken(std::string token) = 0;

 protected:
  ~IUserSpeakCallback() = default;
};
