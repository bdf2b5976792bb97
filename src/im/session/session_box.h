// session::SessionBox: one private conversation, a page of the shared session::SessionForm.
// It shows the messages exchanged with one peer as bubbles (time labels, send states, one
// read mark): the messages and what each shows are kept as rows (message_rows.h), and the
// list makes bubbles only for the rows in view (bubble_rows.h). It loads older ones a page at a time, sends text and stickers, sends read receipts
// for the peer's messages and stores the program's own notices locally. Its decisions without
// controls live in session::SessionBoxState. The session manager finds it through
// session::ISessionBox. UI thread only; every closure it hands out is bound weakly to it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "im/session/message_rows.h"
#include "im/session/session_box_interface.h"
#include "im/session/session_box_state.h"
#include "im/session/session_peer_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_user.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/box.h"

namespace ui {
class ListBox;
class RichEdit;
struct EventArgs;
}  // namespace ui

namespace nim_comp {
class IRichEditOleCallbackEx;
class MsgBubbleItem;
class TaskbarTabItem;
}  // namespace nim_comp

namespace session {

class SessionForm;

class SessionBox : public ui::VBox, public ISessionBox {
 public:
  SessionBox(SessionPeerInfo peer, nim::NIMSessionType type);
  ~SessionBox() override;

  void SetWindow(ui::Window* window, ui::Box* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;

  // After the box was filled from its skin and named; once.
  void InitSessionBox();
  // When its tab closes or the window ends: leaves the manager.
  void UninitSessionBox();

  // ISessionBox
  std::string GetSessionId() const override { return peer_.id; }
  void OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t msg_time) override;
  void OnMsgStatusChanged() override;
  void ShowMsgs(const std::vector<nim::IMMessage>& msgs, int code) override;
  void AddNewMsg(const nim::IMMessage& msg, bool new_window) override;
  void ActivateInWindow() override;
  void LoadFirstPage() override { InvokeShowMsgs(true); }

  void InvokeShowMsgs(bool first_page);
  void OnActivate();
  void RefreshFormTitle();
  void CheckUnsentContent(bool& handled);
  // The send button and Return: each non-blank text item goes as a message; pictures and
  // files stay in the input with a notice.
  void DoBtnSend();
  void SendText(const std::string& text);
  void SendSticker(const std::string& catalog, const std::string& name);
  // A notice of the program's own below the messages: stored in the local log, never sent.
  void AddTip(const std::wstring& text);
  void SetTitle(const std::wstring& title);
  void SetHeaderPhoto(const std::wstring& path);

  SessionForm* form() const { return form_; }
  const SessionPeerInfo& peer() const { return peer_; }
  nim::NIMSessionType session_type() const { return type_; }
  const std::wstring& title() const { return title_; }
  const std::wstring& header_photo() const { return header_photo_; }
  ui::RichEdit* input() const { return input_edit_; }
  // The peer's online state under the title and the box around the messages, as the skin
  // makes them.
  ui::Label* online_state_label() const { return label_online_state_; }
  ui::Box* msg_content() const { return msg_content_; }
  const SessionBoxState& state() const { return state_; }
  const std::string& read_mark_id() const { return read_mark_id_; }
  // The shown messages, oldest first.
  const MessageRows& messages() const { return messages_; }
  // The bubble made for the message, while its row is in view (or near it); null otherwise.
  nim_comp::MsgBubbleItem* MadeBubble(const std::string& client_msg_id) const;

 private:
  bool OnBoxEvent(ui::EventArgs* args);
  bool OnClicked(ui::EventArgs* args);
  bool OnSelected(ui::EventArgs* args);
  void InitPeerInfo();
  void OnUserInfoChange(const std::list<nim::UserNameCard>& cards);
  void OnUserPhotoReady(int type, const std::string& account, const std::wstring& path);

  // Bubbles (session_box_bubbles.cpp).
  // Adds the message's row above the others (`first`) or below (the caller tells the list);
  // false when it is not shown (no list, no client id, shown already, an attachment no bubble
  // shows).
  bool ShowMsg(const nim::IMMessage& msg, bool first, bool show_time);
  void RemoveMsgItem(const std::string& client_msg_id);
  // Changes the message's row and fills its bubble again when one is made; false for none.
  bool ChangeMessage(const std::string& client_msg_id, const std::function<void(ShownMessage&)>& change);
  void AddSendingMsg(const nim::IMMessage& msg);
  void RefreshBubbleHeads(const std::string& account);

  // History (session_box_history.cpp).
  void ShowLoadMoreCell(LoadMoreState state);
  void QueryOneMoreMsg();
  void StartQuery(bool first_page, bool one_more);

  // Sending (session_box_send.cpp).
  nim::IMMessage NewMessage(nim::NIMMessageType type) const;
  void SetP2PExtension(nim::IMMessage& msg) const;
  void Resend(const std::string& client_msg_id);
  void OnBtnEmoji();
  void OnEmotionSelected(const std::wstring& tag);

  // Receipts (session_box_receipts.cpp).
  bool IsShownInFront() const;
  void SendReceiptIfNeeded(bool test_visibility);
  // The read mark among the `oldest` bubbles (all by default): a page of history only needs its own
  // looked at while no newer bubble has the mark.
  void ShowReadMark(size_t oldest = SIZE_MAX);
  // The oldest `oldest` bubbles' marks, newest first.
  std::vector<MarkCandidate> MarkCandidates(size_t oldest = SIZE_MAX) const;
  void SetReadMark(const std::string& id);

  SessionPeerInfo peer_;
  nim::NIMSessionType type_;
  SessionForm* form_ = nullptr;
  std::wstring title_;
  std::wstring header_photo_;

  ui::Label* label_title_ = nullptr;
  ui::Button* btn_header_ = nullptr;
  ui::ListBox* msg_list_ = nullptr;
  ui::Option* btn_face_ = nullptr;
  ui::RichEdit* input_edit_ = nullptr;
  ui::Button* btn_send_ = nullptr;
  ui::Label* label_online_state_ = nullptr;
  ui::Box* msg_content_ = nullptr;

  std::shared_ptr<nim_comp::IRichEditOleCallbackEx> ole_callback_;
  std::unique_ptr<nim_comp::TaskbarTabItem> taskbar_item_;
  std::vector<nbase::StdClosure> unregisters_;

  SessionBoxState state_;
  MessageRows messages_;
  // The cell above the messages, when shown (owned by the list, which shows it above the rows).
  ui::Control* load_more_cell_ = nullptr;
  std::string read_mark_id_;
  bool read_mark_found_ = false;
  bool initialised_ = false;
};

}  // namespace session
