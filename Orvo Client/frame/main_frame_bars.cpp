// The main frame's toolbar (band 0xEB01 of its rebar, beside the command
// bar) with the command bar's images, the toggles of the toolbar and the
// status bar, and the Help menu's documents, mail and web page.
#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "command_bars.h"
#include "help_commands.h"
#include "main_frame.h"
#include "res/main_toolbar_resources.h"
#include "zel/errors.h"

// Loads the normal and hot image lists, makes the command bars from them, then gives five menu
// commands 16×16 icons; if no toolbar could be made, it throws the thread's last Win32 error.
void CMainFrame::create_toolbar() {
  m_toolbar_images = Orvo::toolbar_images(IDR_MAINFRAME);
  m_toolbar_hot_images = Orvo::toolbar_images(IDB_TOOLBAR_HOT);
  m_toolbar = Orvo::create_command_bars(*this, m_CmdBar, IDR_MAINFRAME, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, false,
                                        {m_toolbar_images, m_toolbar_hot_images, nullptr});
  if (!m_toolbar) zel::throw_win32_error(::GetLastError());
  // Each pair is an icon resource and the command it marks; the exit icon serves both the tray's
  // Exit and the application's Exit.
  const std::pair<UINT, UINT> icons[] = {{IDI_COMMAND_EXIT, ID_TRAY_EXIT},
                                         {IDI_COMMAND_EXIT, ID_APP_EXIT},
                                         {IDI_COMMAND_RESTORE, ID_TRAY_RESTORE},
                                         {IDI_COMMAND_REPAIR, ID_REPAIR},
                                         {IDI_COMMAND_OPTIONS, ID_VIEW_USER_OPTIONS}};
  for (const auto& [icon_id, command] : icons) {
    HICON icon = static_cast<HICON>(
        ::LoadImageW(WTL::resource_instance(), MAKEINTRESOURCEW(icon_id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // An icon that fails to load is skipped, and its command stays without one.
    if (!icon) continue;
    m_CmdBar.AddIcon(icon, command);
    ::DestroyIcon(icon);
  }
}

// The toolbar is a band of the rebar; if there is no rebar or RB_IDTOINDEX finds no band (-1),
// nothing changes.
void CMainFrame::show_toolbar(bool show) {
  if (!m_hWndToolBar) return;
  const LRESULT band = ::SendMessageW(m_hWndToolBar, RB_IDTOINDEX, zel::frame_toolbar, 0);
  if (band >= 0) ::SendMessageW(m_hWndToolBar, RB_SHOWBAND, static_cast<WPARAM>(band), show);
}

LRESULT CMainFrame::OnViewToolbar(WORD, WORD, HWND, BOOL&) {
  // The flag lives in the session data, so the choice is kept with the session; UpdateLayout then
  // resizes the views for the band's height.
  m_session.m_show_toolbar = !m_session.m_show_toolbar;
  show_toolbar(m_session.m_show_toolbar);
  UpdateLayout();
  return 0;
}

LRESULT CMainFrame::OnViewStatusBar(WORD, WORD, HWND, BOOL&) {
  m_session.m_show_statusbar = !m_session.m_show_statusbar;
  // Shown without activation so the focus stays where it was.
  if (m_hWndStatusBar) ::ShowWindow(m_hWndStatusBar, m_session.m_show_statusbar ? SW_SHOWNOACTIVATE : SW_HIDE);
  UpdateLayout();
  return 0;
}

LRESULT CMainFrame::OnHelpDocument(WORD, WORD id, HWND, BOOL&) {
  guarded(*this, [&] {
    // ID_HELP_TOPICS opens the user guide; ID_HELP_PROGREF, the only other command mapped here,
    // opens the programming reference.
    Orvo::open_registered_document(id == ID_HELP_TOPICS ? Orvo::user_guide_value : Orvo::programming_reference_value);
  });
  return 0;
}

LRESULT CMainFrame::OnHelpMail(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { Orvo::send_support_mail(*this, m_hWnd); });
  return 0;
}

LRESULT CMainFrame::OnHelpWeb(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { Orvo::open_home_page(m_hWnd); });
  return 0;
}
