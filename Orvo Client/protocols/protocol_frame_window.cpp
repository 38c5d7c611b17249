/*
 * Implements the protocol manager, a frame with command bars whose client is a splitter holding
 * the library tree and the details pane. fill rebuilds the tree from m_libraries, stores one entry
 * per item in m_entries and puts its index in the item's lParam, so entry_of, find and the
 * commands map tree items back to a library and a name through that vector. Commands call the
 * library change functions and pass their results to report_change; when the libraries raise
 * m_changed, refresh refills the tree and keeps the expanded folders and the selection. A rename
 * starts as a tree label edit and runs later from a posted message.
 */
#include "protocol_frame_window.h"

#include <algorithm>

#include "command_bars.h"
#include "orvo_module.h"
#include "protocol_commands.h"
#include "protocol_dialogs.h"
#include "settings_disk.h"
#include "ui_seams.h"
#include "zel/popup.h"

namespace Orvo {

namespace {

// Indices into the tree's image list: folders use image 0, protocols image 1.
constexpr int folder_image = 0, protocol_image = 1;
// The window property under which the edit's previous window procedure is kept while
// label_edit_procedure replaces it.
const wchar_t* const old_edit_procedure = L"Orvo.LabelEditProcedure";

// The label edit answers every key itself, so that Enter and Escape end the
// edit also inside a dialog.
LRESULT CALLBACK label_edit_procedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The property holds the procedure replaced in OnBeginLabelEdit; when it is missing, messages go
  // to DefWindowProcW.
  const auto previous = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, old_edit_procedure));
  // Adding DLGC_WANTALLKEYS to the edit's own answer keeps the dialog manager from taking Enter,
  // Escape and Tab away from the edit.
  if (uMsg == WM_GETDLGCODE)
    return DLGC_WANTALLKEYS | (previous ? ::CallWindowProcW(previous, hWnd, uMsg, wParam, lParam) : 0);
  // On the window's last message the old procedure and the property are restored, so the
  // replacement never outlives the edit.
  if (uMsg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(hWnd, old_edit_procedure);
  }
  return previous ? ::CallWindowProcW(previous, hWnd, uMsg, wParam, lParam)
                  : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

}  // namespace

// The details pane.

zel::layout::node_ptr protocol_control_dialog::define_layout() {
  using namespace zel::layout;
  // The group and the comment grow in every direction, while the Edit Comment button and the
  // created and modified rows stay at the bottom and stretch across.
  const unsigned all = anchor_left | anchor_top | anchor_right | anchor_bottom;
  const unsigned across_bottom = anchor_left | anchor_right | anchor_bottom;
  auto root = container() << control(IDC_PROPERTIES_GROUP, all) << control(IDC_PROTOCOL_COMMENT, all)
                          << control(ID_PROTOCOL_EDIT_COMMENT, across_bottom);
  for (int id : {IDC_CREATED_BY_LABEL, IDC_CREATION_TIME_LABEL, IDC_MODIFIED_BY_LABEL, IDC_MODIFICATION_TIME_LABEL,
                 IDC_CREATED_BY, IDC_CREATION_TIME, IDC_MODIFIED_BY, IDC_MODIFICATION_TIME})
    root << control(id, across_bottom);
  return root;
}

LRESULT protocol_control_dialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  initialize_layout();
  return TRUE;
}

LRESULT protocol_control_dialog::OnEditComment(WORD, WORD, HWND, BOOL&) {
  // The pane sends its button to the manager, so the same handler runs for the button and for the
  // menu command.
  if (m_manager) ::SendMessageW(m_manager, WM_COMMAND, ID_PROTOCOL_EDIT_COMMENT, 0);
  return 0;
}

void protocol_control_dialog::show(const std::wstring& comment, const std::wstring& created_by,
                                   const std::wstring& created, const std::wstring& modified_by,
                                   const std::wstring& modified) {
  ::SetDlgItemTextW(m_hWnd, IDC_PROTOCOL_COMMENT, comment.c_str());
  ::SetDlgItemTextW(m_hWnd, IDC_CREATED_BY, created_by.c_str());
  ::SetDlgItemTextW(m_hWnd, IDC_CREATION_TIME, created.c_str());
  ::SetDlgItemTextW(m_hWnd, IDC_MODIFIED_BY, modified_by.c_str());
  ::SetDlgItemTextW(m_hWnd, IDC_MODIFICATION_TIME, modified.c_str());
}

void protocol_control_dialog::show_protocol(const Orvo::protocol& record) {
  show(to_wstring(record.m_comment), to_wstring(record.m_created_by), Orvo::stamp_text(record.m_created_time),
       to_wstring(record.m_modified_by), Orvo::stamp_text(record.m_modified_time));
}

// A folder shows its description in the comment box and blanks the four creation and modification
// fields.
void protocol_control_dialog::show_folder(bool user) { show(Orvo::protocol_folder_description(user), {}, {}, {}, {}); }

void protocol_control_dialog::show_nothing() { show({}, {}, {}, {}, {}); }

// The manager.

protocol_frame_window::~protocol_frame_window() {
  // The windows go first, so the toolbar and the tree are gone before the image lists they were
  // given are destroyed.
  if (IsWindow()) DestroyWindow();
  for (HIMAGELIST list : {m_images, m_disabled_images, m_tree_images})
    if (list) ::ImageList_Destroy(list);
}

HWND protocol_frame_window::create(HWND parent, const RECT& rect, HWND owner) {
  // Commands forwarded by OnToOwner go to the parent when no owner is given.
  m_owner = owner ? owner : parent;
  // The traits' style: a visible child clipping its siblings and children.
  return CreateEx(parent, rect, 0, WS_EX_CONTROLPARENT);
}

LRESULT protocol_frame_window::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  m_images = Orvo::toolbar_images(IDR);
  m_disabled_images = Orvo::toolbar_images(IDB_PROTOCOL_MANAGER_DISABLED);
  m_toolbar = Orvo::create_command_bars(*this, m_bar, IDR, 0, true, {m_images, nullptr, m_disabled_images});

  m_splitter.Create(m_hWnd, WTL::CWindow::rcDefault, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    WS_EX_CONTROLPARENT);
  m_splitter.SetSplitterExtendedStyle(zel::splitter_proportional);
  m_tree = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                             0, 0, 0, 0, m_splitter, nullptr, WTL::resource_instance(), nullptr);
  // The pane needs the manager before it is created, because its Edit Comment button sends to
  // m_manager.
  m_details.m_manager = m_hWnd;
  if (m_details.Create(m_splitter)) m_details.ShowWindow(SW_SHOWNA);
  m_splitter.SetSplitterPanes(m_tree, m_details);
  // The splitter becomes the frame's client, which UpdateLayout places below the bars.
  m_hWndClient = m_splitter;
  UpdateLayout();
  RECT area;
  m_splitter.GetClientRect(&area);
  // The split starts at half the splitter's height; for example, a client 400 pixels high puts the
  // boundary at 200.
  m_splitter.SetSplitterPos((area.bottom - area.top) / 2);

  // Without a message loop the frame gets no accelerator filtering and no idle updates, but OnIdle
  // still runs once below.
  if ((m_loop = _Module.GetMessageLoop())) {
    m_loop->AddMessageFilter(this);
    m_loop->AddIdleHandler(this);
  }
  m_tree_images = Orvo::toolbar_images(IDB_PROTOCOL_TREE);
  TreeView_SetImageList(m_tree, m_tree_images, TVSIL_NORMAL);
  fill();
  for (HTREEITEM folder = TreeView_GetRoot(m_tree); folder; folder = TreeView_GetNextSibling(m_tree, folder))
    TreeView_Expand(m_tree, folder, TVE_EXPAND);
  // The root is the first folder in the tree, which fill leaves as the common one.
  TreeView_SelectItem(m_tree, TreeView_GetRoot(m_tree));
  show_details();
  ::SetFocus(m_tree);
  // Any library change refills the tree; an exception from refresh is written to the log and does
  // not escape into the signal.
  if (m_libraries)
    m_refresh = m_libraries->m_changed.connect([this] {
      try {
        refresh();
      } catch (...) {
        report();
      }
    });
  // One pass sets the commands' enabled state before the first idle time arrives.
  OnIdle();
  return 0;
}

void protocol_frame_window::UpdateLayout(BOOL resizeBars) {
  RECT area;
  GetClientRect(&area);
  if (m_hWndToolBar && (::GetWindowLongPtrW(m_hWndToolBar, GWL_STYLE) & WS_VISIBLE)) {
    if (resizeBars) ::SendMessageW(m_hWndToolBar, WM_SIZE, 0, 0);
    // The bands' height: the rebar's window may not have followed it yet.
    const auto height = static_cast<LONG>(::SendMessageW(m_hWndToolBar, RB_GETBARHEIGHT, 0, 0));
    // The min keeps the client's height from going below zero: a 20-pixel client under 26-pixel
    // bars gets top = bottom = 20, a height of 0.
    area.top = std::min(area.bottom, area.top + height);
  }
  if (m_hWndClient)
    ::SetWindowPos(m_hWndClient, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT protocol_frame_window::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // Disconnecting first stops a library change from calling refresh on a window that is being
  // destroyed.
  m_refresh.disconnect();
  if (m_loop) {
    m_loop->RemoveMessageFilter(this);
    m_loop->RemoveIdleHandler(this);
    m_loop = nullptr;
  }
  // Left unhandled so the base frame also processes WM_DESTROY.
  handled = FALSE;
  return 0;
}

LRESULT protocol_frame_window::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_tree) ::SetFocus(m_tree);
  return 0;
}

bool protocol_frame_window::move_focus(bool forward) {
  // Steps focus between the tree (0) and the details pane (1). From outside both, forward goes to
  // the tree and backward to the pane. Returns false, leaving focus where it is, when the step
  // leaves the pair or the target is missing, hidden or disabled.
  const HWND panes[] = {m_tree, m_details.m_hWnd};
  const auto holds = [](HWND pane, HWND focus) { return pane && focus && (pane == focus || ::IsChild(pane, focus)); };
  const HWND focus = ::GetFocus();
  int at = -1;
  for (int i = 0; i < 2; ++i)
    if (holds(panes[i], focus)) at = i;
  // For example, focus in the tree (at 0) moving backward gives -1, so the method returns false.
  const int next = at == -1 ? (forward ? 0 : 1) : at + (forward ? 1 : -1);
  if (next < 0 || next > 1 || !panes[next] || !::IsWindowVisible(panes[next]) || !::IsWindowEnabled(panes[next]))
    return false;
  ::SetFocus(panes[next]);
  return true;
}

void protocol_frame_window::report() noexcept {
  // Does nothing without a log; being noexcept, it is safe to call from catch blocks and signal
  // handlers.
  if (m_log) report_current_exception(*m_log);
}

// The tree.

void protocol_frame_window::fill() {
  // Clearing the entries together with the items keeps every lParam an index into the new vector.
  TreeView_DeleteAllItems(m_tree);
  m_entries.clear();
  if (!m_libraries) return;
  // Each folder goes first, the user folder before the common one: the
  // common folder stands on top.
  for (bool user : {true, false}) {
    // A folder's entry has an empty name, and find compares whole entries, so a folder is found
    // with {user, true, {}}.
    m_entries.push_back({user, true, {}});
    const std::wstring label = Orvo::protocol_folder_label(user);
    TVINSERTSTRUCTW folder{};
    folder.hParent = TVI_ROOT;
    folder.hInsertAfter = TVI_FIRST;
    folder.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    folder.item.pszText = const_cast<wchar_t*>(label.c_str());
    folder.item.iImage = folder.item.iSelectedImage = folder_image;
    folder.item.lParam = static_cast<LPARAM>(m_entries.size() - 1);
    HTREEITEM parent = TreeView_InsertItem(m_tree, &folder);
    // Protocols are appended in the order the library's container holds them.
    for (const auto& named : m_libraries->library(user).m_protocols) {
      m_entries.push_back({user, false, to_wstring(named.first)});
      TVINSERTSTRUCTW item{};
      item.hParent = parent;
      item.hInsertAfter = TVI_LAST;
      item.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      // The tree copies the text when the item is inserted, so this pointer only needs to stay
      // valid for the call.
      item.item.pszText = const_cast<wchar_t*>(m_entries.back().name.c_str());
      item.item.iImage = item.item.iSelectedImage = protocol_image;
      item.item.lParam = static_cast<LPARAM>(m_entries.size() - 1);
      TreeView_InsertItem(m_tree, &item);
    }
  }
}

std::optional<protocol_frame_window::entry> protocol_frame_window::entry_of(HTREEITEM item) const {
  // Null items, failed reads and indices outside m_entries all give nullopt; otherwise the result
  // is a copy of the entry.
  if (!item) return std::nullopt;
  TVITEMW data{};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  if (!TreeView_GetItem(m_tree, &data)) return std::nullopt;
  const auto index = static_cast<std::size_t>(data.lParam);
  if (index >= m_entries.size()) return std::nullopt;
  return m_entries[index];
}

HTREEITEM protocol_frame_window::find(const entry& wanted) const {
  // Searches only the folders and their direct children, the two levels fill creates.
  for (HTREEITEM folder = TreeView_GetRoot(m_tree); folder; folder = TreeView_GetNextSibling(m_tree, folder)) {
    if (entry_of(folder) == wanted) return folder;
    for (HTREEITEM item = TreeView_GetChild(m_tree, folder); item; item = TreeView_GetNextSibling(m_tree, item))
      if (entry_of(item) == wanted) return item;
  }
  return nullptr;
}

HTREEITEM protocol_frame_window::selected_item() const { return m_tree ? TreeView_GetSelection(m_tree) : nullptr; }

std::optional<Orvo::protocol_place> protocol_frame_window::get_tree_item_protocol(HTREEITEM item) const {
  const auto found = entry_of(item);
  // Folder items are not protocols and give nullopt.
  if (!found || found->folder) return std::nullopt;
  return Orvo::protocol_place{found->user, to_wide_string(found->name)};
}

std::optional<Orvo::protocol_place> protocol_frame_window::selected_protocol() const {
  return get_tree_item_protocol(selected_item());
}

std::optional<bool> protocol_frame_window::selected_library() const {
  const auto found = entry_of(selected_item());
  // A folder or a protocol item gives its library's user flag.
  if (!found) return std::nullopt;
  return found->user;
}

void protocol_frame_window::select(bool user, const std::wstring& name) {
  HTREEITEM item = find({user, false, name});
  // Falls back to the library's folder when no protocol of that name is in the tree.
  if (!item) item = find({user, true, {}});
  if (item && item != selected_item()) TreeView_SelectItem(m_tree, item);
}

void protocol_frame_window::refresh() {
  ::SendMessageW(m_tree, WM_SETREDRAW, FALSE, 0);
  std::vector<entry> expanded;
  // The selection is saved as a value before fill deletes every item and so invalidates the
  // handles; entries compare by value, so find can locate them again.
  std::optional<entry> selected = entry_of(selected_item());
  for (HTREEITEM folder = TreeView_GetRoot(m_tree); folder; folder = TreeView_GetNextSibling(m_tree, folder))
    if (TreeView_GetItemState(m_tree, folder, TVIS_EXPANDED) & TVIS_EXPANDED) expanded.push_back(*entry_of(folder));
  fill();
  for (const entry& e : expanded)
    if (HTREEITEM item = find(e)) TreeView_Expand(m_tree, item, TVE_EXPAND);
  // If the selected protocol no longer exists, the selection falls back to the root, the common
  // folder.
  HTREEITEM chosen = selected ? find(*selected) : nullptr;
  if (!chosen) chosen = TreeView_GetRoot(m_tree);
  TreeView_SelectItem(m_tree, chosen);
  if (chosen) TreeView_EnsureVisible(m_tree, chosen);
  ::SendMessageW(m_tree, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_tree, nullptr, TRUE);
  show_details();
}

// Looks the protocol up in the library again, so a record missing there shows empty fields, not
// stale text.
void protocol_frame_window::show_details() {
  if (!m_details.IsWindow()) return;
  const auto found = entry_of(selected_item());
  if (!found || !m_libraries) return m_details.show_nothing();
  if (found->folder) return m_details.show_folder(found->user);
  const auto& library = m_libraries->library(found->user).m_protocols;
  const auto record = library.find(to_wide_string(found->name));
  if (record == library.end()) return m_details.show_nothing();
  m_details.show_protocol(record->second);
}

LRESULT protocol_frame_window::OnSelectionChanged(int, LPNMHDR header, BOOL& handled) {
  // Notifications from any other control are passed on to the other handlers.
  if (header->hwndFrom != m_tree) {
    handled = FALSE;
    return 0;
  }
  show_details();
  if (m_on_selection_changed) m_on_selection_changed();
  return 0;
}

// Commands.

BOOL protocol_frame_window::OnIdle() {
  // Open and Preview also need the main instance; Delete is off while a label is being edited,
  // which matches the guard in OnDelete.
  const bool protocol = selected_protocol().has_value();
  UIEnable(ID_PROTOCOL_OPEN, protocol && m_main_instance);
  UIEnable(ID_PROTOCOL_PREVIEW, protocol && m_main_instance);
  UIEnable(ID_PROTOCOL_RENAME, protocol);
  UIEnable(ID_PROTOCOL_COPY, protocol);
  UIEnable(ID_PROTOCOL_MOVE, protocol);
  UIEnable(ID_PROTOCOL_DELETE, protocol && !m_label_edit);
  UIEnable(ID_PROTOCOL_EDIT_COMMENT, protocol);
  UIUpdateToolBar();
  // FALSE asks for no further idle calls.
  return FALSE;
}

BOOL protocol_frame_window::TranslateAccelerator(MSG* msg) {
  if (!IsWindow() || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // While a label edit is open the accelerators are skipped, so every key reaches the edit.
  const HWND focus = ::GetFocus();
  if (focus && (focus == m_hWnd || IsChild(focus)) && !m_label_edit)
    return m_hAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccel, msg);
  // Outside this window, or while editing, the keys are offered to the details pane's dialog
  // navigation, which takes only messages for its own windows.
  return m_details.IsWindow() && ::IsDialogMessageW(m_details, msg);
}

// The result of report_change is not used; the box has already told the user about any failure.
void protocol_frame_window::run_change(const Orvo::change_result& result) { Orvo::report_change(m_hWnd, result); }

LRESULT protocol_frame_window::OnToOwner(WORD, WORD id, HWND, BOOL&) {
  // Forwards the command id unchanged to the owner, only in the main instance and only with a
  // protocol selected.
  if (m_main_instance && selected_protocol() && m_owner) ::SendMessageW(m_owner, WM_COMMAND, id, 0);
  return 0;
}

LRESULT protocol_frame_window::OnStartRename(WORD, WORD, HWND, BOOL&) {
  if (HTREEITEM item = selected_item()) {
    ::SetFocus(m_tree);
    TreeView_EditLabel(m_tree, item);
  }
  return 0;
}

LRESULT protocol_frame_window::OnBeginLabelEdit(int, LPNMHDR header, BOOL&) {
  const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(header);
  const auto found = entry_of(info->item.hItem);
  // Returning TRUE cancels the edit; a protocol's edit control gets label_edit_procedure as its
  // window procedure.
  if (!found || found->folder) return TRUE;  // folders keep their labels
  if (HWND edit = TreeView_GetEditControl(m_tree)) {
    ::SetPropW(edit, old_edit_procedure, reinterpret_cast<HANDLE>(::GetWindowLongPtrW(edit, GWLP_WNDPROC)));
    ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&label_edit_procedure));
  }
  m_label_edit = true;
  return FALSE;
}

LRESULT protocol_frame_window::OnEndLabelEdit(int, LPNMHDR header, BOOL&) {
  // Only an edit's first end acts (an edit ended from code may notify twice).
  if (!m_label_edit) return FALSE;
  m_label_edit = false;
  const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(header);
  const auto found = entry_of(info->item.hItem);
  // A cancelled edit has a null pszText, so nothing is renamed.
  if (!info->item.pszText || !found || found->folder) return FALSE;
  // The rename, its box and the refresh run once the tree has ended the edit.
  m_rename = pending_rename{found->user, found->name, info->item.pszText};
  // Returning FALSE keeps the old label; the new name appears only when the tree is filled again.
  PostMessage(rename_message);
  return FALSE;
}

LRESULT protocol_frame_window::OnRename(UINT, WPARAM, LPARAM, BOOL&) {
  if (!m_rename || !m_libraries) return 0;
  // The request is copied and cleared before the work, so another rename message that arrives
  // while a message box is open finds nothing pending.
  const pending_rename rename = *m_rename;
  m_rename.reset();
  const Orvo::wide_string text = Orvo::trim_protocol_name(to_wide_string(rename.text));
  // A name that is empty after trimming, such as "   ", is dropped without a message.
  if (text.empty()) return 0;
  try {
    const Orvo::change_result result =
        Orvo::rename_protocol(*m_libraries, rename.user, to_wide_string(rename.old_name), text);
    // A refused rename gets its own box and beep; every other result goes through report_change.
    if (result.status == Orvo::change_result::refused)
      Orvo::report_rename_refused(m_hWnd, rename.old_name, to_wstring(text));
    else
      run_change(result);
  } catch (...) {
    report();
  }
  return 0;
}

LRESULT protocol_frame_window::OnCopy(WORD, WORD, HWND, BOOL&) {
  if (const auto place = selected_protocol(); place && m_libraries)
    run_change(Orvo::copy_protocol(*m_libraries, place->user, place->name));
  return 0;
}

LRESULT protocol_frame_window::OnMove(WORD, WORD, HWND, BOOL&) {
  if (const auto place = selected_protocol(); place && m_libraries)
    run_change(Orvo::move_protocol(*m_libraries, place->name, place->user));
  return 0;
}

LRESULT protocol_frame_window::OnDelete(WORD, WORD, HWND, BOOL&) {
  const auto place = selected_protocol();
  // Nothing is deleted while a label edit is open.
  if (!place || !m_libraries || m_label_edit) return 0;
  delete_protocol_dialog question;
  const INT_PTR answer = question.DoModal(m_hWnd);
  // -1 means the dialog window could not be made; last error is set to ERROR_OUTOFMEMORY.
  if (answer == -1) ::SetLastError(ERROR_OUTOFMEMORY);
  // Only IDYES deletes; Cancel, which returns 2, leaves the library as it is.
  if (answer == IDYES) run_change(Orvo::delete_protocol(*m_libraries, place->user, place->name));
  return 0;
}

LRESULT protocol_frame_window::OnEditComment(WORD, WORD, HWND, BOOL&) {
  const auto place = selected_protocol();
  const auto* library = place && m_libraries ? &m_libraries->library(place->user).m_protocols : nullptr;
  // With no library, the default iterator is never compared, because the test below checks library
  // first.
  const auto record = library ? library->find(place->name) : decltype(library->end()){};
  if (!library || record == library->end()) {
    // A beep when no protocol is selected or the selected one is missing from its library.
    Orvo::beep();
    return 0;
  }
  Orvo::comment_editor_dialog editor(to_wstring(record->second.m_comment));
  const INT_PTR answer = editor.DoModal(m_hWnd);
  if (answer == -1) ::SetLastError(ERROR_OUTOFMEMORY);
  // OK is enabled only while the text differs, so an unchanged comment never reaches
  // set_protocol_comment.
  if (answer == IDOK)
    run_change(Orvo::set_protocol_comment(*m_libraries, place->user, place->name, to_wide_string(editor.m_text)));
  return 0;
}

// Mouse and keys on the tree.

HTREEITEM protocol_frame_window::item_at_cursor() const {
  // Hit-tests where the last message happened, not where the cursor is now; a point on the indent,
  // on the buttons or right of the label gives null.
  TVHITTESTINFO hit{};
  const DWORD position = ::GetMessagePos();
  // Casting to short keeps negative coordinates on monitors left of or above the primary one; for
  // example, 0xFFF6 becomes -10.
  hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ::ScreenToClient(m_tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(m_tree, &hit);
  return item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) ? item : nullptr;
}

LRESULT protocol_frame_window::OnDoubleClick(int, LPNMHDR header, BOOL& handled) {
  if (header->hwndFrom != m_tree) {
    handled = FALSE;
    return 0;
  }
  // Only a double click on a protocol's icon or label opens it; double clicks on folders are left
  // to the tree.
  if (get_tree_item_protocol(item_at_cursor())) SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  return 0;
}

LRESULT protocol_frame_window::OnReturn(int, LPNMHDR header, BOOL& handled) {
  if (header->hwndFrom != m_tree) {
    handled = FALSE;
    return 0;
  }
  if (selected_protocol())
    SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  else
    Orvo::beep();
  // TRUE tells the tree that Enter has been handled.
  return TRUE;
}

void protocol_frame_window::track_menu(int x, int y, const RECT* exclude, bool open_default) {
  // Shows the first submenu of the frame's menu resource through the command bar. OnIdle runs
  // first, so enabled states are current when the menu opens.
  HMENU menu = ::LoadMenuW(WTL::resource_instance(), MAKEINTRESOURCEW(IDR));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  // Open is shown as the default (bold) item only when it is requested.
  if (open_default) ::SetMenuDefaultItem(popup, ID_PROTOCOL_OPEN, FALSE);
  OnIdle();
  TPMPARAMS params{sizeof params, exclude ? *exclude : RECT{}};
  // With exclude the menu opens below or above the given rectangle without covering it; x is first
  // kept on the monitor that holds the point.
  m_bar.TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_VERPOSANIMATION | (exclude ? TPM_VERTICAL : 0),
                       zel::clamp_to_monitor_x(x, y), y, exclude ? &params : nullptr);
  ::DestroyMenu(menu);
}

LRESULT protocol_frame_window::OnRightClick(int, LPNMHDR header, BOOL& handled) {
  if (header->hwndFrom != m_tree) {
    handled = FALSE;
    return 0;
  }
  HTREEITEM item = item_at_cursor();
  // A right click away from a protocol returns TRUE, which stops the tree's default handling, so
  // folders and empty space get no menu.
  if (!get_tree_item_protocol(item)) return TRUE;
  // The item is selected first, so the menu's commands act on the item that was clicked.
  TreeView_SelectItem(m_tree, item);
  const DWORD position = ::GetMessagePos();
  track_menu(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)), nullptr, m_main_instance);
  return TRUE;
}

LRESULT protocol_frame_window::OnContextMenu(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // A click reached the tree's own handling (NM_RCLICK); here only the keys.
  if (reinterpret_cast<HWND>(wParam) != m_tree || lParam != -1) {
    handled = FALSE;
    return 0;
  }
  HTREEITEM item = selected_item();
  if (!get_tree_item_protocol(item)) return 0;
  RECT label;
  // The label's rectangle is taken in tree coordinates and mapped to the screen as two points.
  TreeView_GetItemRect(m_tree, item, &label, TRUE);
  ::MapWindowPoints(m_tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
  // From the keyboard the menu opens at the label's bottom left with Open as default, and it does
  // not cover the label.
  track_menu(label.left, label.bottom, &label, true);
  return 0;
}

}  // namespace Orvo
