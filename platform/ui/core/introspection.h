// How the toolkit's windows and controls describe themselves to tools outside the program's
// code (accessibility, inspectors, test drivers) through Qt's own object model:
// - each window's top-level widget carries the window class name as its object name and its
//   handle in the property kWindowHandleProperty;
// - each control's widget carries the control's skin name as its object name and its skin tag
//   ("Button", "RichEdit"...) in the property kControlTypeProperty;
// - each control's widget answers Qt's accessibility queries: its text as the name, a role
//   after its kind, and the states disabled, invisible, focused, checkable and checked.
#pragma once

namespace ui::introspection {

inline constexpr char kWindowHandleProperty[] = "ui_handle";
inline constexpr char kControlTypeProperty[] = "ui_type";

}  // namespace ui::introspection
