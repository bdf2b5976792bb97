// Private: the accessibility of the toolkit's controls. Their widgets paint themselves, so
// Qt alone sees blank widgets; this tells assistive tools (and anything else that asks Qt's
// accessibility layer) each control's text, kind and state, read live from the control.
#pragma once

namespace ui::internal {

// Registers the accessibility factory for control widgets; once per process is enough, later
// calls do nothing.
void InstallControlAccessibility();

}  // namespace ui::internal
