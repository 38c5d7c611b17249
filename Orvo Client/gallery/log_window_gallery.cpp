// The event log's gallery: the log window in a frame, one record of every
// level, highlighting on and every level shown, for the test run to
// photograph.
//
//   client_log_window_gallery.exe READY_FILE SECONDS
#include <windows.h>
#include <commctrl.h>

#include "log_window.h"
#include "orvo_module.h"
#include "win/gallery/gallery_main.h"

using namespace Orvo;

namespace {

// A frame window whose client area is filled by one CLogWindow. Its own map handles only creation
// and sizing, and passes every other message to the self_closing base.
class CLogGallery : public WTL::CWindowImpl<CLogGallery, WTL::CWindow, WTL::CFrameWinTraits>,
                    public orvo::gallery::self_closing<CLogGallery> {
 public:
  static WTL::window_class class_traits() { return {L"Orvo.LogGallery", 0, COLOR_BTNFACE + 1}; }

  BEGIN_MSG_MAP(CLogGallery)
  MESSAGE_HANDLER(WM_CREATE, OnCreate)
  MESSAGE_HANDLER(WM_SIZE, OnSize)
  CHAIN_MSG_MAP(orvo::gallery::self_closing<CLogGallery>)
  END_MSG_MAP()

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // Added before Create, so the log window already holds a record when it is built.
    m_log.add(L"Orvo Client program started", 1, S_OK);
    m_log.Create(m_hWnd);
    switch_on(IDC_LOG_EVENT_LOGGING);
    ::CheckRadioButton(m_log, IDC_LOG_LEVEL1, IDC_LOG_LEVEL4, IDC_LOG_LEVEL1);
    // Sent after the radio check, as switch_on does, so the window applies level 1 and not just
    // the button state.
    m_log.SendMessage(WM_COMMAND, IDC_LOG_LEVEL1);
    m_log.add(L"OnChange", 0, S_OK);
    m_log.add(L"Partial application of the state: 2 settings were not taken", 2, 1);
    m_log.add(L"Unable to connect to the Orvo Server", 3, static_cast<HRESULT>(0x80040154));
    // Level 7 lies outside the 0 to 3 of the records above.
    m_log.add(L"A record of a level of its own", 7, 0x102);
    start(_Module.GetMessageLoop());
    return 0;
  }
  LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // WM_SIZE carries the new client width and height in lParam's low and high words, so the log
    // covers the whole client area.
    m_log.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
    return 0;
  }

 private:
  void switch_on(int id) {
    ::CheckDlgButton(m_log, id, BST_CHECKED);
    m_log.SendMessage(WM_COMMAND, static_cast<WPARAM>(id));
  }
  CLogWindow m_log;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  CLogGallery window;
  return orvo::gallery::run(_Module, instance, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES, window,
                            RECT{20, 20, 820, 420}, L"Event Log");
}
