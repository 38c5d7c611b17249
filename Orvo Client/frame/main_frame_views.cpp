/*
 * Builds and drives the window tree inside the frame's tabbed area: a tab control whose first tab
 * is the overview splitter and second the event log, with the overview container (the tree) beside
 * a detail splitter that holds the primary container and, below it, the secondary or the impedance
 * container. create_area must run before create_panes; most other methods check a window handle
 * and do nothing before creation. Tree notifications become item ids handed to the frame, and the
 * frame's data flows out to the primary and secondary views. The impedance container and view are
 * owned here and swapped into the detail splitter's second pane by show_lower_pane.
 */
#include "main_frame_views.h"

#include "orvo_module.h"
#include "zel/errors.h"

namespace {

// Turns a null handle from a Create into a Win32 error exception carrying the last error code.
void check_window(HWND window) {
  if (!window) zel::throw_win32_error(::GetLastError());
}

// Reads the WS_VISIBLE style bit itself, so a window counts as shown even while an ancestor, such
// as the hidden tab, is not.
bool shown(HWND window) { return window && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

// The detail views edit in place inside the thread's message loop (the
// frame is made after its loop).
CFrameViews::CFrameViews(view_owner& owner, tree_owner& frame) noexcept
    : m_owner(owner),
      m_frame(frame),
      m_primary(owner, _Module.GetMessageLoop()),
      m_secondary(owner, _Module.GetMessageLoop()) {}

// Only the impedance view is destroyed here; its container is left alone.
CFrameViews::~CFrameViews() {
  if (m_impedance && m_impedance->m_hWnd) m_impedance->DestroyWindow();
}

HWND CFrameViews::create_area(HWND frame) {
  m_tabs.SetTabStyles(dockwins::tab_style::Tooltips | dockwins::tab_style::Bottom);
  m_tabs.SetForwardNotifications(true);
  // The handle becomes the frame's client window; the caller turns null into an error.
  return m_tabs.Create(frame, WTL::CWindow::rcDefault);
}

void CFrameViews::create_panes(HWND log) {
  // The overview splitter is the tab control's child and becomes the system tab's page.
  check_window(m_overview_split.Create(m_tabs, WTL::CWindow::rcDefault, nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_STATICEDGE));
  m_overview_split.SetSplitterExtendedStyle(zel::splitter_proportional | zel::splitter_vertical);
  // The detail splitter is a child of the overview splitter, which later takes it as its second
  // pane.
  check_window(m_detail_split.Create(m_overview_split, WTL::CWindow::rcDefault, nullptr,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  m_detail_split.SetSplitterExtendedStyle(zel::splitter_proportional);

  // Each container is made first, then its view as a child with its control id, then the view
  // becomes the container's client.
  check_window(m_primary_pane.Create(m_detail_split));
  m_primary_pane.SetWindowText(L"Primary View - ");
  check_window(m_primary.Create(m_primary_pane, WTL::CWindow::rcDefault, nullptr, 0, 0, primary_id));
  m_primary_pane.SetClient(m_primary);

  check_window(m_secondary_pane.Create(m_detail_split));
  m_secondary_pane.SetWindowText(L"Secondary View - ");
  check_window(m_secondary.Create(m_secondary_pane, WTL::CWindow::rcDefault, nullptr, 0, 0, secondary_id));
  m_secondary_pane.SetClient(m_secondary);

  check_window(m_overview_pane.Create(m_overview_split));
  m_overview_pane.SetWindowText(L"Orvo System Overview");
  // The tree is made last, so its handle existing means both detail views exist too;
  // suspend_redraw and resume_redraw rely on that.
  check_window(m_tree.Create(m_overview_pane, WTL::CWindow::rcDefault, tree_id));
  m_overview_pane.SetClient(m_tree);

  // Pane 1 of the detail splitter is the slot show_lower_pane swaps between the secondary and
  // impedance containers.
  m_detail_split.SetSplitterPanes(m_primary_pane, m_secondary_pane);
  m_overview_split.SetSplitterPanes(m_overview_pane, m_detail_split);

  const HINSTANCE instance = WTL::resource_instance();
  // Tabs take indices in this order, 0 the system tab and 1 the event log; select_tab(0) elsewhere
  // relies on it. A negative index means the tab was not added.
  if (m_tabs.AddTabWithIcon(m_overview_split, L"&Orvo System", system_tab_icon, instance) < 0 ||
      m_tabs.AddTabWithIcon(log, L"&Event Log", event_log_tab_icon, instance) < 0)
    zel::throw_win32_error(ERROR_INVALID_WINDOW_HANDLE);
  // The event log shows when its tab is chosen.
  ::ShowWindow(log, SW_HIDE);
  m_tabs.UpdateLayout();
}

// Empty before the container exists.
std::wstring CFrameViews::primary_title() const { return m_primary_pane.m_hWnd ? m_primary_pane.GetWindowText() : L""; }

std::wstring CFrameViews::secondary_title() const {
  return m_secondary_pane.m_hWnd ? m_secondary_pane.GetWindowText() : L"";
}

// False for anything not from the tree or not one of these three codes, leaving it to the caller.
bool CFrameViews::tree_notification(const NMHDR& header, LRESULT& result) {
  if (!m_tree.m_hWnd || header.hwndFrom != m_tree.m_hWnd) return false;
  switch (header.code) {
    case TVN_SELCHANGEDW: {
      // A selection that leaves no item (the tree emptied) has nothing to show.
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      if (change.itemNew.hItem) m_frame.OnTreeSelection(m_tree.item_id(change.itemNew.hItem));
      result = 0;
      return true;
    }
    case TVN_BEGINLABELEDITW: {
      const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
      // The frame's answer passes on as is; under tree-view rules TRUE cancels the edit.
      result = m_frame.OnBeginLabelEdit(m_tree.item_id(edit.item.hItem)) ? TRUE : FALSE;
      return true;
    }
    case TVN_ENDLABELEDITW: {
      const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
      // The answer is inverted: a true answer from the frame gives FALSE, which refuses the new
      // label, and false gives TRUE, which accepts it. pszText is null when the user cancelled the
      // edit.
      result = m_frame.OnEndLabelEdit(m_tree.item_id(edit.item.hItem), edit.item.pszText) ? FALSE : TRUE;
      return true;
    }
    default:
      return false;
  }
}

void CFrameViews::suspend_redraw() {
  if (!m_tree.m_hWnd) return;
  m_tree.SuspendRedraw();
  m_primary.SuspendRedraw();
  m_secondary.SuspendRedraw();
}

void CFrameViews::resume_redraw() {
  if (!m_tree.m_hWnd) return;
  m_tree.ReleaseRedraw();
  m_primary.ReleaseRedraw();
  m_secondary.ReleaseRedraw();
}

void CFrameViews::empty_tree() {
  if (m_tree.m_hWnd) m_tree.clear();
}

void CFrameViews::rebuild_tree(IAmplifierState* state, Orvo::IAmplifier* server, const rename_map& renames) {
  if (m_tree.m_hWnd) m_tree.refresh(server, state, renames);
}

void CFrameViews::select_tree_item(long id) {
  if (m_tree.m_hWnd) m_tree.select_by_id(id);
}

// Zero before the tree exists.
long CFrameViews::selected_tree_item() const { return m_tree.m_hWnd ? m_tree.selected_id() : 0; }

bool CFrameViews::overview_visible() const { return shown(m_overview_pane.m_hWnd); }

void CFrameViews::show_overview(bool show) {
  // -1 shows both panes; 1 shows only the detail splitter, hiding the overview.
  if (m_overview_split.m_hWnd) m_overview_split.SetSinglePaneMode(show ? -1 : 1);
}

bool CFrameViews::secondary_visible() const { return shown(m_secondary_pane.m_hWnd); }

void CFrameViews::show_secondary(bool show) {
  // The flag is kept so that closing the impedance view restores the secondary as the user left
  // it.
  m_show_secondary = show;
  show_lower_pane();
}

// The impedance container whenever it is open, else the secondary
// container as its flag says.
void CFrameViews::show_lower_pane() {
  if (!m_detail_split.m_hWnd) return;
  // While the impedance container holds pane 1, both panes show whatever the flag says; the
  // secondary container, no longer a pane, is hidden by hand.
  if (m_impedance_pane) {
    m_secondary_pane.ShowWindow(SW_HIDE);
    m_detail_split.SetSplitterPane(1, *m_impedance_pane, false);
    m_detail_split.SetSinglePaneMode(-1);
    return;
  }
  m_detail_split.SetSplitterPane(1, m_secondary_pane, false);
  // 0 shows only the primary container.
  m_detail_split.SetSinglePaneMode(m_show_secondary ? -1 : 0);
}

void CFrameViews::select_tab(int tab) {
  if (m_tabs.m_hWnd) m_tabs.GetTabCtrl().SetCurSel(tab);
}

int CFrameViews::active_tab() const {
  // The const_cast is needed because GetTabCtrl is not const.
  return m_tabs.m_hWnd ? const_cast<dockwins::CTabbedChildWindow<>&>(m_tabs).GetTabCtrl().GetCurSel() : 0;
}

// The detail views are filled only once their windows exist.
void CFrameViews::empty_views() {
  // Both views are made in create_panes, so checking the primary covers the secondary.
  if (!m_primary.m_hWnd) return;
  m_primary.clear();
  m_secondary.clear();
}

void CFrameViews::show_server_properties(ICollection* properties) {
  if (m_primary.m_hWnd) m_primary.add_row(properties);
}

void CFrameViews::show_state(IAmplifierState* state) {
  if (!m_primary.m_hWnd) return;
  m_primary.show_all_channels(state);
  m_secondary.show_amplifiers(state);
}

void CFrameViews::show_amplifier(IAmplifier* amplifier) {
  if (!m_primary.m_hWnd) return;
  m_primary.show_channels(amplifier);
  m_secondary.show_object(amplifier);
}

void CFrameViews::show_channel(ICollection* channel, IAmplifier* parent) {
  if (!m_primary.m_hWnd) return;
  m_primary.add_row(channel);
  // Without a parent the secondary view keeps what it showed.
  if (parent) m_secondary.show_object(parent);
}

void CFrameViews::scroll_to_current() {
  if (m_primary.m_hWnd) m_primary.scroll_to_focus_cell();
  if (m_secondary.m_hWnd) m_secondary.scroll_to_focus_cell();
}

// The containers keep at most 80 characters of a title.
void CFrameViews::set_view_titles(const std::wstring& primary, const std::wstring& secondary) {
  if (m_primary_pane.m_hWnd) m_primary_pane.SetWindowText(primary.c_str());
  if (m_secondary_pane.m_hWnd) m_secondary_pane.SetWindowText(secondary.c_str());
}

void CFrameViews::focus_primary() {
  if (m_primary.m_hWnd) ::SetFocus(m_primary);
}

// The first of impedance view, primary view and event log that is there,
// shown and enabled takes the focus.
void CFrameViews::focus_view() {
  // The impedance view comes first, so it takes the focus whenever it is open and usable.
  const HWND candidates[] = {m_impedance ? m_impedance->m_hWnd : nullptr, m_primary.m_hWnd, m_frame.log_view()};
  for (const HWND window : candidates) {
    if (window && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      ::SetFocus(window);
      return;
    }
  }
}

// The first check makes the impedance container in the secondary's place,
// and the view in it with the secondary view's font; a later one points
// the same view at the new amplifier and reads its electrodes again.
void CFrameViews::open_impedance(long id, const std::wstring& title) {
  if (m_impedance && m_impedance->m_hWnd) {
    m_impedance_pane->SetWindowText(title.c_str());
    m_impedance->set_amplifier_id(id);
    m_impedance->update();
    return;
  }
  if (!m_detail_split.m_hWnd) return;
  auto pane = std::make_unique<CZELPaneContainer>(false);
  check_window(pane->Create(m_detail_split));
  pane->SetWindowText(title.c_str());
  auto view = std::make_unique<CImpedanceView>(m_owner, id);
  // The error code is read before DestroyWindow, which could overwrite it; neither member is
  // touched, so no half-made impedance stays open.
  if (!view->Create(*pane)) {
    const DWORD error = ::GetLastError();
    pane->DestroyWindow();
    zel::throw_win32_error(error);
  }
  view->SetFont(m_secondary.GetFont());
  pane->SetClient(*view);
  // Ownership moves into the members only after both windows exist.
  m_impedance_pane = std::move(pane);
  m_impedance = std::move(view);
  show_lower_pane();
}

// A non-null pointer even for no readings, so that those are refused as
// unexpected rather than as a missing array.
void CFrameViews::impedance_values(const std::vector<unsigned char>& values) {
  if (!m_impedance) return;
  // The size passed stays zero; only the pointer is non-null.
  static const unsigned char none = 0;
  m_impedance->set_impedances(values.empty() ? &none : values.data(), values.size());
}

void CFrameViews::refresh_impedance(IAmplifierState*) {
  if (m_impedance) m_impedance->update();
}

void CFrameViews::close_impedance() {
  if (!m_impedance) return;
  // The view goes before its container, then show_lower_pane puts the secondary container back in
  // pane 1.
  if (m_impedance->m_hWnd) m_impedance->DestroyWindow();
  m_impedance.reset();
  if (m_impedance_pane && m_impedance_pane->m_hWnd) m_impedance_pane->DestroyWindow();
  m_impedance_pane.reset();
  show_lower_pane();
}

// The tree's filter, while the tree is there and shown, then the
// impedance view's while it is open.
BOOL CFrameViews::filter_message(MSG* msg) {
  // IsWindowVisible is false while any ancestor is hidden, so the tree filters nothing while the
  // event log tab is up.
  if (m_tree.m_hWnd && m_tree.IsWindowVisible() && m_tree.PreTranslateMessage(msg)) return TRUE;
  if (m_impedance && m_impedance->m_hWnd && m_impedance->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

// Each view first writes its current columns into its attribute store; the protocol then takes a
// copy, the secondary's as amplifier columns and the primary's as channel columns.
void CFrameViews::store_column_layouts(Orvo::protocol& protocol) {
  m_secondary.store_column_attributes();
  protocol.m_amp_columns.assign(m_secondary.column_attributes());
  m_primary.store_column_attributes();
  protocol.m_channel_columns.assign(m_primary.column_attributes());
}

// The attributes are set even before the views' windows exist, and applied only to windows that
// do.
void CFrameViews::apply_column_layouts(const Orvo::protocol& protocol) {
  m_secondary.column_attributes().assign(protocol.m_amp_columns);
  m_primary.column_attributes().assign(protocol.m_channel_columns);
  if (m_secondary.m_hWnd) m_secondary.apply_column_attributes();
  if (m_primary.m_hWnd) m_primary.apply_column_attributes();
}
