// The room dialogs' vocabulary: window classes, skins, control names and texts.
#pragma once

namespace dialog_names {

// The skin folder that DispatchOrderForm and EditDashangCountForm return from GetSkinFolder. The
// window skins below are bare file names beside it, while the tile skins carry the folder in their
// own path. `inline` gives each constant one definition shared by the sources that include this
// header.
inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";

// ---- The room password window ---------------------------------------------------------------
inline constexpr wchar_t kPwdFormSkin[] = L"set_pwd_form.xml";
// Control names like this one have to equal the name written in the skin. Nothing checks that at
// compile time, so a name is changed here and in the skin together.
inline constexpr wchar_t kPasswordEdit[] = L"password";
inline constexpr wchar_t kConfirmButton[] = L"set_pwd";
inline constexpr wchar_t kCancelButton[] = L"cancel_set";
inline constexpr wchar_t kHintLabel[] = L"marked_words";
inline constexpr wchar_t kConfirmText[] = L"确认";
// The digit count is part of the text: a change of kPasswordLength needs this hint changed too.
inline constexpr wchar_t kHintFourDigits[] = L"请输入4位数字...";
inline constexpr wchar_t kHintWrongPassword[] = L"密码错误...";
inline constexpr wchar_t kHintColor[] = L"color_red";
// Has to agree with the "4" spelled out in kHintFourDigits.
inline constexpr int kPasswordLength = 4;

// ---- The create-room window -----------------------------------------------------------------
inline constexpr wchar_t kCreateFormSkin[] = L"create_audio_chat_room_form.xml";
inline constexpr wchar_t kCreateCloseButton[] = L"close_btn";
inline constexpr wchar_t kCreateNameLabel[] = L"name";
inline constexpr wchar_t kCreateHeader[] = L"header_button";
inline constexpr wchar_t kCreateButton[] = L"create_ruzerazo";
inline constexpr wchar_t kTemplateTiles[] = L"tile_tag";
inline constexpr wchar_t kRoomNameEdit[] = L"edit_room_name";
// Unlike the window skins, this path names its folder itself, so it is not to be joined with
// kSkinFolder.
inline constexpr wchar_t kTemplateItemSkin[] = L"ruzerazo/tag_item.xml";
// The same text as kGiftOption. A handler that knows only the control name cannot tell a template
// option from a gift option, so each window handles its own.
inline constexpr wchar_t kTemplateOption[] = L"tag_ctrl";
inline constexpr wchar_t kRoomTitleSetting[] = L"room_title";
// Equal to kEditTitleLimit but separate from it: a change here does not reach the room edit
// window.
inline constexpr int kRoomNameWidth = 40;
// Text, not a number. Compare it through a std::string: `==` between two char arrays compares
// addresses, not contents.
inline constexpr char kTemplateActive[] = "1";
// The voice-actor template every offer ends with; the room window does not open it.
inline constexpr char kVoiceActorName[] = "声优";
// Goes with kVoiceActorName: the two describe one template, one by its shown name and one by its
// value, so they change together.
inline constexpr char kVoiceActorTemplet[] = "5";
// The placeholders are numbered: the result is argument 0, the response code 1 and the reply 2.
// Arguments passed in another order still format, but under the wrong labels.
inline constexpr wchar_t kLogTemplates[] = L"GetMyTemplateList ret = {0} response_code = {1} reply = {2}";
// Takes one argument, the number of templates left out, not their names.
inline constexpr wchar_t kLogTemplatesSkipped[] = L"GetMyTemplateList: {0} templates without a name left out";

// ---- The room edit window ---------------------------------------------------------------------
inline constexpr wchar_t kEditClassName[] = L"EditRuzeRazo";
inline constexpr wchar_t kEditFormSkin[] = L"edit_chat_room.xml";
inline constexpr wchar_t kReadOnlyFieldBk[] = L"bk_wnd_darkcolor";
inline constexpr wchar_t kEditAnnouncement[] = L"edit_room_announcement";
inline constexpr wchar_t kEditWelcomeTip[] = L"edit_room_welcome_tip";
inline constexpr wchar_t kEditPassword[] = L"edit_room_pwd";
inline constexpr wchar_t kEditEnsure[] = L"btn_ensure";
// The same 40 as kRoomNameWidth, held apart for the edit window. To keep the created and the
// edited title under one limit, change both.
inline constexpr int kEditTitleLimit = 40;
inline constexpr int kEditNoticeLimit = 300;
// A narrow string, unlike the wide texts around it: it has to be converted before a wide-text
// control can show it, and its bytes depend on the compiler's execution character set.
inline constexpr char kRoomInfoUpdatedTip[] = "房间信息已更新～";
// Same three arguments in the same order as kLogTemplates: result, response code, reply.
inline constexpr wchar_t kLogPasswordReply[] = L"UpdateRuzerazoPassword ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogNoticeReply[] = L"UpdateRoomNoticeInfo ret = {0} response_code = {1} reply = {2}";

// ---- The speaker picker ---------------------------------------------------------------------
inline constexpr wchar_t kSpeakerFormSkin[] = L"speaker_setting_form.xml";
inline constexpr wchar_t kMemberList[] = L"member_list";
inline constexpr wchar_t kGuardList[] = L"guard_list";
inline constexpr wchar_t kEmptyTip[] = L"empty_tip";

// ---- The host window and its search -----------------------------------------------------------
inline constexpr wchar_t kHostFormSkin[] = L"host_setting_form.xml";
inline constexpr wchar_t kHostList[] = L"host_list";
inline constexpr wchar_t kAddHost[] = L"add_host";
inline constexpr char kHostPending[] = "1";  // a host's "status" while his application waits
// The first half of a question that kCarryAskSuffix ends, with the name between them. The space at
// the end here and the one at the start of the suffix set the name apart: 小明 gives "确定抱 小明
// 上主播位吗？".
inline constexpr wchar_t kCarryAskPrefix[] = L"确定抱 ";
inline constexpr wchar_t kCarryAskSuffix[] = L" 上主播位吗？";
inline constexpr wchar_t kHostAdded[] = L"设置成功！";
inline constexpr wchar_t kSearchFormSkin[] = L"search_host.xml";
inline constexpr wchar_t kSearchButton[] = L"hostid_search";
inline constexpr wchar_t kSearchEdit[] = L"hostid_edit";
inline constexpr wchar_t kNoResultTip[] = L"no_search_result_tip";
inline constexpr wchar_t kResultList[] = L"search_result_list";
inline constexpr wchar_t kNoResult[] = L"没有搜索结果";
inline constexpr wchar_t kResultHeader[] = L"搜索列表";
inline constexpr wchar_t kResultHeaderName[] = L"search_header";
inline constexpr int kResultHeaderHeight = 50;
inline constexpr int kResultHeaderInsets[] = {10, 1, 30, 1};

// ---- The host, admin and blacklist windows ---------------------------------------------------
inline constexpr wchar_t kMemberListFormSkin[] = L"member_list_form.xml";
inline constexpr wchar_t kListTitle[] = L"list_title";

// ---- The admin window -------------------------------------------------------------------------
inline constexpr wchar_t kAdminFormSkin[] = L"admin_setting_form.xml";
inline constexpr wchar_t kAdminList[] = L"admin_list";
inline constexpr wchar_t kOnlineList[] = L"online_list";

// ---- The gift panel ---------------------------------------------------------------------------
inline constexpr wchar_t kDaShangFormSkin[] = L"da_shang_form.xml";
// Carries its folder in the path, as kTemplateItemSkin does.
inline constexpr wchar_t kGiftTileSkin[] = L"ruzerazo/gift_item.xml";
// DaShangForm holds this control as a ui::Box, so the skin has to declare a box type under this
// name.
inline constexpr wchar_t kGiftTiles[] = L"tlb_gift";
// DaShangForm holds this one and guest_number as ui::Combo, so the skin cannot turn either into a
// plain label or edit.
inline constexpr wchar_t kGuestName[] = L"guest_name";
inline constexpr wchar_t kGuestNumber[] = L"guest_number";
inline constexpr wchar_t kCurrentCount[] = L"current_count";
inline constexpr wchar_t kSendGift[] = L"btn_dashang";
inline constexpr wchar_t kBalance[] = L"diamond_less";
// Shares its text with kTemplateOption; a rename in one tile skin must leave the other constant
// alone.
inline constexpr wchar_t kGiftOption[] = L"tag_ctrl";
inline constexpr wchar_t kGiftName[] = L"gift_name";
inline constexpr wchar_t kGiftPrice[] = L"gift_price";
inline constexpr wchar_t kGiftDiamond[] = L"ctrl_diamond";
inline constexpr wchar_t kGiftImage[] = L"gift_image";

// ---- The gift panel's other count -----------------------------------------------------------
inline constexpr wchar_t kCountFormSkin[] = L"edit_dashang_count_form.xml";
inline constexpr wchar_t kCountEdit[] = L"edit_dashang_count";
// Shares its text with kReasonConfirm. EditDashangCountForm compares the clicked control's name
// with it to start the confirmation.
inline constexpr wchar_t kCountConfirm[] = L"btn_confirm";

// ---- The blacklist reason window --------------------------------------------------------------
inline constexpr wchar_t kInBlackFormSkin[] = L"in_black_detail_form.xml";
inline constexpr wchar_t kReasonList[] = L"in_black_reason_list";
inline constexpr wchar_t kReasonItem[] = L"reason_item";
// The same text as kReasonItem but a separate constant, so that either can change without the
// other.
inline constexpr wchar_t kReasonItemClass[] = L"reason_item";
inline constexpr wchar_t kReasonGroup[] = L"black_reason";
inline constexpr wchar_t kReasonConfirm[] = L"btn_confirm";
inline constexpr wchar_t kReasonCancel[] = L"btn_cancel";
inline constexpr wchar_t kBlackTarget[] = L"in_black_target";
// Ends in a full-width colon with no space after it.
inline constexpr wchar_t kBlackTargetPrefix[] = L"拉黑：";

// Message boxes.
inline constexpr wchar_t kBoxTitle[] = L"提示";
inline constexpr wchar_t kBoxYes[] = L"确定";
inline constexpr wchar_t kBoxNo[] = L"取消";

// Caption, system menu, sizing frame, minimise box.
inline constexpr unsigned kDialogStyle = 0x00CE0000;

// A dialog's own close (not the room entered, nothing created).
inline constexpr unsigned kCloseCodeDialog = 1;

}  // namespace dialog_names
