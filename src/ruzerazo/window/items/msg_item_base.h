// MsgItemBase: one row of the room window's message lists. The sender's avatar, name, age and
// gender, VIP icon, role and guard badges, and the box "MsgBox" that receives the content of
// the row's kind; the identity of the user the row is about; the routing of every click inside
// the row to the room window; the avatars and images that arrive from the download cache.
//
// Rows are made only by the room window's row builders, in this order: construct, fill from
// "ruzerazo/msg_item_base.xml", add to a list, InitControl, one fill operation, set the click
// callback. Each row has a serial key (never its address) that names its image downloads. UI
// thread only; download notices are brought to the UI thread, bound weakly to the row.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/window/items/msg_row_texts.h"

class ImageView;

class MsgItemBase : public ui::ListContainerElement {
 public:
  using ClickCallback = std::function<bool(ui::EventArgs*)>;

  MsgItemBase();
  ~MsgItemBase() override;

  // Finds the row's controls and routes the clicks inside it to OnClick.
  virtual void InitControl();
  // Puts the row into `wParam` and hands the click to the callback; false: the click goes no
  // further up the list.
  virtual bool OnClick(ui::EventArgs* args);
  // A download this row asked for arrived (UI thread), after the row's own avatar handling.
  virtual void OnResourceReady(const std::string& id, const std::wstring& path);

  // The user the row is about, and the room's owner at that moment.
  void SetSender(const std::string& token);
  void LoadAvatar(const std::string& url);
  void SetVipIcon(const std::string& level);
  void SetAgeGender(bool male, const std::wstring& age);

  void set_click_callback(ClickCallback callback) { click_callback_ = std::move(callback); }
  const std::string& sender_token() const { return sender_token_; }
  const std::string& owner_token() const { return owner_token_; }
  // The row's serial key, in decimal.
  const std::string& row_key() const { return row_key_; }

 protected:
  // Hears the download cache's arrivals under `id` (once per id).
  void ListenForDownload(const std::string& id);
  // A fresh serial key for a control of the row (a multi-result emoji's images).
  static std::string NextKey();
  void ShowBadge(ui::Control* badge, const std::wstring& image);
  // The room's roles as they concern `token` (owner, host, admin, template).
  msg_row::Roles RolesOf(const std::string& token) const;
  // "guard_degree" with the token's first guard level, hidden without one.
  void ShowGuardBadge(const std::string& token);
  // A box of the kind's content, filled from `skin` and added to "MsgBox".
  ui::Box* AddContent(ui::Box* content, const std::wstring& skin);
  // The text of the skin's name label and the others the fill operations set.
  void SetNameText(const std::string& name);

  ImageView* iv_avatar_ = nullptr;
  ui::Box* msg_box_ = nullptr;
  ui::Box* top_box_ = nullptr;
  ui::Box* hbox_age_gender_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Control* vip_ = nullptr;
  ui::Control* degree_ = nullptr;
  ui::Control* guard_degree_ = nullptr;
  std::string owner_token_;
  std::string sender_token_;

 private:
  void OnDownloadArrived(int type, const std::string& id, const std::wstring& path);

  const std::string row_key_;
  std::set<std::string> listened_ids_;
  std::vector<nbase::StdClosure> download_unregisters_;
  ClickCallback click_callback_;
};
