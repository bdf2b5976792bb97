// Gift animations to the gift player: from the download cache when it holds the file, else
// once its download completes.
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "ruzerazo/window/gift_player/gift_player_link.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "app/threads.h"
#include "ui/http/http_service.h"

void RuzeRazoForm::QueueGiftAnimation(const DaShangInfo& gift) {
  std::string url = gift.animation_url;
  if (url.empty()) {
    GiftInfo info = AppContext::GetInstance()->FindGift(gift.gift_id);
    if (info.animationUrl.empty()) info = AppContext::GetInstance()->FindFreeGift(gift.gift_id);
    url = info.animationUrl;
  }
  // Empty: not cached yet (its download is started) or no animation at all.
  std::wstring path = GetHttpResourcePath(HttpResourceType(kGiftAnimationResourceType), gift.gift_id, url);
  if (path.empty() || !gift_player_) return;
  gift_player_->AppendTask(gift.gift_name, gift.gift_id, nbase::WideToUTF8(path));
}

void RuzeRazoForm::OnGiftAnimationDownloaded(const std::string& gift_id, const std::wstring& path) {
  // The gift lists belong to the UI thread.
  PostTask(kThreadUI, ToWeakCallback([this, gift_id, path] {
             // Resources under the room's own id are the header's.
             if (!gift_player_ || path.empty() || gift_id == room_info_.room_id) return;
             GiftInfo info = AppContext::GetInstance()->FindGift(gift_id);
             gift_player_->AppendTask(info.giftTitle, gift_id, nbase::WideToUTF8(path));
           }));
}
