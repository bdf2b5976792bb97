// Private: what one widget's paint can leave out because something painted later hides it.
#pragma once

#include <QRect>

#include "platform/ui/core/types.h"

namespace ui {
class Box;
class Control;
}  // namespace ui

namespace ui::internal {

// Whether `rect`, with round corners of `round` (their full widths), covers all of `dirty`:
// away from the corners, in the band between them either way.
bool Covers(const QRect& rect, const UiSize& round, const QRect& dirty);

// Whether the control's own look begins with an opaque fill of its whole shape (its background
// colour, at full opacity).
bool PaintsOpaque(const Control& control);

// The last control, in the order a widget paints them (`control`, the widget's own control or
// null, then the widgetless descendants of `owner`, each before what it holds), whose own
// opaque background colour covers all of `dirty` (window-client coordinates) and shows there
// whole: every control painted before it paints nothing that shows in `dirty` (a window's and a
// panel's backgrounds under one repainted row). Null when none does.
const Control* TopCover(const Control* control, const Box* owner, const QRect& dirty);

}  // namespace ui::internal
