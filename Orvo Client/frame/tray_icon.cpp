/*
 * Adds, changes and removes one tray icon through shell_notify_icon, which hands each call to an
 * installed hook instead of Shell_NotifyIconW. The icon's record is filled in the constructor and
 * add, and m_added guards modify and remove. unique_messge_id registers a new window message per
 * call, and get_view_submenu picks a menu's third popup.
 */
#include "tray_icon.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

#include "res/resource.h"
#include "win/window_traits.h"

namespace Orvo {
namespace {
shell_notify_hook& notify_hook() {
  static shell_notify_hook hook;
  return hook;
}
}  // namespace

shell_notify_hook set_shell_notify_hook(shell_notify_hook hook) {
  return std::exchange(notify_hook(), std::move(hook));
}

BOOL shell_notify_icon(DWORD message, NOTIFYICONDATAW* data) {
  if (notify_hook()) return notify_hook()(message, *data);
  return ::Shell_NotifyIconW(message, data);
}

}  // namespace Orvo

// Checks the V2 record size for 64-bit and 32-bit builds.
static_assert(tray_record_size == (sizeof(void*) == 8 ? 952 : 936), "the shell's record without GUID and balloon icon");

CTrayIcon::CTrayIcon(UINT callback) noexcept : m_data{} {
  m_data.cbSize = tray_record_size;
  // A fixed id, so add, modify and remove all address the same icon of the window.
  m_data.uID = 1;
  m_data.uCallbackMessage = callback;
}

void CTrayIcon::add(HWND window, HICON icon, const wchar_t* tip) {
  if (m_added || !::IsWindow(window)) return;
  m_data.hWnd = window;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_data.hIcon = icon ? icon : ::LoadIconW(WTL::resource_instance(), MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The tip array's size, so lstrcpynW keeps one character fewer plus the terminator.
  const int capacity = static_cast<int>(std::size(m_data.szTip));
  if (tip) {
    ::lstrcpynW(m_data.szTip, tip, capacity);
  } else {
    // Cleared first so the tip stays empty if the window's title cannot be copied.
    m_data.szTip[0] = L'\0';
    ::GetWindowTextW(window, m_data.szTip, capacity);
  }
  m_added = Orvo::shell_notify_icon(NIM_ADD, &m_data) != FALSE;
}

void CTrayIcon::remove() {
  if (!m_added) return;
  // m_added stays true when the shell refuses, so remove can be tried again.
  m_added = Orvo::shell_notify_icon(NIM_DELETE, &m_data) == FALSE;
}

void CTrayIcon::modify(HICON icon) {
  if (!m_added) return;
  // Only the icon changes; the message and tip stay as add set them.
  m_data.uFlags = NIF_ICON;
  m_data.hIcon = icon;
  Orvo::shell_notify_icon(NIM_MODIFY, &m_data);
}

UINT unique_messge_id() {
  static std::atomic<unsigned long> counter{0};
  // Atomic, so calls on different threads take different counts into the name.
  const unsigned long count = ++counter;
  const std::wstring name =
      L"2BF35323-E88C-4CA2-8793-413A56B46746" + std::to_wstring(::GetCurrentProcessId()) + std::to_wstring(count);
  const UINT message = ::RegisterWindowMessageW(name.c_str());
  if (!message) throw std::runtime_error("unique_messge_id() failure");
  return message;
}

HMENU get_view_submenu(HMENU menu) noexcept { return menu ? ::GetSubMenu(menu, 2) : nullptr; }
