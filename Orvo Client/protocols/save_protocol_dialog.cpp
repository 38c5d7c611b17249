/*
 * Runs the Save As dialog modally, with a protocol manager created in place of a placeholder
 * control. The name edit, the two library radio buttons and the tree's selection are kept in step
 * in both directions. Typing selects in the tree, and a tree selection reaches take_selection
 * through m_on_selection_changed. m_setting_text stops programmatic text changes from re-entering
 * OnNameChange, and m_typing stops a selection made by typing from overwriting the typed text. OK
 * validates the name and confirms any overwrite before the dialog ends.
 */
#include "save_protocol_dialog.h"

#include <cwctype>

#include "orvo_module.h"
#include "protocol_commands.h"
#include "protocol_dialogs.h"
#include "settings_disk.h"
#include "ui_seams.h"

INT_PTR save_protocol_dialog::run(HWND owner) {
  WTL::CMessageLoop* loop = _Module.GetMessageLoop();
  // Without a message loop no dialog is made, and that -1 is reported like a failed DoModal, with
  // ERROR_OUTOFMEMORY as the last error.
  const INT_PTR result = loop ? DoModal(*loop, owner) : -1;
  if (result == -1) ::SetLastError(ERROR_OUTOFMEMORY);
  return result;
}

// m_name keeps the text as typed, apart from leading white space, and trim_protocol_name trims it
// further for callers and for lookups.
std::wstring save_protocol_dialog::name() const { return to_wstring(Orvo::trim_protocol_name(to_wide_string(m_name))); }

zel::layout::node_ptr save_protocol_dialog::define_layout() {
  using namespace zel::layout;
  return container() << control(IDC_MANAGER_PLACE, anchor_left | anchor_top | anchor_right | anchor_bottom)
                     << control(IDC_PROTOCOL_NAME, anchor_left | anchor_right | anchor_bottom)
                     << control(IDC_COMMON_LIBRARY, anchor_bottom) << control(IDC_USER_LIBRARY, anchor_bottom)
                     << control(IDC_NAME_LABEL, anchor_bottom) << control(IDOK, anchor_right | anchor_bottom)
                     << control(IDCANCEL, anchor_right | anchor_bottom);
}

LRESULT save_protocol_dialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // The manager takes the placeholder's place and identifier.
  WTL::CWindow place = GetDlgItem(IDC_MANAGER_PLACE);
  RECT area;
  place.GetWindowRect(&area);
  ScreenToClient(&area);
  // The placeholder's rectangle is read and converted to client coordinates before the placeholder
  // is destroyed, so the manager appears exactly where it was.
  place.DestroyWindow();
  if (m_manager.create(m_hWnd, area)) {
    m_manager.SetWindowLongPtr(GWLP_ID, IDC_MANAGER_PLACE);
    // Placing the manager right after the common-library button in the z-order fixes where it
    // falls in the dialog's tab order.
    m_manager.SetWindowPos(GetDlgItem(IDC_COMMON_LIBRARY), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_manager.m_on_selection_changed = [this] { take_selection(); };
  }
  // The layout is set up only after the manager carries the placeholder's identifier, which
  // define_layout anchors on all four sides.
  initialize_layout();
  Orvo::set_small_icon(m_hWnd);
  ::CheckRadioButton(m_hWnd, IDC_COMMON_LIBRARY, IDC_USER_LIBRARY, m_user ? IDC_USER_LIBRARY : IDC_COMMON_LIBRARY);
  // The proposed protocol is selected first. take_selection below may then replace the proposed
  // name with the selected protocol's name and set the library from the selection.
  if (m_manager.IsWindow()) m_manager.select(m_user, m_name);
  set_name_text(m_name);
  take_selection();
  OnIdle();
  return TRUE;
}

void save_protocol_dialog::set_name_text(const std::wstring& text) {
  // EN_CHANGE fires for this text too; the flag makes OnNameChange ignore it.
  m_setting_text = true;
  ::SetDlgItemTextW(m_hWnd, IDC_PROTOCOL_NAME, text.c_str());
  m_setting_text = false;
}

void save_protocol_dialog::take_selection() {
  if (!m_manager.IsWindow()) return;
  // A folder selection yields no protocol, so the name stays; its library is still taken below.
  if (const auto place = m_manager.selected_protocol()) {
    m_name = to_wstring(place->name);
    // While typing, m_name follows the matched protocol, but the edit keeps the user's text.
    if (!m_typing) set_name_text(m_name);
  }
  if (const auto user = m_manager.selected_library()) {
    m_user = *user;
    ::CheckRadioButton(m_hWnd, IDC_COMMON_LIBRARY, IDC_USER_LIBRARY, m_user ? IDC_USER_LIBRARY : IDC_COMMON_LIBRARY);
  }
}

LRESULT save_protocol_dialog::OnNameChange(WORD, WORD, HWND, BOOL&) {
  if (m_setting_text) return 0;
  // Text longer than 1023 characters is cut off.
  wchar_t buffer[1024] = L"";
  ::GetDlgItemTextW(m_hWnd, IDC_PROTOCOL_NAME, buffer, 1024);
  const std::wstring text = buffer;
  std::size_t first = 0;
  while (first < text.size() && std::iswspace(text[first])) ++first;
  m_name = text.substr(first);
  // Leading white space is refused: for example, " abc" becomes "abc", the edit is rewritten
  // without re-entering this handler, and a beep sounds. Trailing spaces stay in m_name until
  // name() trims them.
  if (m_name != text) {
    set_name_text(m_name);
    Orvo::beep();
  }
  // The selection this makes leaves the text as typed.
  m_typing = true;
  if (m_manager.IsWindow()) m_manager.select(m_user, name());
  m_typing = false;
  return 0;
}

LRESULT save_protocol_dialog::OnLibraryClicked(WORD, WORD id, HWND, BOOL&) {
  // The radio button and m_user change only through take_selection, when this select moves the
  // tree's selection.
  if (m_manager.IsWindow()) m_manager.select(id == IDC_USER_LIBRARY, name());
  return 0;
}

LRESULT save_protocol_dialog::OnOK(WORD, WORD, HWND, BOOL&) {
  // A duplicate name is checked with the trimmed name, and any answer other than Yes keeps the
  // dialog open.
  if (!Orvo::is_valid_protocol_name(to_wide_string(m_name))) return 0;
  if (m_libraries && m_libraries->library(m_user).contains(to_wide_string(name())) &&
      Orvo::message_box(m_hWnd, L"Overwrite existing protocol?", L"Warning", MB_YESNO | MB_USERICON) != IDYES)
    return 0;
  EndDialog(IDOK);
  return 0;
}

LRESULT save_protocol_dialog::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

BOOL save_protocol_dialog::PreTranslateMessage(MSG* msg) {
  // The manager sees messages first, so Del and F2 reach the tree before dialog navigation takes
  // them.
  if (m_manager.IsWindow() && m_manager.TranslateAccelerator(msg)) return TRUE;
  return zel::modal_idle<save_protocol_dialog>::PreTranslateMessage(msg);
}

BOOL save_protocol_dialog::OnIdle() {
  // This is checked again at every idle pass, so the button tracks each edit.
  GetDlgItem(IDOK).EnableWindow(Orvo::is_valid_protocol_name(to_wide_string(m_name)));
  return FALSE;
}

namespace Orvo {

bool store_protocol_reporting(HWND owner, protocol_libraries& libraries, bool user, const std::wstring& name,
                              const protocol& working) {
  // Whatever report_change returns is passed on as the saved flag.
  return report_change(owner, store_protocol(libraries, user, to_wide_string(name), working));
}

}  // namespace Orvo
