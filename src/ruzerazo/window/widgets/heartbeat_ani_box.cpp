#include "ruzerazo/window/widgets/heartbeat_ani_box.h"

#include "app/threads.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/render_context.h"
#include "ui/custom_control_factory.h"

namespace {

constexpr wchar_t kRoomSkin[] = L"ruzerazo";

}  // namespace

HeartbeatAniBox::HeartbeatAniBox() {
  // A missing picture leaves the box empty; the runs still tick and end.
  heart_image_.Load(ui::GlobalManager::GetResFullPath(kRoomSkin, kHeartImage));
}

HeartbeatAniBox::~HeartbeatAniBox() { tick_flag_.Cancel(); }

void HeartbeatAniBox::StartAnimation(const blind_date::Rect& start, const blind_date::Rect& target) {
  // A heart during a run starts the run over: two tick tasks would advance it twice as fast.
  tick_flag_.Cancel();
  run_.Start(start, target);
  PostRepeatedTask(kThreadUI, tick_flag_.ToWeakCallback([this] { OnAnimationTick(); }),
                   HeartRun::kTickUs, -1);
  SetVisible(true);
  Invalidate();
}

void HeartbeatAniBox::OnAnimationTick() {
  const bool flying = run_.Tick();
  Invalidate();
  if (flying) return;
  tick_flag_.Cancel();
  SetVisible(false);
}

void HeartbeatAniBox::Paint(ui::IRenderContext* ctx) {
  if (!ctx || !run_.started() || !heart_image_.IsValid()) return;
  const int width = static_cast<int>(heart_image_.GetWidth() * run_.scale());
  const int height = static_cast<int>(heart_image_.GetHeight() * run_.scale());
  if (width <= 0 || height <= 0) return;
  const ui::UiRect dest{run_.x(), run_.y(), run_.x() + width, run_.y() + height};
  ctx->PushClip(GetPos());
  ctx->DrawImage(heart_image_, dest);
  ctx->PopClip();
}

void RegisterHeartbeatAniBoxControl() {
  RegisterCustomControl(L"HeartbeatAniBox", [] { return new HeartbeatAniBox; });
}
