#include "platform/ui/core/control.h"

#include <QGraphicsOpacityEffect>
#include <QMovie>
#include <QPropertyAnimation>
#include <QRect>
#include <QRegion>
#include <QVariant>

#include <algorithm>
#include <optional>

#include "platform/base/string_util.h"
#include "platform/ui/core/box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/introspection.h"
#include "platform/ui/core/layout.h"
#include "platform/ui/core/life_watch.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/internal/control_accessible.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace internal {
ControlPrivate::~ControlPrivate() = default;
}

namespace {

// The object tools see the control through: its widget, else its stand-in.
QObject* Described(const internal::ControlPrivate& d) {
  if (d.host) return d.host.data();
  return d.shadow.data();
}

// Whether the control or something inside it owns a widget.
bool HoldsWidget(const Control* control) {
  if (control->priv()->host) return true;
  if (auto* box = dynamic_cast<const Box*>(control)) {
    for (const Control* item : box->GetItems()) {
      if (HoldsWidget(item)) return true;
    }
  }
  return false;
}

// Whether a control joining `parent` must own a widget to keep its place in the z order: a
// floating one lies over its siblings, and in a stacking box one after a sibling holding a
// widget lies over that widget (widgets lie above everything their widget paints).
bool NeedsOwnWidget(const Control* control, const Box* parent) {
  if (control->IsFloat()) return true;
  const Layout* layout = parent->GetLayout();
  if (dynamic_cast<const HLayout*>(layout) || dynamic_cast<const VLayout*>(layout) ||
      dynamic_cast<const TileLayout*>(layout)) {
    return false;
  }
  for (const Control* item : parent->GetItems()) {
    if (item == control) return false;
    if (HoldsWidget(item)) return true;
  }
  return false;
}

}  // namespace

Control::Control() : d_(std::make_unique<internal::ControlPrivate>()) {
  internal::EnsureApplication();
  internal::InstallControlAccessibility();  // after the application's own factories
  // A control gets a widget when it needs one (a box, a native part, a control at the root),
  // else its parent's widget paints it.
}

internal::ControlHost* Control::host() const {
  if (!d_->host) const_cast<Control*>(this)->MakeWidget();
  return d_->host.data();
}

void Control::MakeWidget() {
  d_->host = new internal::ControlHost(this);
  d_->host->hide();
  // Painted by an ancestor until now: the widget takes over what tools see and the painting.
  const QPointer<internal::ControlShadow> shadow = d_->shadow;
  d_->shadow = nullptr;
  if (shadow) {
    internal::InvalidatePainted(this, d_->painted);
    d_->painted = UiRect{};
    d_->painter = nullptr;
    shadow->Detach();
  }
  d_->widget_named = false;
  d_->image_published = false;
  NameWidget();
  PublishImage();
  if (!data_id_.empty()) d_->host->setProperty(introspection::kControlDataIdProperty, internal::ToQString(data_id_));
  if (alpha_ != 255) d_->host->setProperty(introspection::kControlAlphaProperty, alpha_);
  for (const auto& [name, value] : d_->published_objects) {
    d_->host->setProperty(name.c_str(), QVariant::fromValue(value));
  }
  if (window_ || parent_) {
    if (QWidget* home = HomeWidget()) d_->host->setParent(home);
    PublishParent();
  }
  // A box's descendants move in: its widget paints the widgetless ones and holds the others'.
  if (auto* box = dynamic_cast<Box*>(this)) {
    for (Control* item : box->GetItems()) item->SetWindow(window_, box, false);
  }
  // After the children's stand-ins left it.
  delete shadow.data();
  if (window_ || parent_) SyncWidget();
}

QWidget* Control::HomeWidget() const {
  if (parent_) return internal::ChildrenPainter(parent_);
  return window_ ? internal::WindowClientWidget(window_) : nullptr;
}

QObject* Control::StandIn() {
  if (d_->host) return d_->host.data();
  if (!d_->shadow) {
    d_->shadow = new internal::ControlShadow(this);
    d_->widget_named = false;
    d_->image_published = false;
    if (!data_id_.empty()) d_->shadow->setProperty(introspection::kControlDataIdProperty, internal::ToQString(data_id_));
    if (alpha_ != 255) d_->shadow->setProperty(introspection::kControlAlphaProperty, alpha_);
    for (const auto& [name, value] : d_->published_objects) {
      d_->shadow->setProperty(name.c_str(), QVariant::fromValue(value));
    }
    NameWidget();
    PublishImage();
  }
  return d_->shadow.data();
}

void Control::PublishParent() {
  Control* parent = parent_;
  QObject* holder = parent && !parent->priv()->host && internal::ToolsLook() ? parent->StandIn() : nullptr;
  if (!holder && !d_->parent_published) return;
  QObject::disconnect(d_->parent_watch);
  internal::ControlHost* host = d_->host.data();
  host->setProperty(introspection::kControlParentProperty,
                    holder ? QVariant::fromValue(holder) : QVariant());
  // The property holds a plain pointer: it is cleared when the stand-in goes, so a widget
  // outliving it (its deletion deferred while an event is dispatched) never names a freed one.
  if (holder) {
    d_->parent_watch = QObject::connect(holder, &QObject::destroyed, host, [host] {
      host->setProperty(introspection::kControlParentProperty, QVariant());
    });
  }
  d_->parent_published = holder != nullptr;
}

void Control::SyncWidgetsInside(Box* box) {
  for (Control* item : box->GetItems()) {
    if (item->d_->host) item->SyncWidget();
    else if (Box* inner = item->d_->box) SyncWidgetsInside(inner);
  }
}

bool Control::ShownThroughAncestors() const {
  return !parent_ || parent_->priv()->host || internal::ShownByPainter(parent_);
}

bool Control::ClipOfAncestors(const QRect& geometry, QRegion* clip) const {
  // Each widgetless ancestor clips what it holds to its rectangle, as its widget would.
  QRect shown = geometry;
  *clip = QRegion();
  const QPoint client = d_->host && d_->host->parentWidget() ? internal::ClientOrigin(d_->host->parentWidget()) : QPoint();
  for (const Box* a = parent_; a && !a->priv()->host; a = a->GetParent()) {
    shown &= internal::ToQRect(a->GetPos()).translated(-client);
    if (shown.isEmpty()) return false;
  }
  // And to its round corners, as its painted children are: only those reaching into what shows
  // cut it (a masked widget costs Qt more at each paint).
  QRegion cut;
  bool rounded = false;
  for (const Box* a = parent_; a && !a->priv()->host; a = a->GetParent()) {
    const UiSize round = a->GetBorderRound();
    if (round.cx <= 0 && round.cy <= 0) continue;
    const QRect rect = internal::ToQRect(a->GetPos()).translated(-client);
    if (!internal::RoundCornersReach(rect, round, shown)) continue;
    if (!rounded) cut = QRegion(shown);
    rounded = true;
    cut &= internal::RoundedMask(rect.size(), round).translated(rect.topLeft());
  }
  const QPoint origin = geometry.topLeft();
  if (!rounded) {
    if (shown != geometry) *clip = QRegion(shown.translated(-origin));
    return true;
  }
  if (cut.isEmpty()) return false;
  if (cut != QRegion(geometry)) *clip = cut.translated(-origin);
  return true;
}

void Control::NameWidget() {
  QObject* described = Described(*d_);
  if (!described) return;
  // Called on every attribute pass and tree change: a dynamic property set again posts an event
  // and looks the name up each time, so only what changed is set.
  if (!d_->widget_named || d_->widget_name != name_) {
    described->setObjectName(internal::ToQString(name_));
    d_->widget_name = name_;
  }
  std::wstring type = GetType();
  if (!d_->widget_named || d_->widget_type != type) {
    described->setProperty(introspection::kControlTypeProperty, internal::ToQString(type));
    d_->widget_type = std::move(type);
  }
  d_->widget_named = true;
}

void Control::PublishObject(const char* name, QObject* value) {
  if (value) d_->published_objects[name] = value;
  else if (d_->published_objects.erase(name) == 0) return;
  if (QObject* described = Described(*d_)) described->setProperty(name, value ? QVariant::fromValue(value) : QVariant());
}

void Control::PaintIn(QWidget* painter) {
  if (d_->painter != painter) {
    internal::InvalidatePainted(this, d_->painted);
    d_->painted = UiRect{};
    d_->painter = painter;
  }
  if (!window_) {
    // Outside every window no tool can reach it: a skin's controls, built before they join a
    // window, get their stand-ins once, when they join it. One it had leaves with it.
    if (d_->shadow && d_->shadow->parent()) d_->shadow->setParent(nullptr);
    return;
  }
  if (!internal::ToolsLook()) return;
  // Under what stands for its parent: among the widgets its own widget would be among when the
  // parent has a widget, else below the parent's stand-in.
  QObject* holder = painter;
  if (parent_) {
    Control* parent = parent_;
    holder = parent->priv()->host ? parent_->ChildWidgetParent() : parent->StandIn();
  }
  QObject* shadow = StandIn();
  if (shadow->parent() != holder) shadow->setParent(holder);
  NameWidget();
  PublishImage();
}

void Control::DescribeForTools() {
  if (!window_) return;
  if (d_->host) {
    NameWidget();
    PublishParent();
  } else {
    PaintIn(HomeWidget());
  }
  if (auto* box = dynamic_cast<Box*>(this)) {
    for (Control* item : box->GetItems()) {
      item->DescribeForTools();
      // Those described before (tools looked, then did not) come after their earlier siblings
      // made now, in the children's order.
      if (QObject* shadow = item->d_->shadow.data(); shadow && shadow->parent()) {
        QObject* holder = shadow->parent();
        shadow->setParent(nullptr);
        shadow->setParent(holder);
      }
    }
  }
}

Control::~Control() {
  if (window_) window_->OnControlRemoved(this);
  d_->movie.reset();
  internal::InvalidatePainted(this, d_->painted);
  if (d_->shadow) {
    d_->shadow->Detach();
    delete d_->shadow.data();
  }
  if (d_->host) {
    d_->host->Detach();
    internal::DisposeWidget(d_->host.data());
  }
}

std::wstring Control::GetType() const { return L"Control"; }

void Control::SetWindow(Window* window, Box* parent, bool init) {
  if (window_ && window_ != window) window_->OnControlRemoved(this);
  window_ = window;
  parent_ = parent;
  if (!d_->host && window && (!parent || NeedsOwnWidget(this, parent))) MakeWidget();
  QWidget* parent_widget = HomeWidget();
  if (d_->host) {
    NameWidget();  // the control's own type is known by now
    if (d_->host->parentWidget() != parent_widget) d_->host->setParent(parent_widget);
    PublishParent();
  } else {
    PaintIn(parent_widget);
  }
  SyncWidget();
  if (init && window_ && !inited_) Init();
}

void Control::LeaveTree() {
  ForgetWindow();
  parent_ = nullptr;
  if (d_->host) d_->host->hide();
  internal::InvalidatePainted(this, d_->painted);
  d_->painted = UiRect{};
  // The widgets of its descendants hide with it.
  if (!d_->host) {
    if (auto* box = dynamic_cast<Box*>(this)) SyncWidgetsInside(box);
  }
}

void Control::Init() {
  if (inited_) return;
  inited_ = true;
  DoInit();
}

bool Control::IsDescendantOf(const Control* ancestor) const {
  for (const Control* c = this; c; c = c->parent_) {
    if (c == ancestor) return true;
  }
  return false;
}

std::string Control::GetUTF8Name() const { return nbase::WideToUTF8(name_); }
void Control::SetName(const std::wstring& name) {
  name_ = name;
  NameWidget();
}
void Control::SetUTF8Name(const std::string& name) { SetName(nbase::UTF8ToWide(name)); }
std::string Control::GetUTF8DataID() const { return nbase::WideToUTF8(data_id_); }
void Control::SetUTF8DataID(const std::string& id) { data_id_ = nbase::UTF8ToWide(id); }

std::wstring Control::GetToolTipText() const { return d_->tooltip; }
void Control::SetToolTipText(const std::wstring& text) { d_->tooltip = text; }
void Control::SetToolTipTextId(const std::wstring& id) {
  d_->tooltip = MutiLanSupport::GetInstance()->GetStringViaID(id);
}

bool Control::IsVisible() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (!visible && window_) window_->OnControlRemoved(this);
  SyncWidget();
  OnVisibilityChanged();
  Arrange();
}

void Control::SetFadeVisible(bool visible) {
  const bool was_visible = visible_;
  SetVisible(visible);
  if (!d_->host) {
    // A painted leaf shows at once; a box fades in in a widget of its own.
    if (!visible || was_visible || !window_ || !dynamic_cast<Box*>(this)) return;
    MakeWidget();
  }
  QWidget* widget = d_->host.data();
  if (!visible || was_visible || !widget->parentWidget()) return;
  // Fade the look in; the control counts as visible at once.
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0.0);
  widget->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", effect);
  animation->setDuration(200);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  QPointer<QWidget> guarded(widget);
  QObject::connect(animation, &QPropertyAnimation::finished, widget, [guarded] {
    if (guarded) guarded->setGraphicsEffect(nullptr);
  });
  animation->start();
}

bool Control::IsEnabled() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  state_ = enabled ? kControlStateNormal : kControlStateDisabled;
  if (!enabled && window_ && window_->GetFocus() == this) window_->KillFocus();
  SyncWidget();
  Invalidate();
}

bool Control::IsFocused() const { return window_ && window_->GetFocus() == this; }

void Control::SetFocus() {
  if (window_ && keyboard_enabled_) window_->SetFocus(this);
}

void Control::SetState(ControlStateType state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void Control::SetPos(UiRect rc) { Place(rc, true); }

void Control::PlaceLeavingInside(UiRect rc) { Place(rc, false); }

void Control::Place(UiRect rc, bool sync_inside) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  const bool resized = rc.GetWidth() != pos_.GetWidth() || rc.GetHeight() != pos_.GetHeight();
  pos_ = rc;
  if (parked_) {
    parked_ = false;
    if (!d_->host || d_->host->isHidden()) {
      // The widget (or those it holds without one) shows below, with what the hook placed
      // meanwhile.
      OnLeavingPark();
      // What it placed there was synced while this control was still parked.
      sync_inside = true;
    }
  }
  SyncWidget(sync_inside);
  OnPosChanged();
  if (resized) SendEvent(kEventResize);
}

void Control::Park(const UiRect& at) {
  // Neither the children nor the widgets inside are laid out again at the empty size: a
  // parked row's text keeps its layout for when it comes back, and hidden widgets cost
  // nothing when Qt walks their siblings.
  pos_ = UiRect{at.left, at.top, at.left, at.top};
  parked_ = true;
  SyncWidget();
}

void Control::SyncWidget(bool inside) {
  internal::ControlHost* widget = d_->host.data();
  if (!widget) {
    SyncPainted(inside);
    return;
  }
  // A parked control's widget hides with the geometry its children were laid out for.
  if (parked_) {
    if (widget->parentWidget()) widget->hide();
    if (d_->movie) d_->movie->setPaused(true);
    return;
  }
  // Placed in the widget it lives in: its parent's, or its nearest widgeted ancestor's.
  QWidget* home = widget->parentWidget();
  QRect geometry = internal::ToQRect(pos_);
  if (home) geometry.translate(-internal::ClientOrigin(home));
  else if (parent_) geometry.translate(-parent_->GetPos().left, -parent_->GetPos().top);
  const bool placed_as_before = widget->geometry() == geometry;
  const bool was_hidden = widget->isHidden();
  widget->setGeometry(geometry);
  // A widget without a parent would become a window of its own: only shown inside a tree.
  const bool through = parent_ && !parent_->priv()->host;
  QRegion clip;
  const bool shown = !through || (ShownThroughAncestors() && ClipOfAncestors(geometry, &clip));
  if (home) widget->setVisible(visible_ && shown);
  widget->SetClip(clip);
  widget->UpdateMask();
  // A layout pass places every control of the window again: one left where it was, shown as it
  // was, has nothing new to paint (repainting them all repainted the whole window after every
  // pass). What changes a control's look repaints it itself.
  if (!placed_as_before || was_hidden != widget->isHidden()) widget->update();
  if (d_->movie) {
    if (IsVisible() && !d_->gif_stopped) d_->movie->start();
    else d_->movie->setPaused(true);
  }
}

void Control::SyncPainted(bool inside) {
  // As with a widget, a control left where it was, shown as it was, has nothing new to paint.
  const bool shown = window_ && d_->painter && visible_ && !parked_ && !pos_.IsEmpty();
  const UiRect now = shown ? pos_ : UiRect{};
  if (now == d_->painted) return;
  internal::InvalidatePainted(this, d_->painted);
  internal::InvalidatePainted(this, now);
  d_->painted = now;
  if (d_->movie) {
    if (shown && IsVisible() && !d_->gif_stopped) d_->movie->start();
    else d_->movie->setPaused(true);
  }
  // The widgets inside a widgetless box show, hide and clip with it.
  if (d_->box && inside) SyncWidgetsInside(d_->box);
}

void Control::SetFixedWidth(int cx, bool arrange, bool need_dpi_scale) {
  if (cx < 0 && cx != DUI_LENGTH_STRETCH && cx != DUI_LENGTH_AUTO) return;
  if (cx > 0 && need_dpi_scale) cx = DpiManager::GetInstance()->ScaleInt(cx);
  if (fixed_width_ == cx) return;
  fixed_width_ = cx;
  if (arrange) Arrange();
}

void Control::SetFixedHeight(int cy, bool arrange, bool need_dpi_scale) {
  if (cy < 0 && cy != DUI_LENGTH_STRETCH && cy != DUI_LENGTH_AUTO) return;
  if (cy > 0 && need_dpi_scale) cy = DpiManager::GetInstance()->ScaleInt(cy);
  if (fixed_height_ == cy) return;
  fixed_height_ = cy;
  if (arrange) Arrange();
}

void Control::SetMinWidth(int cx, bool need_dpi_scale) {
  if (cx < 0) return;
  min_width_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(cx) : cx;
  Arrange();
}
void Control::SetMaxWidth(int cx, bool need_dpi_scale) {
  if (cx < 0) return;
  max_width_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(cx) : cx;
  Arrange();
}
void Control::SetMinHeight(int cy, bool need_dpi_scale) {
  if (cy < 0) return;
  min_height_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(cy) : cy;
  Arrange();
}
void Control::SetMaxHeight(int cy, bool need_dpi_scale) {
  if (cy < 0) return;
  max_height_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(cy) : cy;
  Arrange();
}

void Control::SetMargin(const UiRect& margin, bool need_dpi_scale) {
  margin_ = margin;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(margin_);
  Arrange();
}

void Control::SetHorAlignType(HorAlignment align) {
  hor_align_ = align;
  Arrange();
}
void Control::SetVerAlignType(VerAlignment align) {
  ver_align_ = align;
  Arrange();
}
void Control::SetFloat(bool is_float) {
  float_ = is_float;
  Arrange();
}

int Control::ClampWidth(int cx) const { return std::max(min_width_, std::min(cx, max_width_)); }
int Control::ClampHeight(int cy) const { return std::max(min_height_, std::min(cy, max_height_)); }

UiSize Control::EstimateSize(UiSize available) {
  UiSize size{fixed_width_, fixed_height_};
  if (size.cx == DUI_LENGTH_AUTO || size.cy == DUI_LENGTH_AUTO) {
    UiSize content = EstimateContentSize(available);
    if (size.cx == DUI_LENGTH_AUTO) size.cx = content.cx;
    if (size.cy == DUI_LENGTH_AUTO) size.cy = content.cy;
  }
  if (size.cx == DUI_LENGTH_STRETCH) size.cx = std::max(0, available.cx);
  if (size.cy == DUI_LENGTH_STRETCH) size.cy = std::max(0, available.cy);
  size.cx = ClampWidth(size.cx);
  size.cy = ClampHeight(size.cy);
  return size;
}

UiSize Control::EstimateContentSize(UiSize available) {
  (void)available;
  if (bk_image_.empty()) return {};
  skin::ImageDescription desc = skin::ParseImageDescription(bk_image_);
  const Image* image = ShownImage(GlobalManager::GetResFullPath(skin_folder_, desc.file));
  if (!image) return {};
  return UiSize{image->GetWidth(), image->GetHeight()};
}

void Control::Arrange() {
  // Boxes that keep their children's measures learn which child's measure went stale.
  Control* changed = this;
  for (Box* parent = parent_; parent; changed = parent, parent = parent->GetParent()) {
    parent->OnChildChanged(changed);
  }
  if (window_) window_->RequestLayout();
}

void Control::ArrangeIfAutoSized() {
  if (fixed_width_ == DUI_LENGTH_AUTO || fixed_height_ == DUI_LENGTH_AUTO) Arrange();
}

void Control::SetBkColor(const std::wstring& color) {
  bk_color_ = color;
  Invalidate();
}

void Control::SetBkImage(const std::wstring& image) {
  if (bk_image_ == image) return;
  bk_image_ = image;
  ReleaseShownImages();
  d_->movie.reset();
  d_->movie_path.clear();
  PublishImage();
  ArrangeIfAutoSized();
  Invalidate();
}

void Control::SetSkinFolder(const std::wstring& folder) {
  skin_folder_ = folder;
  PublishImage();
}

void Control::PublishImage() {
  QObject* described = Described(*d_);
  if (!described) return;
  // The background picture, else the normal state's (an image button's face).
  std::wstring value = bk_image_;
  if (value.empty()) {
    auto it = state_images_.find(kControlStateNormal);
    if (it != state_images_.end()) value = it->second;
  }
  const skin::ImageDescription desc = skin::ParseImageDescription(value);
  const std::wstring path = desc.file.empty() ? std::wstring() : GlobalManager::GetResFullPath(skin_folder_, desc.file);
  if (d_->image_published && d_->published_image == path) return;
  described->setProperty(introspection::kControlImageProperty, internal::ToQString(path));
  d_->published_image = path;
  d_->image_published = true;
}

std::wstring Control::GetStateColor(ControlStateType state) const {
  auto it = state_colors_.find(state);
  return it == state_colors_.end() ? std::wstring() : it->second;
}
void Control::SetStateColor(ControlStateType state, const std::wstring& color) {
  state_colors_[state] = color;
  Invalidate();
}
std::wstring Control::GetStateImage(ControlStateType state) const {
  auto it = state_images_.find(state);
  return it == state_images_.end() ? std::wstring() : it->second;
}
void Control::SetStateImage(ControlStateType state, const std::wstring& image) {
  state_images_[state] = image;
  ReleaseShownImages();
  if (state == kControlStateNormal) PublishImage();
  Invalidate();
}

void Control::SetBorderSize(int size, bool need_dpi_scale) {
  border_size_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(size) : size;
  border_sizes_ = UiRect{};
  Invalidate();
}
void Control::SetBorderSize(const UiRect& sizes, bool need_dpi_scale) {
  border_sizes_ = sizes;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(border_sizes_);
  border_size_ = 0;
  Invalidate();
}
void Control::SetBorderColor(const std::wstring& color) {
  border_color_ = color;
  Invalidate();
}
void Control::SetBorderRound(UiSize round, bool need_dpi_scale) {
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleSize(round);
  border_round_ = round;
  if (d_->host) d_->host->UpdateMask();
  else if (d_->box && window_) SyncWidgetsInside(d_->box);
  Invalidate();
}
void Control::SetAlpha(int alpha) {
  alpha_ = std::clamp(alpha, 0, 255);
  if (QObject* described = Described(*d_)) described->setProperty(introspection::kControlAlphaProperty, alpha_);
  Invalidate();
}

void Control::SetDataID(const std::wstring& id) {
  data_id_ = id;
  if (QObject* described = Described(*d_)) {
    described->setProperty(introspection::kControlDataIdProperty, internal::ToQString(id));
  }
}

void Control::Invalidate() {
  if (d_->host) d_->host->update();
  else internal::InvalidatePainted(this, d_->painted);
  OnInvalidated();
}

namespace {

// Whether RunHandlers would run anything of `map` for an event of `type`.
bool HasHandlers(const EventMap& map, EventType type) {
  return !map.empty() && (map.count(type) > 0 || map.count(kEventAll) > 0);
}

}  // namespace

void Control::HandleMessageTemplate(EventArgs& msg) {
  if (!msg.pSender) msg.pSender = this;
  // Most events (a resize of each control of a row being placed) meet no handler on their way
  // up to the root: the watches are made once one runs, as nothing is destroyed before.
  std::optional<LifeWatch> self;
  if (HasHandlers(on_event_, msg.Type)) {
    self.emplace(this);
    if (!RunHandlers(on_event_, msg)) return;
  }
  for (Control* c = this; c; c = c->parent_) {
    if (!HasHandlers(c->on_bubbled_event_, msg.Type)) continue;
    if (!self) self.emplace(this);
    const LifeWatch ancestor(c);
    if (!c->RunHandlers(c->on_bubbled_event_, msg)) return;
    if (self->IsGone() || ancestor.IsGone()) return;
  }
  if (self && self->IsGone()) return;
  HandleMessage(msg);
}

bool Control::RunHandlers(const EventMap& map, EventArgs& msg) {
  std::optional<LifeWatch> self;
  for (EventType type : {msg.Type, kEventAll}) {
    auto it = map.find(type);
    if (it == map.end()) continue;
    if (!self) self.emplace(this);
    EventCallbackList callbacks = it->second;  // handlers may attach more while running
    for (const EventCallback& callback : callbacks) {
      bool go_on = callback(&msg);
      if (!go_on || self->IsGone()) return false;
    }
    if (msg.Type == kEventAll) break;
  }
  return true;
}

void Control::HandleMessage(EventArgs& msg) {
  switch (msg.Type) {
    case kEventMouseButtonDown:
    case kEventMouseButtonUp:
    case kEventMouseDoubleClick:
    case kEventMouseEnter:
    case kEventMouseLeave:
    case kEventMouseScrollWheel:
      if (parent_) parent_->HandleMessage(msg);
      break;
    default:
      break;
  }
}

void Control::SendEvent(EventType type, WPARAM wParam, LPARAM lParam, wchar_t key,
                        const UiPoint& mouse) {
  EventArgs args;
  args.Type = type;
  args.pSender = this;
  args.wParam = wParam;
  args.lParam = lParam;
  args.chKey = key;
  args.ptMouse = mouse;
  HandleMessageTemplate(args);
}

void Control::SendEvent(EventArgs& args) {
  args.pSender = this;
  HandleMessageTemplate(args);
}

void Control::AttachEvent(EventType type, const EventCallback& callback) {
  on_event_[type].push_back(callback);
}

void Control::AttachBubbledEvent(EventType type, const EventCallback& callback) {
  on_bubbled_event_[type].push_back(callback);
}

void Control::DetachEvent(EventType type) {
  on_event_.erase(type);
  on_bubbled_event_.erase(type);
}

}  // namespace ui
