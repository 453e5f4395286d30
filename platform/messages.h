/*
 * Supplies the numeric vocabulary that windows, dialogs and message boxes share, plus helpers that
 * pack two 16-bit halves into one message parameter. Some groups are bit flags to be combined and
 * others are plain values to be compared, and the two need different tests. The constants sit
 * outside any namespace, so they would clash with the platform's own macros of the same names.
 */
#pragma once
// The engine's own message, key, style and result codes. The values are the classic
// desktop ones because saved data and the scripts' key tests already use them.
#include <cstdint>

// Window messages.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
// Sent while the window still exists; HeadlessWindows erases the record after the procedure
// returns.
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_PAINT = 0x000F;
// A request, not a fact: DefWindowProc answers it by destroying the window, so a procedure that
// handles it without doing so keeps the window open.
constexpr std::uint32_t WM_CLOSE = 0x0010;
// Carries the exit code in wParam and is addressed to no window.
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
// The low word of wParam holds the control id, which is how a message box learns its button.
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;

// WM_ACTIVATE low word.
constexpr std::uint32_t WA_INACTIVE = 0;
constexpr std::uint32_t WA_ACTIVE = 1;
constexpr std::uint32_t WA_CLICKACTIVE = 2;

// Unsigned, so divide a negative wheel distance by a signed copy: -120 / WHEEL_DELTA is worked out
// as 4294967176 / 120 = 35791393, not -1.
constexpr std::uint32_t WHEEL_DELTA = 120;

// Virtual-key codes.
constexpr std::uint32_t VK_LBUTTON = 0x01;
// Codes fit in one byte because they index the 256-entry keyboard state.
constexpr std::uint32_t VK_RBUTTON = 0x02;
constexpr std::uint32_t VK_MBUTTON = 0x04;
constexpr std::uint32_t VK_BACK = 0x08;
constexpr std::uint32_t VK_TAB = 0x09;
constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_SHIFT = 0x10;
constexpr std::uint32_t VK_CONTROL = 0x11;
constexpr std::uint32_t VK_MENU = 0x12;
constexpr std::uint32_t VK_PAUSE = 0x13;
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_SPACE = 0x20;
constexpr std::uint32_t VK_PRIOR = 0x21;
constexpr std::uint32_t VK_NEXT = 0x22;
constexpr std::uint32_t VK_END = 0x23;
constexpr std::uint32_t VK_HOME = 0x24;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_UP = 0x26;
constexpr std::uint32_t VK_RIGHT = 0x27;
constexpr std::uint32_t VK_DOWN = 0x28;
constexpr std::uint32_t VK_INSERT = 0x2D;
constexpr std::uint32_t VK_DELETE = 0x2E;
// Function keys are consecutive, so F8 is 0x70 + 7 = 0x77.
constexpr std::uint32_t VK_F1 = 0x70;
constexpr std::uint32_t VK_F8 = 0x77;
constexpr std::uint32_t VK_F12 = 0x7B;
// The sided codes are separate entries from VK_SHIFT, VK_CONTROL and VK_MENU; in HeadlessWindows,
// setting one does not set the other.
constexpr std::uint32_t VK_LSHIFT = 0xA0;
constexpr std::uint32_t VK_RSHIFT = 0xA1;
constexpr std::uint32_t VK_LCONTROL = 0xA2;
constexpr std::uint32_t VK_RCONTROL = 0xA3;
constexpr std::uint32_t VK_LMENU = 0xA4;
constexpr std::uint32_t VK_RMENU = 0xA5;

// Window styles.
constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
// Two bits, so a plain & test is true when either is set; testing for the full caption needs a
// comparison with the whole mask.
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;

// Class styles.
constexpr std::uint32_t CS_VREDRAW = 0x0001;
constexpr std::uint32_t CS_HREDRAW = 0x0002;
constexpr std::uint32_t CS_DBLCLKS = 0x0008;
constexpr std::uint32_t CS_CLASSDC = 0x0040;

// Window placement.
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
// The SWP flags say what to leave alone, so passing 0 both moves and resizes.
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_NOZORDER = 0x0004;
// The SW commands are values, not bits: compare them with ==.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;

// Message boxes.
constexpr std::uint32_t MB_OK = 0x00000000;
// Button sets are values in the low four bits, so mask with 0xF first; MB_YESNOCANCEL, 3, contains
// the bit of MB_OKCANCEL.
constexpr std::uint32_t MB_OKCANCEL = 0x00000001;
constexpr std::uint32_t MB_YESNOCANCEL = 0x00000003;
constexpr std::uint32_t MB_YESNO = 0x00000004;
constexpr std::uint32_t MB_ICONERROR = 0x00000010;
constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
// Icons are values too: 0x30 holds the bits of both MB_ICONERROR and MB_ICONQUESTION.
constexpr std::uint32_t MB_ICONWARNING = 0x00000030;
constexpr std::uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Display mode changes.
constexpr std::uint32_t CDS_FULLSCREEN = 0x00000004;
constexpr std::uint32_t CDS_TEST = 0x00000002;
constexpr std::uint32_t CDS_RESET = 0x40000000;
// Zero is success and the failures are negative, so the result must not be tested as a boolean.
constexpr long DISP_CHANGE_SUCCESSFUL = 0;
constexpr long DISP_CHANGE_FAILED = -1;
constexpr long DISP_CHANGE_BADMODE = -2;

// The halves come back unsigned: a coordinate of -5 reads as 65531 until it is cast to a signed
// 16-bit type.
constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// The high half is widened to unsigned before the shift, since 0x8000 shifted by 16 would not fit
// a signed int. Example: lo 0x10 and hi 0x20 give 0x00200010.
constexpr std::intptr_t MakeLParam(std::uint16_t lo, std::uint16_t hi) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
}
