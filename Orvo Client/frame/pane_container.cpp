/*
 * Lays out and draws a titled pane. WM_CREATE measures the default GUI font to size the title bar
 * and, when asked for, makes an owner-drawn close button. place_children keeps that button at the
 * bar's right end and the client below the bar on each resize or SetClient. WM_PAINT draws the
 * window text, which WM_SETTEXT cuts to max_title characters, and close-button clicks go to the
 * parent as close_command.
 */
#include "pane_container.h"

#include <algorithm>
#include <string>

namespace {

// A stock font, so it is never deleted.
HFONT title_font() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

constexpr int close_size = 14;  // the close button's square, in pixels
constexpr int close_margin = 2;

}  // namespace

CZELPaneContainer::~CZELPaneContainer() {
  if (IsWindow()) DestroyWindow();
}

HWND CZELPaneContainer::Create(HWND parent, const RECT& rect) {
  return WTL::CWindowImpl<CZELPaneContainer>::Create(parent, rect, L"",
                                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
}

LRESULT CZELPaneContainer::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, title_font());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // At least the button's 14 pixels plus both margins; e.g. a font 13 pixels high gives max(18,
  // 19) = 19.
  m_title_height = std::max<int>(close_size + 2 * close_margin, metrics.tmHeight + 6);
  if (m_has_close) {
    m_close = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, close_size, close_size,
                                m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(close_command)),
                                WTL::resource_instance(), nullptr);
  }
  return 0;
}

void CZELPaneContainer::SetClient(HWND client) {
  m_client = client;
  if (m_client && ::GetParent(m_client) != m_hWnd) ::SetParent(m_client, m_hWnd);
  place_children();
}

void CZELPaneContainer::place_children() {
  RECT area{};
  GetClientRect(&area);
  // e.g. a width of 200 and a bar of 19 give x = 200 - 2 - 14 = 184 and y = (19 - 14) / 2 = 2.
  if (m_close) {
    ::SetWindowPos(m_close, nullptr, area.right - close_margin - close_size, (m_title_height - close_size) / 2,
                   close_size, close_size, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_client) {
    // Clamped so a pane shorter than the bar gives the client a height of 0, never a negative one.
    const int top = std::min<int>(m_title_height, area.bottom);
    ::SetWindowPos(m_client, nullptr, 0, top, area.right, area.bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT CZELPaneContainer::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  place_children();
  return 0;
}

LRESULT CZELPaneContainer::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT bar{};
  GetClientRect(&bar);
  bar.bottom = std::min<LONG>(bar.bottom, m_title_height);
  ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT line = bar;
  // The bar's last pixel row is the shadow line; the max keeps an empty bar from yielding a
  // rectangle above it.
  line.top = std::max<LONG>(line.top, line.bottom - 1);
  ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
  // Room for max_title characters and the terminator, the most OnSetText lets the window text
  // hold.
  wchar_t title[max_title + 1] = L"";
  const int length = ::GetWindowTextW(m_hWnd, title, static_cast<int>(max_title + 1));
  RECT text = bar;
  text.left += 4;
  // Keeps the title from running under the close button and its margins.
  if (m_close) text.right -= close_size + 2 * close_margin;
  HGDIOBJ old = ::SelectObject(dc, title_font());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::DrawTextW(dc, title, length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

// The title keeps at most 80 characters; the bar is drawn again.
LRESULT CZELPaneContainer::OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  std::wstring kept = text ? text : L"";
  if (kept.size() > max_title) kept.resize(max_title);
  // The cut copy, not the caller's text, is stored; a null text stores an empty title.
  const LRESULT result = DefWindowProc(uMsg, wParam, reinterpret_cast<LPARAM>(kept.c_str()));
  RECT bar{};
  GetClientRect(&bar);
  bar.bottom = std::min<LONG>(bar.bottom, m_title_height);
  // Only the bar shows the title, so only it is drawn again.
  InvalidateRect(&bar);
  return result;
}

LRESULT CZELPaneContainer::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  // Focus given to the container goes on to its client.
  if (m_client) ::SetFocus(m_client);
  return 0;
}

LRESULT CZELPaneContainer::OnCloseClicked(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (HIWORD(wParam) != BN_CLICKED) {
    // Other button notifications go on through the rest of the message map.
    bHandled = FALSE;
    return 0;
  }
  ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(close_command, 0), reinterpret_cast<LPARAM>(m_hWnd));
  return 0;
}

LRESULT CZELPaneContainer::OnDrawClose(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  RECT box = item->rcItem;
  UINT state = DFCS_CAPTIONCLOSE | DFCS_FLAT;
  // DFCS_PUSHED draws the button pressed while it is held down.
  if (item->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  ::DrawFrameControl(item->hDC, &box, DFC_CAPTION, state);
  return TRUE;
}
