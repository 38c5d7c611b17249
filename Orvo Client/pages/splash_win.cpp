/*
 * Implements the start-up splash window. create makes the COM object and its hidden pop-up window.
 * OnCreate registers the window as a message filter and loads the splash page into a page host,
 * with this object exposed to the page through a CWrapperDispatch. The page's later DoSplash call
 * sizes and shows the window. Each close path goes through close, which hides the window and posts
 * WM_CLOSE. The window's reference in m_self keeps the object alive until OnFinalMessage releases
 * the page and the filter and then drops it.
 */
#include "splash_win.h"

#include "com/ptr.h"
#include "orvo_module.h"
#include "wrapper_dispatch.h"
#include "zel/errors.h"

CSplashWin* CSplashWin::create(HWND owner, const Orvo::system_info_context& context) {
  orvo::com::ptr<IOrvoClientInterface> splash;
  // On failure no object and no window exist, so null is the whole result.
  if (FAILED(object::make(splash, context))) return nullptr;
  auto* self = static_cast<CSplashWin*>(splash.get());
  // The window holds the object from its creation to its last message.
  self->m_self = orvo::com::ptr<IUnknown>(static_cast<IUnknown*>(splash.get()));
  // If Create fails, resetting m_self drops the window's reference, and the object can end once
  // splash leaves scope; that is why null is returned rather than self.
  if (!self->Create(owner, rcDefault, nullptr, 0, 0)) {
    self->m_self.reset();
    return nullptr;
  }
  // The returned pointer is not counted: it is valid only while the window still holds m_self.
  return self;
}

LRESULT CSplashWin::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_shown = false;
  try {
    m_loop = _Module.GetMessageLoop();
    // Each failure below is thrown so that the catch releases whatever was already set up;
    // returning -1 from WM_CREATE makes Create fail.
    if (!m_loop) zel::throw_com_error(E_UNEXPECTED);
    m_loop->AddMessageFilter(this);
    m_host = Orvo::make_page_host();
    if (!m_host) zel::throw_com_error(E_FAIL);
    Orvo::check_host_call(m_host->create(m_hWnd));
    // A failed navigation closes the window, possibly before it was ever shown.
    m_host->on_navigate_error([this] { close(); });
    Orvo::check_host_call(m_host->navigate(Orvo::resource_url(L"SPLASH.HTML")));
    Orvo::check_host_call(m_host->set_ui_flags(Orvo::page_flag_scroll_no, false));
    orvo::com::ptr<IDispatch> external;
    // The page reaches this object only through the wrapper, so its DoSplash, DoClose and
    // SystemInfo calls arrive here.
    Orvo::check_host_call(CWrapperDispatch::make(external, static_cast<IOrvoClientInterface*>(this)));
    Orvo::check_host_call(m_host->set_external(external.get()));
    return 0;
  } catch (...) {
    release_page();
    return -1;
  }
}

STDMETHODIMP CSplashWin::DoSplash() {
  // The page may call DoSplash more than once; only the first successful call sizes the window,
  // shows it and starts the close timer.
  if (m_shown) return S_OK;
  try {
    SIZE size = {};
    const HRESULT hr = m_host ? m_host->main_table_size(size) : E_UNEXPECTED;
    if (FAILED(hr)) zel::throw_com_error(hr);
    Orvo::fit_and_centre(m_hWnd, size);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    UpdateWindow();
    SetTimer(close_timer, close_after_ms);
    m_shown = true;
  } catch (...) {
    // A failure closes the window instead of leaving it hidden; the page still gets S_OK.
    close();
  }
  return S_OK;
}

STDMETHODIMP CSplashWin::DoClose() {
  close();
  return S_OK;
}

STDMETHODIMP CSplashWin::SystemInfo() { return Orvo::start_system_information(m_context); }

void CSplashWin::close() noexcept {
  // The timer, Escape and the page can all call close, possibly after the window is gone.
  if (!IsWindow()) return;
  ShowWindow(SW_HIDE);
  KillTimer(close_timer);
  // Posting lets the current message or page call return before the window is destroyed.
  PostMessage(WM_CLOSE);
}

BOOL CSplashWin::PreTranslateMessage(MSG* message) {
  // Messages for unrelated windows pass on untouched; only those for this window or its children
  // get the Escape check and are then offered to the page host.
  if (!Orvo::in_window_tree(m_hWnd, message->hwnd)) return FALSE;
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    close();
    return TRUE;
  }
  return m_host && m_host->forward(message);
}

LRESULT CSplashWin::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
  close();
  return 0;
}

LRESULT CSplashWin::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  // Before DoSplash the default handling applies; once shown, the minimum, maximum and track sizes
  // all equal the current window size, so resizing or maximizing keeps it as it is.
  if (!m_shown) {
    bHandled = FALSE;
    return 0;
  }
  RECT r = {};
  GetWindowRect(&r);
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const POINT size = {r.right - r.left, r.bottom - r.top};
  info->ptMaxSize = info->ptMinTrackSize = info->ptMaxTrackSize = size;
  info->ptMaxPosition = {r.left, r.top};
  return 0;
}

LRESULT CSplashWin::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  KillTimer(close_timer);
  // FALSE lets the base window class go on with its own WM_DESTROY handling.
  bHandled = FALSE;
  return 0;
}

void CSplashWin::release_page() noexcept {
  if (m_loop) m_loop->RemoveMessageFilter(this);
  m_loop = nullptr;
  if (m_host) m_host->destroy();
  m_host.reset();
}

// The page and the message filter are released before the reference is dropped; otherwise the
// message loop would keep a filter pointer to a destroyed object.
void CSplashWin::OnFinalMessage(HWND) {
  release_page();
  // Last: may end the object.
  orvo::com::ptr<IUnknown> self = std::move(m_self);
}
