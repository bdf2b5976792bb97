// The header's owner avatar and the gift animations, as the download cache brings them.
#include "app/threads.h"
#include "ruzerazo/window/gift_player/gift_player_link.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/image_view/image_view.h"

void RuzeRazoForm::OnResourceDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path) {
  if (id.empty()) return;
  if (type == HttpResourceType(kGiftAnimationResourceType)) {
    OnGiftAnimationDownloaded(id, path);
    return;
  }
  // The owner's avatar of the header; any thread.
  if (type != HttpResourceType(2)) return;
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             if (id == room_info_.room_id && btn_owner_head_) btn_owner_head_->SetImagePath(path);
           }));
}

