// RuzeRazoForm: the window of the one room the user is in. It starts the room session's road
// (create or join), shows the room's title, number, owner, how far the entry has come and who is
// online, and leaves or closes the room. It is the room session's only receiver: it attaches its
// callback faces and its RoomWindowPort when constructed and detaches them first thing in its
// destructor, so no delivery of another thread reaches a window being destroyed.
//
// At most one exists; `ShowRuzeRazoForm` makes it. A close request shows the quit box; closing
// with code 10 is the real close. The window deletes itself after its final message, which ends
// the room's road.
//
// UI thread, except the entry points the session calls from other threads (the open reports,
// the received messages), which only post their work to the UI thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "api/reply_callback.h"
#include "im/session/session_peer_info.h"
#include "login/records/room_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tab_box.h"
#include "ruzerazo/session/records/red_packet_info.h"
#include "ruzerazo/window/red_packet_list.h"
#include "ruzerazo/session/records/room_emoji.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/records/room_state.h"
#include "ruzerazo/session/room_window_port.h"
#include "ruzerazo/session/ruzerazo_callback.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/blind_date_round.h"
#include "ruzerazo/window/custom_message_dispatcher.h"
#include "ruzerazo/window/dispatch_order_state.h"
#include "ruzerazo/window/order_rating_target.h"
#include "ruzerazo/window/drain_budget.h"
#include "ruzerazo/window/drain_item_costs.h"
#include "ruzerazo/window/link_error_series.h"
#include "ruzerazo/window/message_lists_state.h"
#include "ruzerazo/window/online_members.h"
#include "ruzerazo/window/own_seat_state.h"
#include "ruzerazo/window/rank_lists_state.h"
#include "ruzerazo/window/room_clock.h"
#include "ruzerazo/window/room_collect_state.h"
#include "ruzerazo/window/room_command_dispatcher.h"
#include "ruzerazo/window/room_entry_state.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ruzerazo/window/room_state_log.h"
#include "ruzerazo/window/room_state_sync.h"
#include "ruzerazo/window/room_template_table.h"
#include "ruzerazo/window/round_charms.h"
#include "ruzerazo/window/seat_board.h"
#include "ruzerazo/window/wait_lists.h"
#include "ui/http/http_resource_type.h"
#include "ui/msgbox/msgbox.h"
#include "ui/quit_box/quit_box.h"
#include "ui/window/window_ex.h"

class UiSeatView;
class EmojiForm;
class MemberItem;
class ImageView;
class GiftPlayerLink;

class RuzeRazoForm : public nim_comp::WindowEx,
                     public IRuzeRazoCallback,
                     public IOpenRuzeRazoCallback,
                     public RoomWindowPort,
                     private RoomStateWindow,
                     private CustomMessageWindow {
 public:
  static constexpr wchar_t kClassName[] = L"RuzeRazoForm";

  // `is_create`: the user opens his own room, which the service creates or reopens.
  RuzeRazoForm(bool is_create, const RoomInfo& room);
  ~RuzeRazoForm() override;

  // ---- The window (ruzerazo_form.cpp)
  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  ui::Control* CreateControl(const std::wstring& tag) override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;
  // Destroys the rows trims took out before the lists go: their widgets are still the lists'.
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;
  // Escape never closes the room.
  void OnEsc(bool& handled) override;
  // Asks the room session to create or join the room; once, from InitWindow.
  void CreateOrJoinRoom();
  void ShowQuitBox();
  void OnQuitBoxResult(QuitBoxRet ret, QuitType type);
  // Runs `closure` on the UI thread after this window is destroyed (the next room waits so).
  void CallWhenDestroyed(nbase::StdClosure closure);

  // ---- IOpenRuzeRazoCallback, any thread (ruzerazo_form_open.cpp)
  void OnRuzeRazoOpened() override;
  void OnOpenRuzeRazoError(const std::wstring& text) override;

  // ---- IRuzeRazoCallback (ruzerazo_form_members.cpp)
  void OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) override;
  void OnSendMsgResult(int64_t room_id, int code, const nim_ruzerazo::RuzeRazoMessage& msg) override;
  void OnReserved(void*) override {}
  void OnEnter(int64_t room_id, NIMRuzeRazoEnterStep step, int code, const nim_ruzerazo::RuzeRazoInfo& info,
               const nim_ruzerazo::RuzeRazoMemberInfo& my_info) override;
  void OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) override;
  void OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnRoomForceClosed(std::wstring text) override;
  void OnShowTip(std::wstring text) override;
  void OnKickedOut() override;
  void OnLinkError(const std::wstring& text) override;

  // ---- RoomWindowPort (ruzerazo_form_members.cpp, ruzerazo_form_room_state.cpp)
  std::string GetHostToken() override;
  bool IsOnSeat(const std::string& token) override;
  // The admin list changed: the online members are listed again in the new order.
  void RefreshAdminMarks() override;
  // Requests the room state and applies it to the seats and wait lists; with `fetch_missing`
  // the seated members the cache lacks are fetched.
  void FetchRoomInfo(bool fetch_missing) override;
  void QueueTip(const std::string& text) override;

  // ---- Members (ruzerazo_form_members.cpp)
  // Queries the online members (fixed, then temporary by pages), at most once every 6 s.
  void GetOnlineMembers();
  // Closes the window after a lost link and shows the text, once.
  void PostLinkLostClose(const std::wstring& text);

  // ---- Leaving (ruzerazo_form_leave.cpp)
  // A member leaves: the leave command, the leave request, then the window closes. A room not
  // yet entered closes at once.
  void EnsureLeave();
  // The owner closes the room for everybody, then the window.
  void CloseRoomByOwner();

  // ---- seats (ruzerazo_form_seats.cpp)
  // Puts the member on the guest seat of that index (0..7), or takes the seat's user off.
  void SetSeatMember(int seat_index, const RoomMember& member);
  void ClearSeat(UiSeatView* seat);
  // The seat widgets draw the seat board again, with the radio room's guard labels.
  void RefreshSeatViews();
  // A member left the room (member-out notification): the host takes him down ("08"), and his
  // seat is cleared by the notification's operator id, cached or not.
  void TakeDownLeavingMember(const std::string& operator_id);
  // The online members were queried for the first time: the load state moves on.
  void OnOnlineMembersQueried();
  int start_status() const { return room_state_sync_.start_status(); }
  // The room state applied last.
  const RoomState& room_state() const { return room_state_sync_.room_state(); }
  // The seat widget of a seat of the board, or null while the skin has none.
  UiSeatView* SeatWidget(const SeatView& seat);
  // The order-scoring window; the dialog is not built yet and only logs.
  void ShowScoreOrderForm();
  // ---- Rights queries (ruzerazo_form_controls.cpp)
  // The window was opened to create the room, or the local user is the room's owner.
  bool IsOwner() const;
  // The token holds the host seat; an empty token while the seat is free.
  bool IsHost(const std::string& token);
  // Empties the four message lists.
  void ClearMessageLists();

  // ---- Room-command senders (ruzerazo_form_senders.cpp). Each sends one command; the
  // service's broadcast moves the users. A refused or failed command fetches the room state.
  void SendSpeakRequest();
  void SendSpeakRequestForSeatType(int seat_type);
  void SendCancelSpeakRequest();
  void SendSpeakAccept(int seat_type, int seat_index, const std::string& token);
  void SendSpeakReject(const std::string& token);
  void SendMuteSeat(int seat_index);
  void SendCancelMuteSeat(int seat_index);
  void SendSpeakByHost(int seat_index, const std::string& token);
  void SendSpeakFinishedByHost(const std::string& seat_index_text, const std::string& token) override;
  void SendSpeakFinished(int seat_index);
  void SendLockSeat(int seat_index);
  void SendUnlockSeat(int seat_index);
  void SendUpHostSeat(int seat_index, const std::string& token);
  void SendLeaveHostSeat(const std::string& token);
  void SendMuteMsg(const std::string& token);
  void SendCancelMuteMsg(const std::string& token);
  void SendChangeToPrepareSection();
  void SendChangeToSelectSection();
  void SendChangeToPublishSection();
  void SelectLove(int own_seat_index, int target_seat_index, const std::string& target_token);
  void CancelSelectLove(int own_seat_index, int target_seat_index, const std::string& target_token);
  void PublishSelectResult(int seat_index, const std::string& token);
  void RequestChangeHost(const std::string& token);
  // Set right before SendSpeakFinished when the user leaves his guest seat for the host seat.
  void SetPendingHostSeat(bool pending) { pending_host_seat_ = pending; }

  // ---- Window controls and message lists (ruzerazo_form_controls.cpp)
  bool OnClick(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  bool OnUnselect(ui::EventArgs* args);
  bool OnMsgListScroll(ui::EventArgs* args);
  bool ShowMsgListMenu(ui::EventArgs* args);
  // Finds the input and control buttons and attaches the handlers above (from InitWindow).
  void InitControls();
  // What a click on "speak_request" does, by the own seat and the button's state.
  void OnSpeakRequestClicked();
  bool top_most() const { return top_most_; }
  // Items waiting in the room message queue for the drain.
  size_t queued_messages() const { return message_queue_.size(); }

  // ---- Chat input (ruzerazo_form_chat.cpp)
  // Sends the input box's text, one message per clock second.
  void SendText();
  bool OnInputReturn(ui::EventArgs* args);
  // ---- Drain and clock (ruzerazo_form_drain.cpp)
  // The 500 ms drain of the message queue and the 1 s clock; from OnEnter.
  void StartTimers();
  // The 500 ms task: starts draining unless a drain is under way.
  void DrainMessageQueue();
  // The elapsed-time label and the room state fetched again once 8 s passed without one.
  void OnClockTick();
  // A toast of 2000 ms over the window; any thread.
  void PostTip(const std::wstring& text) override;
  // The speaking mark on the seat of that user; any thread.
  void ShowSpeakingByToken(const std::string& token) override;
  void ShowSpeakingByUid(unsigned uid) override;
  // One gift to the banner and the animation player.
  void ShowDaShang(const DaShangInfo& gift);
  // The gift's animation to the player when the download cache holds it (ruzerazo_form_gift_player.cpp).
  void QueueGiftAnimation(const DaShangInfo& gift);
  // Any thread: queues the animation on the UI thread.
  void OnGiftAnimationDownloaded(const std::string& gift_id, const std::wstring& path);

  // ---- Message rows (ruzerazo_form_rows.cpp)
  void AddTextMsgRow(const nim_ruzerazo::RuzeRazoMessage& msg);
  void AddOrderMsgRow(const Json::Value& data);
  void AddGiftMsgRow(const DaShangInfo& gift);
  void AddGiftListRow(const DaShangInfo& gift);
  void AddCommandNoticeMsgRow(const RoomCommandInfo& info);
  void AddEnterLeaveMsgRow(const nim_ruzerazo::RuzeRazoNotification& notification);
  void AddEnterLeaveListRow(const nim_ruzerazo::RuzeRazoNotification& notification);
  void AddBlindDateMsgRow(const RoomCommandInfo& info);
  void AddRedPacketMsgRow(const Json::Value& data);
  void AddEmotionMsgRow(const EmotionInfo& info);
  void AddTipMsgRow(const std::string& text);
  void AddGuardOpenedMsgRow(const Json::Value& data);
  // Above 50 rows a list loses its 25 oldest, one trim per list: a room left open for hours
  // keeps no list growing without bound.
  void TrimAllMsgList();
  void TrimRewardMsgList();
  void TrimEnterLeaveMsgList();
  void TrimChatMsgList();
  // The list scrolled to its end (its unread count back to 0), or its new-message tip.
  void ScrollMsgListToEnd(MsgList list);
  void ShowNewMsgTip(MsgList list, bool show);
  // The four lists and their new-message tips (null while the skin lacks them).
  ui::ListBox* MessageList(MsgList list) const;
  ui::Button* NewMsgTip(MsgList list) const;
  const UnreadCounters& unread() const { return unread_; }
  // The queue the room's messages arrive through (any thread pushes).
  RoomMessageQueue& message_queue() { return message_queue_; }
  bool draining() const { return drain_running_; }
  const RedPacketList& red_packets() const { return red_packets_; }
  // ---- Message rows' actions (ruzerazo_form_row_actions.cpp)
  // A row's avatar or name was clicked (the row is in `wParam`): the sender's user card.
  bool OnMsgRowClick(ui::EventArgs* args);
  // A row's context menu: "show_info" for everybody, "mute" and "set_black" for the owner and
  // admins; none on rows of nobody or of the own user.
  bool OnMsgRowMenu(ui::EventArgs* args);
  // A choice of that menu about the sender `token`.
  void OnMsgRowMenuCommand(const std::wstring& command, const std::string& token);
  // ---- Layout and templates (ruzerazo_form_layout.cpp, ruzerazo_form_templates.cpp)
  // Title and tag from the last room state; any thread (posts to the UI thread).
  void RefreshRoomTitle();
  // The header from the session's room record, then the template.
  void RefreshRoomHeader();
  // The template's background, seats, wait-list tabs and section bar.
  void ApplyTemplate();
  void ApplySeatLayout();
  void ShowRedPackets();
  // A waiting packet grabbed: one request at a time for it; its answer, named by the packet,
  // comes back to the window (the element may have been built again meanwhile).
  void GrabRedPacket(const std::string& packet_id);
  void OnRedPacketGrabbed(const std::string& packet_id, const std::string& reply);
  // The room state arrived: the loading cover goes.
  void HideLoadingCover() override;
  int room_template() const { return room_template_; }
  const std::wstring& wait_title(int list) const { return wait_titles_.at(list); }
  const std::string& wait_seat_type(int list) const { return wait_seat_types_.at(list); }

  // ---- Collecting (ruzerazo_form_collect.cpp)
  // Collects or uncollects the room; a click while a request is under way is ignored.
  void RequestCollectRoom();
  const RoomInfo& room_info() const { return room_info_; }

  // ---- Own microphone and speak request (ruzerazo_form_own_mic.cpp)
  void ShowSelfSpeaking();
  void ShowSelfMuted();
  void ShowSelfQueued();
  void ShowSelfOffSeat() override;
  void ToggleLocalMute();
  int GetRequestSeatType() const;
  // "master" on the host seat, the guest seat's index, else "-1".
  std::string GetOwnSeatIndexText() const;
  void SendClearWaitList(const std::string& seat_type);
  void OnWaitListCleared(const std::string& seat_type);
  void ClearAllWaitLists();
  void RemoveMemberFromSeat(const std::string& token);

  // ---- Seat and member actions (ruzerazo_form_seat_actions.cpp). Nothing here moves a seat:
  // each sends a command, a notice or an IM call, and the service's broadcast moves the seats.
  // Kicks a member out of the chat room, naming the seat he holds now; with `server_kick` the
  // service is told as well. A kick the IM refuses changes nothing.
  virtual void KickOut(const std::string& token, bool server_kick, const std::string& reason);
  // UI thread: the IM accepted a kick in `room_id`; an answer of a room other than this one's
  // changes nothing.
  void OnKickOutResult(int64_t room_id, const std::string& token, bool server_kick, const std::string& seat_text);
  // Takes a member onto a free seat of his kind (from a wait list, or carried by the host); a
  // member on a seat or already holding a reservation is not taken again.
  virtual void OnAccept(const RoomMember& member, bool from_wait_list);
  // Refuses a waiting member: his row goes and he is told.
  virtual void OnReject(const RoomMember& member);
  // Mutes (or with `cancel` unmutes) a member's words; refused for a seated guest outside the
  // dispatch-order room. Always false.
  virtual bool MuteWords(const std::string& token, bool cancel);
  // The kicked member's rows and guest seat go.
  void RemoveKickedMember(const std::string& token);
  // Takes the seat's user down: his own leave, or the host's for him. False without a user.
  bool TakeDownSeat(const SeatView* seat, bool by_host);
  void LockSeat(const SeatView* seat);
  // The seat widgets' clicks and menu choices (the seat widget in wParam, the control or item
  // in the sender).
  bool OnSeatClick(ui::EventArgs* args);
  bool OnSeatMenuCommand(ui::EventArgs* args);
  // Takes or leaves the host seat; from a guest seat the guest seat is left first.
  void ToggleSelfHostSeat(bool leave);
  // The online members who may be carried onto a seat of that type, in the speaker picker.
  void ShowSpeakerCandidates(int seat_type);
  void ShowSpeakerSettingForm(const std::vector<RoomMember>& candidates);
  void ShowHostSettingForm();
  void ShowAdminSettingForm();
  void ShowBlackListSettingForm();
  // The gift panel, `token` chosen among the seated users (empty: none).
  void ShowDaShangForm(const std::string& token);
  // ---- Member rows (ruzerazo_form_member_rows.cpp)
  // A row of the online list (kind 1) or a wait list (kind 0) with its callbacks; the list it
  // is added to owns it.
  MemberItem* NewMemberRow(const RoomMember& member, int kind);
  bool OnMemberRowClick(ui::EventArgs* args);
  bool OnMemberRowMenu(ui::EventArgs* args);
  bool OnWaitRowClick(ui::EventArgs* args);
  // Removes the token's wait row; false when none was listed.
  bool RemoveFromWaitList(const std::string& token);
  // The rows' buttons again once the local user took or left the host seat.
  void RefreshMemberRowButtons();
  // ---- Room menu and management (ruzerazo_form_room_menu.cpp)
  void ShowRoomMenu();
  bool OnMenuCommand(ui::EventArgs* args);
  // Puts the member on the host seat: from the host seat it takes him off; from a guest seat
  // after a confirmation, naming the seat held when asked.
  void CarryToHostSeat(const std::string& token);
  // Adds the member to the room's host list.
  void RequestAddHost(const std::string& token);
  // The blacklist reason window for the member; the reason chosen blacklists and kicks him.
  void ShowInBlackDetailForm(const std::string& token);
  void SetMemberInBlack(const std::string& token, const std::string& reason);

  // ---- Music mixing and the audio settings (ruzerazo_form_music.cpp, ruzerazo_form_audio.cpp)
  void ToggleMusicMixing();
  void OnMusicPlayerSelected(const std::wstring& player_path);
  // The mixing button's text: what a click does, by whether the engine captures music.
  std::wstring MusicMixingButtonText() const;
  // The audio settings window of the room's engine ("mixed": 1 Zego, 2 Agora).
  void ShowAudioSettings();

  // ---- Rank lists (ruzerazo_form_ranks.cpp): each list asked for at most once every 10 s of
  // the window's clock; the replies (transport thread) post the rows' rebuild.
  void RequestRoomRicherRank();
  void RequestRoomCharmRank();
  void OnRoomRicherRank(bool ok, int code, const std::string& reply);
  void OnRoomCharmRank(bool ok, int code, const std::string& reply);
  void ShowRoomRicherRank(const std::vector<DaShangMemberItem>& list);
  void ShowRoomCharmRank(const std::vector<DaShangMemberItem>& list);

  // ---- Emoji panel (ruzerazo_form_emoji.cpp)
  // Opens the panel above the face button, or shows the one kept hidden.
  void ShowEmojiForm();
  // The panel still standing, or null (it deletes itself when destroyed).
  EmojiForm* LiveEmojiForm();
  // The window goes: its panel closes with it.
  void CloseEmojiForm();
  void OnGifEmojiChosen(const std::wstring& category, const std::wstring& id);
  void OnEmojiFormClosed();
  void OnBuyEmojiConfirmed(MsgBoxRet ret, const RoomEmoji& emoji);
  void OnSendSpecialEmojiReply(bool ok, int code, const std::string& reply);
  void OnBuyEmojiReply(bool ok, int code, const std::string& reply);

  // ---- Downloads the cache brings: the header's owner avatar, gift animations (ruzerazo_form_downloads.cpp)
  void OnResourceDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path);

  // ---- Dispatch orders and guard seats
  void RequestStopDispatchOrder(const std::string& reason);
  void RequestDispatchOrderCategory();
  void ContinueDispatchOrder();
  void ShowGuardRank();
  // "btn_switch_room": the room edit window, through the registered dialogs.
  void ShowEditRoom();
  void RequestMyRadioGuardInfo(int seat_index);
  // ---- The blind-date round (ruzerazo_form_blind_date.cpp)
  void EnterSelectSection();
  void EnterPublishSection();
  void EnterPrepareSection();
  void DrawSectionBar(int section);
  // The section button is enabled exactly while a male and a female guest are seated.
  void UpdateStartButton() override;
  // The heart boxes of the eight guest seats, once per window.
  void CollectHeartTargets();
  // The host ends the round: the round charm is reset, then "18".
  void RequestResetRoundCharm();
  void OnSelectCountdownTick();
  void UpdateSelectCountdown();
  // The round charm of the room entered (load step 3 to 4), and a gift's share of it.
  void RequestRoundCharm();
  void ApplyRoundCharms(bool ok, int code, const std::string& reply);
  void UpdateSeatCharm(const DaShangInfo& gift);
  const RoundCharms& round_charms() const { return round_charms_; }
  int select_countdown() const { return select_countdown_.seconds(); }
  const std::vector<blind_date::Rect>& heart_targets() const { return heart_targets_; }
  // ---- The user card (ruzerazo_form_profile.cpp)
  // Asks the IM chat room for the member, then opens his card.
  void QueryMemberForProfile(const std::string& token);
  void OnProfileMemberFetched(int64_t room_id, const std::string& token,
                              const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members);
  void ShowUserProfile(const std::string& token, bool text_muted, bool online);
  // The viewer's rights bits on the member, read now.
  int GetProfileRights(const std::string& token);
  // An action of the card (the card in the event's wParam, the action its sender's name).
  bool OnProfileAction(ui::EventArgs* args);
  static void OpenPrivateChat(const SessionPeerInfo& peer);
  // The radio room's guard-seat purchase.
  void ShowBuyRadioSeatForm();
  void RequestSaveAuditionRecord(const std::string& token, int value);

  // What the window shows, for its owner's checks.
  RoomEntryState entry_state() const { return entry_state_; }
  bool leaving() const { return leaving_; }
  const OnlineMembers& online_members() const { return online_members_; }
  const SeatBoard& seats() const { return seats_; }
  const WaitLists& wait_lists() const { return wait_lists_; }
  int self_mic_state() const { return self_seat_.mic_state; }
  // The own seat's record; the guard-seat purchase window reads it through this pointer.
  OwnSeatState* self_seat() { return &self_seat_; }
  // The dispatch order this window started, running or the last one stopped.
  const DispatchOrderState& dispatch_order() const { return order_; }
  // The seat reservations of the seat picking; cleared by the commands and the room state.
  const SeatIndexManager& seat_reservations() const { return seat_reservations_; }
  SeatIndexManager& seat_reservations() { return seat_reservations_; }

 protected:
  // ---- ruzerazo_form_drain.cpp
  // One item the drain took; `force_to_end` is set when the lists must come to their ends.
  virtual void HandleQueuedMessage(RoomQueueItem& item, bool& force_to_end);
  // ---- ruzerazo_form_blind_date.cpp: a published pick's heart, and the match window.
  void StartHeartAnimation(int from_seat, int to_seat) override;
  void ShowMatch(const SeatView& selecting, const SeatView& chosen) override;

 private:
  void WaitForMusicService(const std::wstring& chosen, const std::wstring& service,
                           std::chrono::steady_clock::time_point deadline);
  void StartMusicCapture(const std::wstring& chosen, const std::wstring& target);
  // ---- ruzerazo_form_open.cpp
  void SetEntryState(RoomEntryState state);
  void ShowEntryState();
  void OnOpenErrorBoxAnswered(const std::wstring& text);
  // ---- ruzerazo_form_members.cpp
  void OnMembersFetched(int64_t room_id, int code,
                        const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members, bool temporary,
                        int64_t asked_offset, uint64_t serial);
  void QueryTempMembers(int64_t offset);
  void AddOnlineMember(const RoomMember& member) override;
  void RemoveOnlineMember(const std::string& token);
  // Gives the online list its rows from online_members_.
  void SetUpOnlineList();
  void UpdateOnlineCount();
  void OnBlackReasonChosen(const std::string& token, const std::string& reason);
  void CloseOnLinkLost(const std::wstring& text);
  void OnKickOut();
  // CustomMessageWindow: what the custom-message dispatcher needs of the window.
  int64_t CurrentRoomId() const override;
  std::string LocalToken() const override;
  void ShowSpeaker(const std::string& token) override;
  void CloseForViolation(const std::wstring& text) override;
  void AdminChanged(const Json::Value& data, bool set) override;
  void PostRemoveFromWaitList(const std::string& token) override;
  void FetchRoomNotice() override;
  void PostFetchRoomInfo() override;
  void SetCharmTop(bool top) override;
  void SetRicherTop(bool top) override;
  void SetRoomPassword(const std::string& password) override;
  void CacheMember(const RoomMember& member) override;
  bool IsCachedSuperManager(const std::string& token) override;
  void RebuildOnlineList();
  // ---- ruzerazo_form_senders.cpp
  // The reply of a room command: logged under `log_name`, the envelope read with its toasts;
  // a refused or failed command fetches the room state again. True when it was accepted.
  bool CheckCommandReply(const wchar_t* log_name, bool ok, int code, const std::string& reply);
  // The common road of a command whose success changes nothing here.
  ReplyCallback CommandReply(const wchar_t* log_name);
  void ContinueToHostSeat();
  // ---- ruzerazo_form_chat.cpp, ruzerazo_form_controls.cpp
  void ShowTooFastToast();
  void ShowTopMostButtons();
  // The list scrolled to its end, its tip hidden and its unread count back to 0.
  void ShowMsgListEnd(MsgList list);
  // ---- ruzerazo_form_leave.cpp
  // The room to leave: the window's, or the session's for a room still being created.
  RoomInfo LeavingRoom() const;
  void StopRoomWork();
  void SendLeaveRoom();
  void StopRunningDispatchOrder();
  void CloseFinally();
  // ---- ruzerazo_form_room_state.cpp
  void OnRoomInfoReply(uint64_t serial, bool ok, int code, const std::string& reply, bool check_seats);
  // RoomCommandWindow and RoomStateWindow: what the dispatcher and the room-state apply need.
  std::string MyToken() const override { return my_token_; }
  bool IsSelfMale() const override;
  bool IsSelfHost() const override;
  bool Leaving() const override { return leaving_; }
  int RoomTemplate() const override { return room_template_; }
  bool GetMemberInfo(const std::string& token, RoomMember& member) override;
  bool IsMemberCached(const std::string& token) const override;
  void ShowToast(const std::wstring& text) override;
  void SetSelfMicState(int state) override;
  void MuteMic(bool mute) override;
  void SetMuteButtonText(const std::wstring& text) override;
  void UpdateSpeakRequestButton(const std::string& token, int state,
                                const std::string& command) override;
  void SeatsChanged() override;
  // The wait-list rows and tab heads drawn again (ruzerazo_form_wait_lists.cpp).
  void WaitListsChanged() override;
  // A request arrived while its list was scrolled up: the request counter goes up by one.
  void BumpRequestTip();
  void MemberSeated(const std::string& token) override;
  void EnterSection(int section) override;
  void RefreshOrderNo(bool fetch_number, bool show_audition_tab) override;
  void ChangeRoomInfo(const std::string& title, const std::string& tag,
                      const std::string& room_template) override;
  void ChangeTemplate(int room_template) override;
  void ShowRoomTitle(const std::string& name, const std::string& tag) override;
  void ApplyRoleControls() override;
  void StartRoundCharmRequest() override;
  void RefreshOnlineCount() override;
  void FetchGuardRank() override;
  void ReportOpenError(const std::wstring& text) override;
  void QueryOffline(const std::vector<std::string>& tokens,
                    std::function<void(const std::vector<std::string>&)> done) override;
  bool IsGod() const override { return is_god_; }
  RoomMember WithRoundCharm(const RoomMember& member) override;
  void PostShowScoreOrderForm() override;

  // ---- ruzerazo_form_drain.cpp
  // Handles items for at most 8 ms, arranges and scrolls the lists once, and continues after
  // the input and painting that waited; stops once the window is leaving.
  void RunDrainSlice();
  void HandleMemberInOut(const nim_ruzerazo::RuzeRazoNotification& notification);
  void ShowSeatSpeaking(const std::function<bool(const SeatView&)>& holds);
  // The seat's speaking mark (2 s on the seat view).
  void SeatSpeaking(const SeatView& seat);
  // ---- ruzerazo_form_rows.cpp
  template <class Row, class Fill>
  Row* AddMsgRow(MsgList list, Fill&& fill);
  void TrimMsgList(MsgList list);

  // ---- Drain, clock and rows' state
  UnreadCounters unread_;
  RedPacketList red_packets_;
  // The time spent in the room counts from StartTimers; the refresh, the online query and the
  // chat's per-second rule read the same monotonic clock.
  RoomClock clock_;
  int64_t elapsed_s_ = 0;
  bool drain_running_ = false;
  // How long the last drain slice's arrange and scroll took, and what its items take.
  std::chrono::steady_clock::duration last_slice_arrange_{};
  // When the last slice that left items for the next one ended (none before a drain's first
  // slice), and whether it gave its turn up without taking anything.
  std::optional<std::chrono::steady_clock::time_point> last_slice_end_;
  bool last_slice_gave_up_ = false;
  DrainItemCosts item_costs_;
  // Rows a trim took out of their list while the drain ran, oldest first: out of the window
  // already, destroyed by the next slices within their time (25 at once took longer than a
  // slice). Only those retired before the running slice are destroyed in it: a row the slice
  // made still has events queued, and deleting it makes the toolkit search the whole queue.
  std::deque<std::unique_ptr<ui::Control>> retired_rows_;
  // Starts the gift player with the window and stops it with the window.
  std::unique_ptr<GiftPlayerLink> gift_player_;
  size_t retired_before_slice_ = 0;
  // Destroys the rows retired before this slice while its budget allows; false when some are
  // left.
  bool DestroyRetiredRows(DrainBudget& budget);
  // After a slice's items: one arrange, each list at its end or its tip showing its count.
  void ArrangeAfterSlice(const bool (&at_end)[kMsgListCount], bool force_to_end);

  // ---- Layout and templates: the skin's controls, each set by InitWindow from the control of
  // the same name without the trailing underscore (ruzerazo_form_layout.cpp)
  void LookUpControls();
  void SetUpInputEdit();
  void ApplyTemplateControls(const TemplateSeatLayout& layout);
  void ApplyWaitTabs();
  ui::Box* box_container_ = nullptr;
  ui::Box* box_loading_ = nullptr;
  ui::Button* btn_collect_ = nullptr;
  ui::Button* btn_enable_aux_ = nullptr;
  ImageView* btn_owner_head_ = nullptr;
  ui::Button* btn_switch_room_ = nullptr;
  ui::Label* lb_owner_name_ = nullptr;
  ui::Label* money_ = nullptr;
  ui::Control* toolbarline_ = nullptr;
  ui::Box* toolbar_ = nullptr;
  ui::Label* seat_name_ = nullptr;
  ui::Option* btn_face_ = nullptr;
  ui::Button* btn_reward_ = nullptr;
  ui::Label* gold_seat_name_ = nullptr;
  ui::Label* silver_seat_name_ = nullptr;
  ui::Label* bronze_seat_name_ = nullptr;
  ui::Label* bronze_seat_name2_ = nullptr;
  ui::RichEdit* input_edit_ = nullptr;
  ui::Label* room_title_ = nullptr;
  ui::Label* room_tag_ = nullptr;
  ui::Label* room_id_ = nullptr;
  ui::Label* online_count_ = nullptr;
  ui::Box* red_packet_box_ = nullptr;
  ui::Box* box_switch_section_ = nullptr;
  ui::Box* box_section_ = nullptr;
  ui::Box* hb_second_seat_ = nullptr;
  // The seat widgets; the seats' state is `seats_`.
  ui::Control* seat_view_master_ = nullptr;
  ui::Control* seat_view_0_ = nullptr;
  ui::Control* seat_view_1_ = nullptr;
  ui::Control* seat_view_2_ = nullptr;
  ui::Control* seat_view_3_ = nullptr;
  ui::Control* seat_view_4_ = nullptr;
  ui::Control* seat_view_5_ = nullptr;
  ui::Control* seat_view_6_ = nullptr;
  ui::Control* seat_view_7_ = nullptr;
  ui::Box* box_dispatch_order_ = nullptr;
  ui::Box* order_detail_box_ = nullptr;
  ui::Button* btn_dispatch_order_ = nullptr;
  ui::Button* btn_continue_dispatch_ = nullptr;
  ui::Label* order_time_ = nullptr;
  ui::Label* push_god_num_ = nullptr;
  ui::Label* category_ = nullptr;
  ui::Label* gender_ = nullptr;
  ui::Label* remark_ = nullptr;
  ui::Label* god_ = nullptr;
  ui::Label* price_ = nullptr;
  ui::Label* send_time_ = nullptr;
  ui::Label* lb_next_time_ = nullptr;
  ui::Button* btn_mute_local_ = nullptr;
  ui::Button* btn_guard_rank_ = nullptr;
  ui::ListBox* wait_list_ = nullptr;
  ui::ListBox* wait_list1_ = nullptr;
  ui::ListBox* wait_list2_ = nullptr;
  ui::Label* btn_request_tip_ = nullptr;
  ui::Label* btn_request_tip1_ = nullptr;
  ui::Label* btn_request_tip2_ = nullptr;
  ui::Button* tip_new_msg_all_ = nullptr;
  ui::Button* tip_new_msg_reward_ = nullptr;
  ui::Button* tip_new_msg_jinchu_ = nullptr;
  ui::Button* tip_new_msg_chat_ = nullptr;
  ui::ListBox* msg_list_all_ = nullptr;
  ui::ListBox* msg_list_reward_ = nullptr;
  ui::ListBox* msg_list_jinchu_ = nullptr;
  ui::ListBox* msg_list_chat_ = nullptr;
  ui::ListBox* online_list_ = nullptr;
  ui::ListBox* week_list_ = nullptr;
  ui::ListBox* total_list_ = nullptr;
  ui::Option* weekly_rank_ = nullptr;
  ui::Option* option_dashang_ = nullptr;
  ui::Label* start_time_ = nullptr;
  ui::TabBox* list_tab_ = nullptr;
  ui::TabBox* list_tab_msg_ = nullptr;
  ui::TabBox* list_tab2_ = nullptr;
  ui::Label* lb_section_first_ = nullptr;
  ui::Label* lb_section_second_ = nullptr;
  ui::Label* lb_section_third_ = nullptr;
  ui::Label* lb_select_timer_ = nullptr;
  ui::Button* btn_start_ = nullptr;
  ui::Button* btn_start2_ = nullptr;
  ui::Button* btn_clear_list_ = nullptr;
  ui::Button* btn_clear_list1_ = nullptr;
  ui::Button* btn_clear_list2_ = nullptr;
  ui::Button* speak_request_ = nullptr;
  ui::Button* speak_request_god_ = nullptr;
  ui::Option* opt_wait_1_ = nullptr;
  ui::Option* opt_wait_2_ = nullptr;
  ui::Option* opt_wait_3_ = nullptr;
  ui::TabBox* tb_wait_list_ = nullptr;
  ui::Control* giftview_ = nullptr;
  ui::Control* heartbeat_ = nullptr;
  std::vector<ui::Control*> seat_views_;
  bool is_god_ = false;
  std::array<std::wstring, kTemplateTabCount> wait_titles_;
  std::array<std::string, kTemplateTabCount> wait_seat_types_;
  std::vector<nbase::StdClosure> auto_unregister_;
  ui::Label* enter_state_ = nullptr;
  // ---- Rank lists (ruzerazo_form_ranks.cpp)
  void FillRankList(ui::ListBox* list_box, const std::vector<DaShangMemberItem>& list, int kind);
  RankThrottle richer_rank_throttle_;
  RankThrottle charm_rank_throttle_;
  // The emoji panel; checked against the window registry before each use (LiveEmojiForm).
  EmojiForm* emoji_form_ = nullptr;
  // ---- Dispatch orders and the audition list (ruzerazo_form_dispatch.cpp)
  void ShowDispatchOrderForm(const Json::Value& categories);
  void RequestStartDispatchOrder(const DispatchOrderRequest& request);
  void OnDispatchOrderStarted(bool ok, const std::string& reply);
  void OnDispatchOrderFormCancelled();
  void ShowStopDispatchOrderForm();
  void OnDispatchOrderStopped();
  void StartOrderTicker();
  void OnOrderTick();
  void ShowOrderProgress(int h, int m, int s, int pushed);
  void OnDispatchOrderContinued(bool ok, const std::string& reply, int page, int remaining);
  void ShowOrderStartBox(const std::wstring& text);
  void ShowAuditionListHeader(int order_no);
  bool AddTakeAwayItem(const RoomMember& member);
  void FillOrderBox(const DispatchOrderRequest& request);
  DispatchOrderState order_;
  // The order a boss leaving the boss seat rates (ruzerazo_form_order_rating.cpp).
  OrderRatingTarget order_rating_;
  nbase::WeakCallbackFlag order_timer_flag_;
  std::set<std::string> take_away_tokens_;
  // ---- Radio guard seats (ruzerazo_form_guard.cpp)
  void ShowGuardSeatMenu(const std::vector<GuardSeatRecord>& records);
  void SpeakOnGuardSeatOrBuy(int seat_type);
  // ---- Collecting (ruzerazo_form_collect.cpp)
  void OnCollectDone(bool succeeded);
  RoomCollectState collect_;

  const bool is_create_;
  RoomInfo room_info_;
  std::string my_token_;
  RoomEntryState entry_state_ = RoomEntryState::kOpening;
  // The first room state was applied (the loading cover is gone).
  bool room_state_arrived_ = false;
  OnlineMembers online_members_;
  // The last online-member query, on the window's monotonic clock.
  std::optional<int64_t> last_online_query_s_;
  bool leaving_ = false;
  LinkErrorSeries link_errors_;
  nbase::WeakCallbackFlag link_error_flag_;
  nbase::WeakCallbackFlag timer_flag_;
  // The wait for a player's service process and the pause after it: dropped with the window
  // or by the next choice.
  nbase::WeakCallbackFlag music_wait_flag_;
  std::vector<nbase::StdClosure> after_destroyed_;

  // The room protocol's state.
  int room_template_ = 0;
  SeatBoard seats_;
  WaitLists wait_lists_;
  SeatIndexManager seat_reservations_{nullptr};
  RoomMessageQueue message_queue_;
  RoomCommandDispatcher dispatcher_{*this, seats_, wait_lists_, seat_reservations_, message_queue_};
  // ---- seats (ruzerazo_form_seats.cpp, ruzerazo_form_room_state.cpp)
  RoomStateSync room_state_sync_{*this, seats_, wait_lists_, seat_reservations_, dispatcher_};
  RoomStateLog room_state_log_;
  // The host seat's widget, then the guest seats' in order; found once the skin has them.
  std::array<UiSeatView*, kGuestSeatCount + 1> seat_widgets_{};
  bool seat_widgets_bound_ = false;
  bool room_state_fetched_ = false;
  void BindSeatWidgets();
  void ApplyGuardLabels();
  void FillPendingSeat(const std::string& token);
  void SyncSeatContext();
  void WatchMemberCache();
  OwnSeatState self_seat_;
  // ---- The blind-date round (ruzerazo_form_blind_date.cpp); its section is `seats_`'s.
  blind_date::SelectCountdown select_countdown_;
  nbase::WeakCallbackFlag select_timer_flag_;
  std::vector<blind_date::Rect> heart_targets_;
  RoundCharms round_charms_;

  // ---- Custom messages, senders, controls and chat
  CustomMessageDispatcher messages_{*this, message_queue_};
  bool pending_host_seat_ = false;
  // Whether the member rows' buttons were last drawn for the host.
  bool rows_drawn_as_host_ = false;
  bool top_most_ = false;
};

// The local user is in the room's admin list (free, for the dialogs that ask too).
bool IsSelfAdmin();
