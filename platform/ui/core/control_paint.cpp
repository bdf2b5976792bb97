// Painting of controls: the widget that hosts a control and the control's paint operations.
#include <QImage>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/ui/core/box.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/painted_cover.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/qt_render_context.h"
#include "platform/ui/internal/window_widget.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

namespace internal {

int& EventDispatchDepth() {
  static int depth = 0;
  return depth;
}

void DisposeWidget(QWidget* widget) {
  if (!widget) return;
  if (EventDispatchDepth() > 0) {
    widget->hide();
    widget->deleteLater();
  } else {
    delete widget;
  }
}

ControlHost::ControlHost(Control* control) : control_(control) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

bool ControlHost::event(QEvent* event) {
  DispatchScope scope;
  if (auto* top = dynamic_cast<WindowWidget*>(window())) {
    if (top->RouteEvent(event, this)) return true;
  }
  return QWidget::event(event);
}

QPoint ClientOrigin(const QWidget* widget) {
  QPoint origin;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* host = dynamic_cast<const ControlHost*>(w); host && host->control()) {
      const UiRect& pos = host->control()->GetPos();
      return origin + QPoint(pos.left, pos.top);
    }
    if (w->isWindow()) break;
    origin += w->pos();
  }
  return origin;
}

Box* ChildrenOwner(const QWidget* widget) {
  auto* host = dynamic_cast<const ControlHost*>(widget);
  if (!host) return nullptr;
  // A box's own widget, or a plain one inside it that holds its children (a scrolling box's).
  Control* control = host->control();
  if (!control) {
    auto* parent = dynamic_cast<const ControlHost*>(widget->parentWidget());
    control = parent ? parent->control() : nullptr;
  }
  auto* box = dynamic_cast<Box*>(control);
  return box && box->ChildWidgetParent() == widget ? box : nullptr;
}

void InvalidatePainted(Control* control, const UiRect& rc) {
  QWidget* painter = control->priv()->painter.data();
  if (!painter || rc.IsEmpty()) return;
  painter->update(ToQRect(rc).translated(-ClientOrigin(painter)));
}

QWidget* ChildrenPainter(const Box* box) {
  for (const Box* b = box; b; b = b->GetParent()) {
    if (b->priv()->host) return b->ChildWidgetParent();
  }
  return nullptr;
}

bool ShownByPainter(const Control* control) {
  const Control* c = control;
  for (; c && !c->priv()->host; c = c->GetParent()) {
    if (!c->IsOwnVisible() || c->IsParked()) return false;
  }
  return c != nullptr;
}

namespace {

// Paints the children of `owner` that own no widget, in their order (later ones on top), each
// clipped to its rectangle (and its round corners) as its widget was, and a widgetless box's
// own widgetless children inside it, after it. While `cover` is set, the controls before it
// paint nothing of their own (it hides them); from it on, all paint.
void PaintWindowlessChildren(Box* owner, QtRenderContext& ctx, const QRect& dirty, const Control*& cover) {
  for (Control* item : owner->GetItems()) {
    if (item->priv()->host || !item->IsOwnVisible() || item->IsParked()) continue;
    const UiRect& pos = item->GetPos();
    const QRect rect = ToQRect(pos);
    if (rect.isEmpty() || !rect.intersects(dirty)) continue;
    QPainter& painter = *ctx.painter();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const UiSize round = item->GetBorderRound();
    const bool rounded = round.cx > 0 || round.cy > 0;
    if (rounded) ctx.PushClip(pos, round);
    if (cover == item) cover = nullptr;
    if (!cover) {
      const bool faded = item->GetAlpha() < 255;
      if (faded) ctx.PushAlpha(item->GetAlpha());
      item->Paint(&ctx);
      if (faded) ctx.PopAlpha();
    }
    // A box's alpha is its own look's, as a widget's was: its children paint at theirs.
    if (Box* box = item->priv()->box) PaintWindowlessChildren(box, ctx, dirty & rect, cover);
    if (rounded) ctx.PopClip();
    painter.restore();
  }
}

}  // namespace

void ControlHost::paintEvent(QPaintEvent* event) {
  Box* owner = ChildrenOwner(this);
  const std::optional<QColor> underlay = Underlay();
  if (!control_ && !owner && !underlay) return;
  // Begun at the first thing painted: many a box's widget only holds other widgets.
  QPainter painter;
  const QPoint origin = ClientOrigin(this);
  std::function<void(QPainter&)> begin = [this, origin](QPainter& p) {
    p.begin(this);
    p.translate(-origin);
  };
  if (underlay) {
    painter.begin(this);
    painter.fillRect(event->rect(), *underlay);
    painter.translate(-origin);
    begin = nullptr;
  }
  if (!control_ && !owner) return;
  QtRenderContext ctx(&painter, std::move(begin));
  const QRect dirty = event->rect().translated(origin);
  // What lies under an opaque background covering the whole update is not painted.
  const Control* cover = TopCover(control_, owner, dirty);
  if (cover == control_) cover = nullptr;
  if (control_ && !cover) {
    const bool faded = control_->GetAlpha() < 255;
    if (faded) ctx.PushAlpha(control_->GetAlpha());
    control_->Paint(&ctx);
    if (faded) ctx.PopAlpha();
  }
  if (owner) PaintWindowlessChildren(owner, ctx, dirty, cover);
}

void ControlHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateMask();
}

void ControlHost::UpdateMask() {
  if (!control_) return;
  UiSize round = control_->GetBorderRound();
  const bool rounded = round.cx > 0 || round.cy > 0;
  if (!rounded && clip_.isEmpty()) {
    if (!mask_size_.isEmpty()) clearMask();
    mask_size_ = QSize();
    return;
  }
  // Not in a window yet (a row being built): the size is not its own, and joining the tree
  // asks again.
  if (!parentWidget()) return;
  // Every placement asks again: the shape is set only when the size, the corners or the clip
  // change.
  if (size() == mask_size_ && round.cx == mask_round_.cx && round.cy == mask_round_.cy && clip_ == mask_clip_) return;
  mask_size_ = size();
  mask_round_ = round;
  mask_clip_ = clip_;
  // Clip the control and its children to the rounded shape and to what its ancestors show.
  QRegion shape = rounded ? RoundedMask(size(), round) : QRegion(rect());
  if (!clip_.isEmpty()) shape &= clip_;
  setMask(shape);
}

}  // namespace internal

void Control::Paint(IRenderContext* ctx) {
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusColor(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintBorder(ctx);
}

void Control::PaintBkColor(IRenderContext* ctx) {
  if (bk_color_.empty()) return;
  DWORD color = GlobalManager::GetTextColor(bk_color_);
  if (color != 0) FillShape(ctx, color);
}

void Control::PaintBkImage(IRenderContext* ctx) {
  if (bk_image_.empty()) return;
  DrawImage(ctx, bk_image_);
}

void Control::PaintStatusColor(IRenderContext* ctx) {
  std::wstring color = ValueForState(state_colors_, GetPaintState());
  if (color.empty()) return;
  DWORD argb = GlobalManager::GetTextColor(color);
  if (argb != 0) FillShape(ctx, argb);
}

void Control::PaintStatusImage(IRenderContext* ctx) {
  std::wstring image = ValueForState(state_images_, GetPaintState());
  if (!image.empty()) DrawImage(ctx, image);
}

std::wstring Control::ValueForState(const std::map<ControlStateType, std::wstring>& values,
                                    ControlStateType state) {
  auto it = values.find(state);
  if (it == values.end() || it->second.empty()) it = values.find(kControlStateNormal);
  return it == values.end() ? std::wstring() : it->second;
}

void Control::FillShape(IRenderContext* ctx, DWORD argb) {
  if (border_round_.cx > 0 || border_round_.cy > 0) ctx->FillRoundRect(pos_, border_round_, argb);
  else ctx->FillRect(pos_, argb);
}

void Control::PaintBorder(IRenderContext* ctx) {
  if (border_color_.empty()) return;
  DWORD color = GlobalManager::GetTextColor(border_color_);
  if (color == 0) return;
  if (border_size_ > 0) {
    if (border_round_.cx > 0 || border_round_.cy > 0) ctx->DrawRoundRect(pos_, border_round_, border_size_, color);
    else ctx->DrawRect(pos_, border_size_, color);
    return;
  }
  const UiRect& b = border_sizes_;
  if (b.left > 0) ctx->FillRect(UiRect{pos_.left, pos_.top, pos_.left + b.left, pos_.bottom}, color);
  if (b.top > 0) ctx->FillRect(UiRect{pos_.left, pos_.top, pos_.right, pos_.top + b.top}, color);
  if (b.right > 0) ctx->FillRect(UiRect{pos_.right - b.right, pos_.top, pos_.right, pos_.bottom}, color);
  if (b.bottom > 0) ctx->FillRect(UiRect{pos_.left, pos_.bottom - b.bottom, pos_.right, pos_.bottom}, color);
}

bool Control::DrawImage(IRenderContext* ctx, const std::wstring& image_value, const UiRect* dest) {
  skin::ImageDescription desc = skin::ParseImageDescription(image_value);
  if (desc.file.empty()) return false;
  const std::wstring path = GlobalManager::GetResFullPath(skin_folder_, desc.file);
  const Image* image = ShownImage(path);
  if (!image) return false;
  UiRect rc = dest ? *dest : pos_;
  if (desc.has_dest) {
    rc = UiRect{pos_.left + desc.dest.left, pos_.top + desc.dest.top, pos_.left + desc.dest.right,
                pos_.top + desc.dest.bottom};
  }
  const UiRect* source = desc.has_source ? &desc.source : nullptr;
  bool rounded = border_round_.cx > 0 || border_round_.cy > 0;
  if (rounded) ctx->PushClip(pos_, border_round_);
  auto* qt_ctx = dynamic_cast<internal::QtRenderContext*>(ctx);
  if (image->IsAnimated() && qt_ctx && image_value == bk_image_) {
    // Animated backgrounds play through a movie owned by the control.
    if (!d_->movie || d_->movie_path != path) {
      d_->movie = std::make_unique<QMovie>(internal::ToQString(path));
      d_->movie_path = path;
      // The movie is the control's: its connection goes with it.
      QObject::connect(d_->movie.get(), &QMovie::frameChanged, [this](int) { Invalidate(); });
      if (IsVisible() && !d_->gif_stopped) d_->movie->start();
    }
    qt_ctx->DrawQImage(d_->movie->currentImage(), rc, source, desc.fade);
  } else {
    ctx->DrawImage(*image, rc, source, desc.fade);
  }
  if (rounded) ctx->PopClip();
  return true;
}

const Image* Control::ShownImage(const std::wstring& path) {
  auto& shown = d_->shown_images;
  auto it = shown.find(path);
  if (it == shown.end()) {
    Image image;
    if (!image.Load(path)) return nullptr;
    it = shown.emplace(path, std::move(image)).first;
  }
  return &it->second;
}

void Control::ReleaseShownImages() { d_->shown_images.clear(); }

void Control::StartGifPlay() {
  d_->gif_stopped = false;
  if (d_->movie) d_->movie->start();
  Invalidate();
}

void Control::StopGifPlay() {
  d_->gif_stopped = true;
  if (d_->movie) d_->movie->setPaused(true);
}

bool Control::IsGifPlaying() const {
  return d_->movie && d_->movie->state() == QMovie::Running;
}

}  // namespace ui
