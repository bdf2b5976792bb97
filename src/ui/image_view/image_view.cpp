/*
 * Keeps two ways of drawing a picture and lets SetImagePath choose between them. A still picture
 * given by a path with a slash is decoded into image_, and PaintBkImage draws it as an ellipse. A
 * bare name or an animation clears circle_, which hands the painting to the base class and its
 * background image.
 */
#include "ui/image_view/image_view.h"

#include <algorithm>

#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/render_context.h"

namespace {
constexpr wchar_t kOwnPicturesFolder[] = L"ruzerazo/";
}

ImageView::ImageView() = default;
ImageView::~ImageView() = default;

void ImageView::SetImagePath(const std::wstring& path) {
  circle_ = true;
  if (path.empty()) {
    circle_ = false;
    SetBkImage(L"");
    return;
  }
  std::wstring full = path;
  if (path.find(L'/') == std::wstring::npos) {
    circle_ = false;
    // Rows name some pictures with a trailing blank ("btn_master.png "); the file has none.
    full = ui::GlobalManager::GetResourcePath() + kOwnPicturesFolder + nbase::StringTrimRight(path);
  }
  image_.Clear();
  image_.Load(full);
  // The larger side serves for both, so the ellipse is a true circle: a 40 by 60 picture gives 60
  // by 60.
  width_ = height_ = std::max(image_.GetWidth(), image_.GetHeight());
  if (IsAnimatedImage(image_)) {
    // The toolkit animates the frames itself and clips them to the rounded shape.
    circle_ = false;
    // The sizes were taken before this, so the rounding below still has them.
    image_.Clear();
    SetBorderRound(ui::UiSize{width_, height_});
  }
  SetBkImage(full);
  Invalidate();
}

bool ImageView::IsAnimatedImage(const ui::Image& image) { return image.GetFrameCount() > 1; }

void ImageView::PaintBkImage(ui::IRenderContext* ctx) {
  if (!circle_) {
    ui::ButtonTemplate<ui::Control>::PaintBkImage(ctx);
    return;
  }
  if (!image_.IsValid()) return;
  const ui::UiRect& pos = GetPos();
  ctx->FillEllipseWithImage(image_, ui::UiRect{pos.left, pos.top, pos.left + width_, pos.top + height_});
}
