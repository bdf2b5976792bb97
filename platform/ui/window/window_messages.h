// Window messages, keys and show commands, with the values of the Windows API the program's
// window hooks are written against. The toolkit translates Qt's events into these.
#pragma once

#include "platform/ui/core/types.h"

namespace ui {

// Messages passed to Window::HandleMessage.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;

// Mouse messages carry the client position in lParam as two 16-bit halves.
inline LPARAM MAKELPARAM(int x, int y) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16)));
}
inline int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(lp & 0xFFFF); }
inline int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>((lp >> 16) & 0xFFFF); }

// WM_KEYDOWN/WM_KEYUP: lParam carries this flag while Ctrl is held (Windows keeps the state
// outside the message; the toolkit puts it in an unused bit so a handler needs no query).
inline constexpr LPARAM KF_CTRLHELD = LPARAM{1} << 28;
inline bool IsCtrlHeld(LPARAM key_lparam) { return (key_lparam & KF_CTRLHELD) != 0; }
// EventArgs::wKeyState of key events while Ctrl is held.
inline constexpr UINT MK_CONTROL = 0x0008;

// Virtual keys (wParam of key messages).
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F1 = 0x70;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;

// Window styles the program passes to Create. The toolkit's windows draw their own frame
// from the skin, so only the minimise/maximise boxes and the sizing frame matter.
inline constexpr UINT WS_POPUP = 0x80000000u;
inline constexpr UINT WS_CHILD = 0x40000000u;
inline constexpr UINT WS_CAPTION = 0x00C00000u;
inline constexpr UINT WS_SYSMENU = 0x00080000u;
inline constexpr UINT WS_THICKFRAME = 0x00040000u;
inline constexpr UINT WS_MINIMIZEBOX = 0x00020000u;
inline constexpr UINT WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr UINT UI_WNDSTYLE_DIALOG = 0x00CE0000u;
inline constexpr UINT UI_WNDSTYLE_FRAME = 0x00CF0000u;

// Class styles (GetClassStyle).
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

}  // namespace ui
