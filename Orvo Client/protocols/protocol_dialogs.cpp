/*
 * Implements the delete question and the comment editor, plus a layout helper and an icon helper
 * for other dialogs. The comment editor keeps the comment it was opened with and enables OK only
 * while the edit's text differs from it. On either button it copies the edit's text into m_text
 * before ending, so the caller reads m_text after DoModal and acts on it only for IDOK.
 */
#include "protocol_dialogs.h"

#include <vector>

LRESULT delete_protocol_dialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT delete_protocol_dialog::OnEnd(WORD, WORD id, HWND, BOOL&) {
  // The button's id becomes DoModal's result, so the caller gets IDYES or IDCANCEL.
  EndDialog(id);
  return 0;
}

namespace Orvo {

zel::layout::node_ptr grow_with_buttons(int id) {
  using namespace zel::layout;
  return container() << control(id, anchor_left | anchor_top | anchor_right | anchor_bottom)
                     << control(IDOK, anchor_right | anchor_bottom) << control(IDCANCEL, anchor_right | anchor_bottom);
}

void set_small_icon(HWND dialog) {
  const HICON icon = static_cast<HICON>(
      ::LoadImageW(WTL::resource_instance(), MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  if (icon) ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

zel::layout::node_ptr comment_editor_dialog::define_layout() { return grow_with_buttons(IDC_COMMENT_TEXT); }

LRESULT comment_editor_dialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  initialize_layout();
  CenterWindow(GetParent());
  WTL::CWindow edit = GetDlgItem(IDC_COMMENT_TEXT);
  // The edit takes no more than max_length characters, so text() below can always read it whole.
  edit.SendMessage(EM_LIMITTEXT, max_length);
  edit.SetWindowText(m_comment.c_str());
  // OK starts disabled because the text still equals the comment until the first EN_CHANGE.
  GetDlgItem(IDOK).EnableWindow(FALSE);
  return TRUE;
}

LRESULT comment_editor_dialog::OnChange(WORD, WORD, HWND, BOOL&) {
  GetDlgItem(IDOK).EnableWindow(text() != m_comment);
  return 0;
}

LRESULT comment_editor_dialog::OnEnd(WORD, WORD id, HWND, BOOL&) {
  m_text = text();
  EndDialog(id);
  return 0;
}

std::wstring comment_editor_dialog::text() const {
  // One extra slot holds the terminator: GetDlgItemTextW copies at most max_length characters plus
  // a null and returns the count without it; a failure returns 0 and gives an empty string.
  std::vector<wchar_t> buffer(max_length + 1);
  const int length = ::GetDlgItemTextW(m_hWnd, IDC_COMMENT_TEXT, buffer.data(), max_length + 1);
  return std::wstring(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace Orvo
