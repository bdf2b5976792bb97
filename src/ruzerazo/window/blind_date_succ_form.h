// BlindDateSuccForm: the match window of a blind-date room. When two guests chose each other it
// shows both avatars and nicknames over the match animation, top-most, for 4 s: the animation
// plays 1 s and stands still 3 s, then the window closes itself. Escape does not close it. Each
// window downloads the avatars under ids of its own, so two windows never swap faces. UI thread
// only, except the download notice, which posts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "ui/http/http_resource_type.h"
#include "ui/window/window_ex.h"

class BlindDateSuccForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"BlindDateSuccForm";
  static constexpr int64_t kAnimationUs = 1'000'000;
  static constexpr int64_t kStillUs = 3'000'000;

  // Creates the window at once, centred; it deletes itself when closed. Null when the window
  // registry refuses it (then nothing exists).
  static BlindDateSuccForm* Create();

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  ui::UINT GetClassStyle() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;
  // Escape is taken and ignored: the window goes by itself.
  void OnEsc(bool& handled) override;

  // The chooser's nickname and avatar URL first, the chosen one's second.
  void ShowPair(const std::string& nickname1, const std::string& nickname2,
                const std::string& avatar1, const std::string& avatar2);
  // A finished download; any thread. Only this window's own ids are taken.
  void OnHttpDownload(HttpResourceType type, const std::string& id, const std::wstring& path);

  // This window's download ids of the two avatars.
  const std::string& avatar_id(int which) const { return which == 1 ? id1_ : id2_; }

 private:
  BlindDateSuccForm();
  void StopAnimation();
  void SetHead(ui::Control* head, const std::wstring& path);

  ui::Control* ctrl_gif_ = nullptr;
  ui::Control* head_1_ = nullptr;
  ui::Control* head_2_ = nullptr;
  ui::Label* nick_1_ = nullptr;
  ui::Label* nick_2_ = nullptr;
  nbase::WeakCallbackFlag stop_flag_;
  nbase::WeakCallbackFlag close_flag_;
  nbase::StdClosure unregister_download_;
  const std::string id1_;
  const std::string id2_;
};
