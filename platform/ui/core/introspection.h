// How the toolkit's windows and controls describe themselves to tools outside the program's
// code (accessibility, inspectors, test drivers) through Qt's own object model:
// - each window's top-level widget carries the window class name as its object name and its
//   handle in the property kWindowHandleProperty;
// - a control that owns no widget (painted by its nearest ancestor's widget) is a plain QObject
//   under its parent's widget or stand-in, carrying what a control's widget carries below and
//   answering the same accessibility queries, its rectangle on the screen included; these
//   stand-ins are made once Qt's accessibility is on (QAccessible::setActive(true)), for every
//   open window then and for each control joining one after;
// - each control's widget carries the control's skin name as its object name and its skin tag
//   ("Button", "RichEdit"...) in the property kControlTypeProperty, and the full path of the
//   picture it shows (its background image, else its normal state image; empty for none) in
//   kControlImageProperty, its opacity (0 to 255; absent while it was never set: 255) in
//   kControlAlphaProperty and its data id in kControlDataIdProperty;
// - a window asking for the user's attention (FlashTaskbar) carries true in
//   kWindowAttentionProperty until it is activated;
// - each control's widget answers Qt's accessibility queries: its text as the name, a role
//   after its kind, and the states disabled, invisible, focused, checkable and checked.
#pragma once

namespace ui::introspection {

// A rich edit's text is a Qt text document, which its native edit (when it has one) shows and
// its control's widget names in the property kRichEditDocumentProperty (a QObject*), also while
// the text is painted without a native edit.
// A rich edit's embedded objects (faces, images, files): each a U+FFFC of that
// Qt text document whose character format has the object type kRichObjectType (a number above
// QTextFormat::UserObject) and the object's kind, descriptor and id in these format properties
// (numbers above QTextFormat::UserProperty).
inline constexpr int kRichObjectType = 0x1000 + 7;
inline constexpr int kRichObjectKindProperty = 0x100000 + 101;
inline constexpr int kRichObjectDescriptorProperty = 0x100000 + 102;
inline constexpr int kRichObjectIdProperty = 0x100000 + 103;

inline constexpr char kWindowHandleProperty[] = "ui_handle";
inline constexpr char kControlTypeProperty[] = "ui_type";
inline constexpr char kControlImageProperty[] = "ui_image";
inline constexpr char kControlAlphaProperty[] = "ui_alpha";
inline constexpr char kControlDataIdProperty[] = "ui_data_id";
inline constexpr char kWindowAttentionProperty[] = "ui_attention";
inline constexpr char kRichEditDocumentProperty[] = "ui_rich_document";
// A control's widget whose parent control owns no widget lives among the widgets of the nearest
// ancestor that owns one; it names what stands for its parent control in this property (a
// QObject*), so the controls holding it are found by going up from there.
inline constexpr char kControlParentProperty[] = "ui_parent";

}  // namespace ui::introspection
