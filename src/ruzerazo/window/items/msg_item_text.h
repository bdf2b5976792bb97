// MsgItemText: the message row for everything shown as a line of text: chat, members entering
// and leaving, seat and mute notices, order messages, seat-emoji results, tips and guard-seat
// purchases. Its content ("ruzerazo/msg_item_text.xml") is the read-only rich edit "text",
// which also shows a seat emoji, and the box "emoji_result" for an emoji's drawn results.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/window/items/msg_item_base.h"

struct BossSeatInfo;
struct EmotionInfo;
struct RoomCommandInfo;
namespace ui {
class RichEdit;
}

class MsgItemText : public MsgItemBase {
 public:
  MsgItemText();
  ~MsgItemText() override;

  // The text is laid out 80 narrower than the row; its size becomes the text's fixed size (an
  // emoji's is the emoji's).
  ui::UiSize EstimateSize(ui::UiSize available) override;
  void InitControl() override;
  void OnResourceReady(const std::string& id, const std::wstring& path) override;

  // Role badge (owner, admin, host) and guard badge of the token.
  void SetRoleBadges(const std::string& token);

  void SetUserText(const nim_ruzerazo::RuzeRazoMessage& msg);
  void SetOrderMessage(const Json::Value& data);
  void SetCommandNotice(const RoomCommandInfo& info);
  void SetEnterLeave(const nim_ruzerazo::RuzeRazoNotification& notification);
  void SetEmotionResult(const EmotionInfo& info);
  void SetTip(const std::string& text);
  void SetGuardOpened(const BossSeatInfo& info);

  ui::RichEdit* text() const { return text_; }
  // The result images shown (a multi-result emoji), by their keys.
  const std::map<std::string, ui::Control*>& result_controls() const { return result_controls_; }

 private:
  void SetSenderLine(const std::string& vip_level, const std::string& gender, const std::string& birthday);
  void SetBodyText(const std::wstring& text, const std::wstring& colour);
  void ShowSystemLine(const std::wstring& text);
  void ShowEmojiResults(const EmotionInfo& info);
  void ShowEmojiImage(const std::wstring& path);

  ui::Box* content_ = nullptr;
  ui::RichEdit* text_ = nullptr;
  // The text shows an emoji image, at the emoji's size, instead of words.
  bool shows_emoji_ = false;
  std::map<std::string, ui::Control*> result_controls_;
  nbase::WeakCallbackFlag result_flag_;
};
