// Names and texts of the IM user services (cards, avatars, teams, lists).
#pragma once

#include <cstddef>

namespace nim_comp {

// Avatar folders below the logged-in account's data folder.
inline constexpr wchar_t kUserPhotoFolder[] = L"photo/";
inline constexpr wchar_t kTeamPhotoFolder[] = L"team_photo/";
// The default user picture, below the program folder.
inline constexpr wchar_t kDefaultUserPhoto[] = L"res/faces/default/default.png";
// The download extension's key for where the SDK saves the file.
inline constexpr char kSaveAsFilePath[] = "saveas_filepath";
// A URL is fetched only when its first character is one of these (the SDK's NOS test).
inline constexpr char kPhotoUrlFirstChars[] = "http";
// The SDK's download result of a file that arrived whole, and of the list queries.
inline constexpr int kImResOk = 200;
// The name-card query takes at most this many accounts per call.
inline constexpr size_t kCardQueryBatch = 150;

inline constexpr wchar_t kLogCardMissing[] =
    L"Can't get user's name card from server. Account id: {0}.";
inline constexpr wchar_t kLogFriendProfileError[] =
    L"UserService::OnFriendListChangeBySDK kNIMFriendChangeTypeRequest error, accid:{0}, "
    L"profile_accid:{1}";

}  // namespace nim_comp
