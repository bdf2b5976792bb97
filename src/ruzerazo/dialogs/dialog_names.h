// The room dialogs' vocabulary: window classes, skins, control names and texts.
#pragma once

namespace dialog_names {

inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";

// ---- The room password window ---------------------------------------------------------------
inline constexpr wchar_t kPwdFormSkin[] = L"set_pwd_form.xml";
inline constexpr wchar_t kPasswordEdit[] = L"password";
inline constexpr wchar_t kConfirmButton[] = L"set_pwd";
inline constexpr wchar_t kCancelButton[] = L"cancel_set";
inline constexpr wchar_t kHintLabel[] = L"marked_words";
inline constexpr wchar_t kConfirmText[] = L"确认";
inline constexpr wchar_t kHintFourDigits[] = L"请输入4位数字...";
inline constexpr wchar_t kHintWrongPassword[] = L"密码错误...";
inline constexpr wchar_t kHintColor[] = L"color_red";
inline constexpr int kPasswordLength = 4;

// ---- The create-room window -----------------------------------------------------------------
inline constexpr wchar_t kCreateFormSkin[] = L"create_audio_chat_room_form.xml";
inline constexpr wchar_t kCreateCloseButton[] = L"close_btn";
inline constexpr wchar_t kCreateNameLabel[] = L"name";

// ---- The speaker picker ---------------------------------------------------------------------
inline constexpr wchar_t kSpeakerFormSkin[] = L"speaker_setting_form.xml";
inline constexpr wchar_t kMemberList[] = L"member_list";
inline constexpr wchar_t kEmptyTip[] = L"empty_tip";

// ---- The host, admin and blacklist windows ---------------------------------------------------
inline constexpr wchar_t kMemberListFormSkin[] = L"member_list_form.xml";
inline constexpr wchar_t kListTitle[] = L"list_title";

// ---- The blacklist reason window --------------------------------------------------------------
inline constexpr wchar_t kInBlackFormSkin[] = L"in_black_detail_form.xml";
inline constexpr wchar_t kReasonList[] = L"in_black_reason_list";
inline constexpr wchar_t kReasonItem[] = L"reason_item";
inline constexpr wchar_t kReasonItemClass[] = L"reason_item";
inline constexpr wchar_t kReasonGroup[] = L"black_reason";
inline constexpr wchar_t kReasonConfirm[] = L"btn_confirm";
inline constexpr wchar_t kReasonCancel[] = L"btn_cancel";
inline constexpr wchar_t kBlackTarget[] = L"in_black_target";
inline constexpr wchar_t kBlackTargetPrefix[] = L"拉黑：";

// A dialog's own close (not the room entered, nothing created).
inline constexpr unsigned kCloseCodeDialog = 1;

}  // namespace dialog_names
