// LoginCallback: the layer around the IM SDK's login. It starts the IM login, turns its result
// into the lobby or an error of the login window (through LoginUiCallbacks), starts the
// services of a logged-in account, cancels a login, follows the SDK's relogin, disconnect,
// kick-out and multi-device notices, and owns the logout road every exit of the program takes.
//
// Everything here runs on the UI thread: the SDK wrapper posts every client callback there.
#pragma once

#include <list>
#include <string>

#include "platform/nim/wrapper/nim_client.h"

namespace LoginCallback {

// Starts the IM login with the session token as account: status logging in, the account's
// folders, its log file and settings, then the SDK's login.
void DoLogin(const std::string& account, const std::string& password);
// The SDK's login result, once per login step.
void OnLoginCallback(const nim::LoginRes& res);
// The result of a login or relogin, a turn later.
void UIOnLoginCallback(const nim::LoginRes& res);
// The work after a successful login: audio, the account lock, teams, force-push data and
// the first log trim after 60 s.
void StartLoginServices();
// The login window's cancel: takes effect when the running IM login reports.
void CancelLogin();
// Asks the SDK for a relogin (the reconnect window); results arrive as relogin notices.
void ReLogin();
// Ends the run so that the program starts again at the login window saying why (`code`).
void RestartToLogin(int code);

// The logout road: status logging out (once; a second call while it runs does nothing),
// every registered window destroyed, the IM client logged out with `type` unless nobody was
// logged in or the SDK already dropped the login (`over`), then the UI loop quits. A logout
// the SDK does not answer within 5 s quits all the same.
void DoLogout(bool over, int type);
void DoImLogout(int type);
void OnLogoutCallback(nim::NIMResCode code);
void UIOnLogout();

// The SDK's notices, registered at start-up by RegisterClientCallbacks in this order.
void OnReLoginCallback(const nim::LoginRes& res);
void OnDisconnectCallback();
void OnMultispotLoginCallback(const nim::MultiSpotLoginRes& res);
void OnKickOtherClientCallback(const nim::KickOtherRes& res);
void OnKickoutCallback(const nim::KickoutRes& res);
void RegisterClientCallbacks();

void UIOnMultispotChange(bool online, const std::list<nim::OtherClientPres>& clients);

}  // namespace LoginCallback

// The IM data folder of the logged-in account (GetUserAppDataDir of LoginManager's account),
// ending in "/"; "" when the account cannot name a folder.
std::wstring UserDataDir();
// Creates UserDataDir() with "image/", "audio/" and "res/".
void CreateUserDirs();
