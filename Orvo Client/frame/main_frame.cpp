#include "main_frame.h"
#include "wait_cursor.h"

#include <commctrl.h>
#include <msi.h>

#include <algorithm>
#include <utility>

#include "about_dialog.h"
#include "close_dialog.h"
#include "comet/variant.h"
#include "zel/errors.h"
#include "orvo_module.h"
#include "protocol_state.h"
#include "state_walk.h"
#include "ui_seams.h"

namespace {

const wchar_t* const indicator_tip = L"Flashes when data is received from the Orvo";

std::wstring load_text(UINT id) { return zel::frame::load_string(id); }

HICON load_icon(UINT id, int size) {
  return static_cast<HICON>(
      ::LoadImageW(WTL::resource_instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The amplifier a channel belongs to: its parent, or the parent of its
// parent (the amplifier's Channels collection holds the channels); null
// when neither is an amplifier.
comet::com_ptr<IAmplifier> amplifier_of(ICollection* channel) {
  comet::com_ptr<IAmplifier> owner;
  comet::com_ptr<IDispatch> parent = get_parent(channel);
  for (int level = 0; level < 2 && parent; ++level) {
    if (SUCCEEDED(parent->QueryInterface(IID_IAmplifier, owner.put_void()))) return owner;
    comet::com_ptr<IIdentifier> holder;
    if (FAILED(parent->QueryInterface(IID_IIdentifier, holder.put_void()))) break;
    parent = get_parent(holder.get());
  }
  return nullptr;
}

// Redrawing of the views stops for the scope's length, also when it is
// left by an exception.
class redraw_suspended {
 public:
  explicit redraw_suspended(frame_views& views) : m_views(views) { m_views.suspend_redraw(); }
  ~redraw_suspended() { m_views.resume_redraw(); }
  redraw_suspended(const redraw_suspended&) = delete;
  redraw_suspended& operator=(const redraw_suspended&) = delete;

 private:
  frame_views& m_views;
};

}  // namespace

CMainFrame::CMainFrame() : m_views(&m_no_views), m_tray(unique_messge_id()) {
  m_updater_folder = L"Updater";
  m_status = load_text(IDS_NOT_CONNECTED);
  listen();
}

// The session's news, shown in the frame's windows.
void CMainFrame::listen() {
  m_client.status.connect([this](UINT id) { set_status(id); });
  m_client.activity.connect([this] { show_activity(); });
  m_client.initialized.connect([this](bool success) {
    if (success) show_properties();
  });
  m_client.state_changed.connect([this] { rebuild(); });
  m_client.impedance_started.connect([this](long id) { open_impedance(id); });
  m_client.impedance.connect([this](const std::vector<unsigned char>& values) { m_views->impedance_values(values); });
  m_client.impedance_closed.connect([this] { close_impedance(); });
  m_client.disconnected.connect([this] {
    m_views->empty_tree();
    m_views->empty_views();
  });
}

CMainFrame::~CMainFrame() {
  if (IsWindow()) DestroyWindow();
}

// Creation: every step runs on its own, so a failed one is logged and the
// later ones still run; the deferred start is always posted.
LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The focus hook of this thread, once however many frames it makes.
  m_focus_handler.InstallHook(m_hWnd);
  // Events that wait are handled at this message's turn, once the handler
  // whose call to the server they came in has returned.
  m_client.set_drain_request([this] { PostMessage(WM_SERVER_EVENTS); });
  guarded(*this, [&] {
    WTL::CMessageLoop* loop = _Module.GetMessageLoop();
    if (loop) {
      loop->AddMessageFilter(this);
      loop->AddIdleHandler(this);
    }
    _Module.m_main_frame = this;
  });
  m_taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
  m_instance_message = _Module.GetInstanceMessage();
  Log(L"Orvo Client program started", log_information, 0);
  guarded(*this, [&] { load_data_files(); });
  guarded(*this, [&] { create_bars(); });
  guarded(*this, [&] { create_panes(); });
  guarded(*this, [&] {
    m_views->show_secondary(m_session.m_show_detailview);
    m_views->show_overview(m_session.m_show_overview);
    if (m_hWndStatusBar) ::ShowWindow(m_hWndStatusBar, m_session.m_show_statusbar ? SW_SHOWNOACTIVATE : SW_HIDE);
    show_toolbar(m_session.m_show_toolbar);
  });
  ::RegisterHotKey(m_hWnd, hot_key_id, MOD_CONTROL | MOD_ALT, 'D');  // a key taken elsewhere is ignored
  {
    redraw_suspended lock(*m_views);
    guarded(*this, [&] {
      m_views->focus_primary();
      m_views->empty_tree();
    });
    guarded(*this, [&] { ConnectServer(false); });
    PostMessage(WM_DEFERRED_START);
  }
  bHandled = TRUE;
  return 0;
}

void CMainFrame::create_bars() {
  m_icon_idle = load_icon(IDI_IDLE, 16);
  m_icon_data = load_icon(IDI_DATA_RECEIVED, 16);
  m_icon_tray = load_icon(IDR_MAINFRAME, 16);
  m_icon_blink = load_icon(IDI_TRAY_BLINK, 16);
  create_toolbar();
  // The status bar shows the indicator pane's tip.
  m_hWndStatusBar = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_SIZEGRIP | SBARS_TOOLTIPS, 0, 0, 0,
      0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(zel::frame_status_bar)), WTL::resource_instance(),
      nullptr);
  if (!m_hWndStatusBar) zel::throw_win32_error(::GetLastError());
  UIAddStatusBar(m_hWndStatusBar);
  layout_status_bar({});
  UpdateLayout();
}

// The event log window asks for attention only for errors logged from now
// on: records logged before it existed are listed but ask for nothing.
void CMainFrame::create_log_window(HWND parent) {
  if (!m_log_window.Create(parent)) zel::throw_win32_error(::GetLastError());
  m_log_window.m_attention = false;
  m_log_window.m_attention_level = log_error;
}

// Panes 0 to 3 and one per server property; pane 0 takes the rest.
void CMainFrame::layout_status_bar(const std::vector<std::wstring>& property_texts) {
  if (!m_hWndStatusBar) return;
  HDC dc = ::GetDC(m_hWndStatusBar);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWndStatusBar, WM_GETFONT, 0, 0)));
  m_pane_widths = Orvo::status_pane_widths(
      [dc](const std::wstring& text) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
      },
      property_texts);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWndStatusBar, dc);
  place_status_panes();
  ::SendMessageW(m_hWndStatusBar, SB_SETICON, 1, reinterpret_cast<LPARAM>(m_activity ? m_icon_data : m_icon_idle));
  ::SendMessageW(m_hWndStatusBar, SB_SETTIPTEXTW, 1, reinterpret_cast<LPARAM>(indicator_tip));
  for (std::size_t i = 0; i < property_texts.size(); ++i)
    ::SendMessageW(m_hWndStatusBar, SB_SETTEXTW, 4 + i, reinterpret_cast<LPARAM>(property_texts[i].c_str()));
  update_panes();
}

void CMainFrame::place_status_panes() {
  if (!m_hWndStatusBar || m_pane_widths.empty()) return;
  RECT area{};
  ::GetClientRect(m_hWndStatusBar, &area);
  const std::vector<int> edges = Orvo::status_pane_edges(area.right - area.left, m_pane_widths);
  ::SendMessageW(m_hWndStatusBar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// The deferred start shows the window and lays its panes out, as the
// loaded session left them or by default; then it reopens the last
// protocol.
LRESULT CMainFrame::OnDeferredStart(UINT, WPARAM, LPARAM, BOOL&) {
  guarded(*this, [&] { apply_layout(); });
  guarded(*this, [&] { open_last_protocol(); });
  return 0;
}

// Destruction, in order; the loop ends with 0.
LRESULT CMainFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  KillTimer(activity_timer);
  m_activity = false;
  StopBlink();
  DisconnectServer();
  m_client.set_drain_request(nullptr);
  ::UnregisterHotKey(m_hWnd, hot_key_id);
  if (WTL::CMessageLoop* loop = _Module.GetMessageLoop()) {
    loop->RemoveMessageFilter(this);
    loop->RemoveIdleHandler(this);
  }
  if (_Module.GetLockCount() == 1) {
    _Module.m_dwTimeOut = 0;
    _Module.m_dwPause = 0;
  }
  _Module.Unlock();
  _Module.CloseInstanceMutex();
  if (_Module.m_main_frame == this) _Module.m_main_frame = nullptr;
  m_focus_handler.RemoveHook();
  m_relocation.disconnect();
  m_data_files.reset();
  ::PostQuitMessage(0);
  bHandled = FALSE;
  return 0;
}

LRESULT CMainFrame::OnNcDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  DeleteTrayIcon();
  for (HICON* icon : {&m_icon_idle, &m_icon_data, &m_icon_tray, &m_icon_blink}) {
    if (*icon) ::DestroyIcon(*icon);
    *icon = nullptr;
  }
  m_toolbar_images.Destroy();
  m_toolbar_hot_images.Destroy();
  bHandled = FALSE;
  return 0;
}

LRESULT CMainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  int answer = close_dlg::exit_now;
  if (m_session.m_show_shutdown_msg) {
    close_dlg dialog;
    dialog.m_show_next_time = true;
    HWND owner = ::GetActiveWindow();
    answer = static_cast<int>(dialog.DoModal(owner ? owner : m_hWnd));
    if (answer != close_dlg::cancel) m_session.m_show_shutdown_msg = dialog.m_show_next_time;
  }
  bHandled = TRUE;
  if (answer == close_dlg::minimize) {
    // A changed check box is written at once: a tray Exit writes nothing.
    if (!m_session.m_show_shutdown_msg) guarded(*this, [&] { save_session(); });
    ShowWindow(SW_MINIMIZE);
  } else if (answer == close_dlg::exit_now) {
    bool go_on = false;
    guarded(*this, [&] { go_on = m_exit_now ? m_exit_now(*this) : ExitNow(); });
    if (go_on) bHandled = FALSE;  // the default handling destroys the window
  }
  return 0;
}

LRESULT CMainFrame::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam == SIZE_MINIMIZED) {
    wchar_t title[1024] = L"";
    ::GetWindowTextW(m_hWnd, title, 1024);
    AddTrayIcon(m_hWnd, m_icon_tray, title);
    m_tray_icon_id = IDR_MAINFRAME;
    if (m_tray.added()) ShowWindow(SW_HIDE);
  } else if (wParam == SIZE_RESTORED && m_tray.added()) {
    StopBlink();
    DeleteTrayIcon();
  }
  if (wParam != SIZE_MINIMIZED) {
    UpdateLayout();
    place_status_panes();
  }
  bHandled = TRUE;
  return 0;
}

LRESULT CMainFrame::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  guarded(*this, [&] { m_views->focus_view(); });
  return 0;
}

void CMainFrame::StartBlink() {
  m_blinking = true;
  SetTimer(blink_timer, 333);
}

void CMainFrame::StopBlink() {
  if (m_hWnd) KillTimer(blink_timer);
  if (!m_blinking) return;
  m_blinking = false;
  m_tray_icon_id = IDR_MAINFRAME;
  ModifyTrayIcon(m_icon_tray);
}

void CMainFrame::RestoreFromTray() {
  StopBlink();
  DeleteTrayIcon();
  ShowWindow(SW_SHOW);
  DefWindowProc(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam == activity_timer) {
    KillTimer(activity_timer);
    m_activity = false;
    if (m_hWndStatusBar) ::SendMessageW(m_hWndStatusBar, SB_SETICON, 1, reinterpret_cast<LPARAM>(m_icon_idle));
  } else if (wParam == blink_timer) {
    m_tray_icon_id = m_tray_icon_id == IDR_MAINFRAME ? IDI_TRAY_BLINK : IDR_MAINFRAME;
    ModifyTrayIcon(m_tray_icon_id == IDR_MAINFRAME ? m_icon_tray : m_icon_blink);
  } else {
    bHandled = FALSE;
  }
  return 0;
}

LRESULT CMainFrame::OnHotKey(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (static_cast<int>(wParam) != hot_key_id) {
    bHandled = FALSE;
    return 0;
  }
  if (IsIconic()) {
    RestoreFromTray();
    ::SetForegroundWindow(m_hWnd);
  } else if (::GetForegroundWindow() == m_hWnd) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  } else {
    ::SetForegroundWindow(m_hWnd);
  }
  return 0;
}

LRESULT CMainFrame::OnTrayNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (m_CmdBar.m_hWnd && m_CmdBar.IsMenuOpen()) return 0;
  switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      RestoreFromTray();
      break;
    case WM_RBUTTONDOWN: {
      HMENU menu = ::LoadMenuW(WTL::resource_instance(), MAKEINTRESOURCEW(IDR_TRAY_MENU));
      if (!menu) break;
      HMENU popup = ::GetSubMenu(menu, 0);
      ::SetMenuDefaultItem(popup, ID_TRAY_RESTORE, FALSE);
      POINT at{};
      ::GetCursorPos(&at);
      ::SetForegroundWindow(m_hWnd);
      ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
      PostMessage(WM_NULL);
      ::DestroyMenu(menu);
      break;
    }
    default:
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnTaskbarCreated(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_tray.added()) {
    NOTIFYICONDATAW data = m_tray.data();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Orvo::shell_notify_icon(NIM_ADD, &data);
  }
  return 0;
}

LRESULT CMainFrame::OnFileExit(WORD, WORD, HWND, BOOL&) {
  PostMessage(WM_CLOSE);
  return 0;
}

LRESULT CMainFrame::OnTrayRestore(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { RestoreFromTray(); });
  return 0;
}

LRESULT CMainFrame::OnTrayExit(WORD, WORD, HWND, BOOL&) {
  DestroyWindow();
  return 0;
}

// The updater's commands: a missing or unstartable updater is logged.
LRESULT CMainFrame::OnCheckForUpdates(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { check_now(); });
  return 0;
}

LRESULT CMainFrame::OnConfigureUpdates(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { configure(); });
  return 0;
}

// Opens the About box (or brings the open one to the front).
LRESULT CMainFrame::OnAbout(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] { show_about_box(m_hWnd); });
  return 0;
}

LRESULT CMainFrame::OnRepair(WORD, WORD, HWND, BOOL&) {
  guarded(*this, [&] {
    Log(L"Software repair process started", log_information, 0);
    _Module.RepairInstallation(INSTALLUILEVEL_DEFAULT, m_hWnd);
  });
  return 0;
}

Orvo::frame_facts CMainFrame::facts() const {
  Orvo::frame_facts f;
  f.modified = m_client.modified();
  f.protocol_pane = m_protocol_pane.IsWindow() != FALSE;
  f.protocol_pane_visible = protocol_pane_visible();
  f.show_toolbar = m_session.m_show_toolbar;
  f.show_statusbar = m_session.m_show_statusbar;
  f.show_overview = m_session.m_show_overview;
  f.show_detailview = m_session.m_show_detailview;
  f.system_tab = m_views->active_tab() == 0;
  f.impedance_open = m_client.impedance_running();
  f.impedance_allowed = m_client.impedance_allowed();
  f.held_state = m_client.held_state() != nullptr;
  f.amplifiers = m_client.amplifier_count();
  f.server = m_client.connected();
  f.global_deblock = m_client.global_deblock();
  f.undo = !m_client.undo_history().empty();
  f.redo = !m_client.redo_history().empty();
  f.clipboard_text = ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  return f;
}

BOOL CMainFrame::OnIdle() {
  guarded(*this, [&] {
    const Orvo::protocols& library = m_protocol_user_specific ? m_libraries.m_user : m_libraries.m_common;
    const std::u16string name(m_protocol_name.begin(), m_protocol_name.end());
    const auto stored = m_protocol_name.empty() ? library.m_protocols.end() : library.m_protocols.find(name);
    m_client.update_modified(stored == library.m_protocols.end() ? nullptr : &stored->second);
  });
  const std::wstring title = Orvo::frame_title(m_protocol_name, m_protocol_user_specific, m_client.modified());
  if (title != m_title) {
    m_title = title;
    SetWindowText(title.c_str());
  }
  update_command_states();
  bool served = false;
  guarded(*this, [&] { served = serve_attention(); });
  // The event log's tab disables the system tab's commands at once.
  if (served) update_command_states();
  return FALSE;
}

void CMainFrame::update_command_states() {
  for (const Orvo::command_state& s : Orvo::command_states(facts())) {
    UIEnable(static_cast<int>(s.id), s.enabled);
    UISetCheck(static_cast<int>(s.id), s.checked ? 1 : 0);
  }
  update_panes();
  UIUpdateToolBar();
  UIUpdateStatusBar();
}

// One beep however many records asked since the last idle turn, and the
// event log's tab; the tray icon blinks while the frame is minimised.
bool CMainFrame::serve_attention() {
  if (!m_log_window.m_attention) return false;
  m_log_window.m_attention = false;
  Orvo::beep(0xFFFFFFFF);
  m_views->select_tab(1);
  if (IsIconic()) StartBlink();
  return true;
}

void CMainFrame::update_panes() {
  UISetText(0, status_text().c_str());
  UISetText(2, Orvo::global_deblock_text(m_client.global_deblock()));
  UISetText(3, Orvo::modified_text(m_client.modified()));
}

std::wstring CMainFrame::status_text() const { return m_client.connected() ? m_status : load_text(IDS_NOT_CONNECTED); }

HICON CMainFrame::pane_icon(int id) const noexcept {
  return id == IDI_DATA_RECEIVED ? m_icon_data : id == IDI_IDLE ? m_icon_idle : nullptr;
}

// Every record goes to the event log window, which keeps it whether its
// window exists yet or not.
void CMainFrame::add_record(const std::wstring& text, int level, HRESULT code) {
  m_log_window.add(text.c_str(), level, code);
}

void CMainFrame::set_status(UINT id) { m_status = load_text(id); }

void CMainFrame::ConnectServer(bool reset) {
  wait_cursor waiting;
  m_client.connect(reset);
}

std::wstring CMainFrame::object_title(const wchar_t* prefix, long id) {
  const auto& renames = m_client.protocol().m_rename_map;
  const auto renamed = renames.find(id);
  if (renamed != renames.end()) return prefix + std::wstring(renamed->second.begin(), renamed->second.end());
  // An ID the state does not know has no object: the title is the prefix.
  comet::com_ptr<IDispatch> object;
  if (IAmplifierState* state = m_client.held_state()) state->getObjectByID(id, object.put());
  comet::com_ptr<IIdentifier> identifier;
  if (!object || FAILED(object->QueryInterface(IID_IIdentifier, identifier.put_void()))) return prefix;
  return prefix + get_name(identifier.get());
}

// Events that arrive in the server calls of a selection wait until the
// selection is shown.
void CMainFrame::OnTreeSelection(long id) {
  guarded(*this, [&] {
    Orvo::client_session::hold busy(m_client);
    redraw_suspended lock(*m_views);
    m_views->empty_views();
    m_views->set_view_titles(L"", L"");
    QueryImpedanceAllowed(id);
    if (id == -1) {
      if (m_client.connected()) m_views->show_server_properties(m_client.properties().get());
    } else if (IAmplifierState* held = m_client.held_state()) {
      comet::com_ptr<IDispatch> object = get_object_by_id(held, id);
      comet::com_ptr<IAmplifierState> state;
      comet::com_ptr<IAmplifier> amplifier;
      comet::com_ptr<ICollection> channel;
      if (object && SUCCEEDED(object->QueryInterface(IID_IAmplifierState, state.put_void()))) {
        m_views->show_state(state.get());
      } else if (object && SUCCEEDED(object->QueryInterface(IID_IAmplifier, amplifier.put_void()))) {
        m_views->show_amplifier(amplifier.get());
      } else if (object && SUCCEEDED(object->QueryInterface(IID_ICollection, channel.put_void()))) {
        m_views->show_channel(channel.get(), amplifier_of(channel.get()).get());
      }
    }
    m_views->scroll_to_current();
    m_views->set_view_titles(object_title(L"Primary View - ", id), object_title(L"Secondary View - ", id));
  });
}

bool CMainFrame::OnEndLabelEdit(long id, const wchar_t* text) {
  if (!text || !*text || id == 0) return true;
  const std::wstring name(text);
  m_client.protocol().m_rename_map[static_cast<std::int32_t>(id)] = Orvo::wide_string(name.begin(), name.end());
  PostMessage(WM_REBUILD);
  return false;
}

LRESULT CMainFrame::OnRebuild(UINT, WPARAM, LPARAM, BOOL&) {
  guarded(*this, [&] { rebuild(); });
  return 0;
}

LRESULT CMainFrame::OnServerEvents(UINT, WPARAM, LPARAM, BOOL&) {
  m_client.drain();
  return 0;
}

// The tree from the held state, the server and the rename map, and the
// impedance view when it is open; events arriving in the rebuild's server
// calls wait until it is done.
void CMainFrame::rebuild() {
  Orvo::client_session::hold busy(m_client);
  redraw_suspended lock(*m_views);
  IAmplifierState* state = m_client.held_state();
  m_views->rebuild_tree(state, m_client.server(), m_client.protocol().m_rename_map);
  if (m_client.impedance_running()) m_views->refresh_impedance(state);
}

// One status pane per server property.
void CMainFrame::show_properties() {
  std::vector<std::wstring> texts;
  for_each_property(m_client.properties().get(), [&](const comet::com_ptr<IProperty>& item) {
    IProperty* p = comet::checked(item);
    texts.push_back(Orvo::property_pane_text(get_name(p), get_value_text(p)));
  });
  layout_status_bar(texts);
}

void CMainFrame::show_activity() {
  if (!m_activity && m_hWndStatusBar)
    ::SendMessageW(m_hWndStatusBar, SB_SETICON, 1, reinterpret_cast<LPARAM>(m_icon_data));
  m_activity = true;
  SetTimer(activity_timer, 250);
}

// A check's first event shows its view in the secondary view's place.
void CMainFrame::open_impedance(long id) {
  m_views->select_tab(0);
  m_views->select_tree_item(id);
  m_overview_was_visible = m_views->overview_visible();
  if (m_overview_was_visible) m_views->show_overview(false);
  m_views->open_impedance(id, object_title(L"Impedance View - ", id));
}

void CMainFrame::close_impedance() {
  m_views->close_impedance();
  m_views->focus_primary();
  if (m_overview_was_visible) m_views->show_overview(true);
}
