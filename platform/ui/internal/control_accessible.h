// Private: the accessibility of the toolkit's controls. Their widgets paint themselves, so
// Qt alone sees blank widgets; this tells assistive tools (and anything else that asks Qt's
// accessibility layer) each control's text, kind and state, read live from the control.
#pragma once

namespace ui::internal {

// Registers the accessibility factory for control widgets; once per process is enough, later
// calls do nothing.
void InstallControlAccessibility();

// Whether tools look at the controls: Qt's accessibility is on (an assistive tool, an inspector
// or a test driver turned it on). Until then the controls without a widget have no stand-ins (a
// row of a long list is made without a dozen objects nobody reads); when it turns on, every
// window's controls get theirs, and from then on each control as it joins one.
bool ToolsLook();
// Starts listening for accessibility turning on; once per process is enough.
void WatchForTools();

}  // namespace ui::internal
