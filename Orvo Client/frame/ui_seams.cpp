/*
 * Routes message boxes, beeps and clipboard steps through optional hooks kept in function-local
 * statics. Each set_ function swaps a hook in with std::exchange and returns the old one, and each
 * call uses the hook when one is set and the Win32 call otherwise.
 */
#include "ui_seams.h"

#include <utility>

#include "win/window_traits.h"

namespace Orvo {
namespace {

message_box_hook& box_hook() {
  static message_box_hook hook;
  return hook;
}

beep_hook& beeper() {
  static beep_hook hook;
  return hook;
}

clipboard_hook& clipboard_failer() {
  static clipboard_hook hook;
  return hook;
}

}  // namespace

message_box_hook set_message_box_hook(message_box_hook hook) { return std::exchange(box_hook(), std::move(hook)); }

beep_hook set_beep_hook(beep_hook hook) { return std::exchange(beeper(), std::move(hook)); }

clipboard_hook set_clipboard_hook(clipboard_hook hook) { return std::exchange(clipboard_failer(), std::move(hook)); }

int message_box(const MSGBOXPARAMSW& params) {
  if (const auto& hook = box_hook()) return hook(params);
  return ::MessageBoxIndirectW(&params);
}

int message_box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  MSGBOXPARAMSW params = {};
  params.cbSize = sizeof params;
  params.hwndOwner = owner;
  params.hInstance = WTL::resource_instance();
  params.lpszText = text;
  params.lpszCaption = caption;
  params.dwStyle = style;
  // The icon is looked up in the same resource instance set above.
  if (style & MB_USERICON) params.lpszIcon = MAKEINTRESOURCEW(128);
  return message_box(params);
}

void beep(UINT type) {
  if (const auto& hook = beeper()) {
    hook(type);
    return;
  }
  ::MessageBeep(type);
}

bool clipboard(clipboard_step step, HWND owner, UINT format, HGLOBAL memory) {
  if (const auto& hook = clipboard_failer()) {
    // A zero answer lets the real step run; a nonzero one is the error the step fails with, and
    // the clipboard is not touched.
    if (const DWORD error = hook(step, memory)) {
      ::SetLastError(error);
      return false;
    }
  }
  switch (step) {
    case clipboard_step::open:
      return ::OpenClipboard(owner) != FALSE;
    case clipboard_step::empty:
      return ::EmptyClipboard() != FALSE;
    case clipboard_step::set:
      return ::SetClipboardData(format, memory) != nullptr;
    case clipboard_step::close:
      return ::CloseClipboard() != FALSE;
  }
  // Reached only by a step value outside the four named ones.
  return false;
}

}  // namespace Orvo
