/*
 * Builds the display-options and user-options dialogs. make_available_map gathers the writable
 * property values from an amplifier state's functions and channel collections, minus the values
 * already excluded. COptionsDlg shows one COptionPage tab per property name, and each page moves
 * values between an included and an excluded list box while keeping its exclusion vector in step.
 * useroptions edits three session flags. run_display_options and run_user_options work on copies
 * and write back only when the dialog ends with OK.
 */
#include "options_dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "comet/bstr.h"
#include "protocol_dialogs.h"
#include "protocol_state.h"
#include "settings_disk.h"
#include "state_walk.h"
#include "win/window.h"

namespace Orvo {

namespace {

// Adds the values of properties' writable properties to map, each value
// once per property.
void add_properties(property_map& map, ICollection* properties) {
  // map's lists may already hold values from an earlier amplifier or channel; the linear find
  // keeps each value once, so two channels offering the same value add it only once.
  for (auto& [name, values] : make_property_map(properties).m_map) {
    std::vector<wide_string>& list = map.m_map[name];
    for (auto& value : values)
      if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
  }
}

}  // namespace

property_map make_available_map(IAmplifierState* state, const property_map& excluded) {
  // bstr_key_order orders the names, and with them the tabs later built from this map.
  property_map map(bstr_key_order());
  for_each_amplifier(comet::checked(comet::com_ptr<IAmplifierState>(state)),
                     [&](const comet::com_ptr<::IAmplifier>& amplifier) {
                       ::IAmplifier* a = comet::checked(amplifier);
                       add_properties(map, get_functions(a).get());
                       for_each_channel_collection(
                           a, [&](const comet::com_ptr<ICollection>& channel) { add_properties(map, channel.get()); });
                     });
  // Exclusions are applied after all sources are gathered, so a hidden value is removed whichever
  // source added it; excluded names with no available values are skipped.
  for (const auto& [key, hidden] : excluded.m_map) {
    const auto found = map.m_map.find(key);
    if (found == map.m_map.end()) continue;
    auto& values = found->second;
    values.erase(std::remove_if(
                     values.begin(), values.end(),
                     [&](const wide_string& v) { return std::find(hidden.begin(), hidden.end(), v) != hidden.end(); }),
                 values.end());
  }
  return map;
}

}  // namespace Orvo

namespace {

std::wstring list_text(HWND list, int index) {
  const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index out of range gives LB_ERR and an empty string.
  if (length == LB_ERR) return {};
  // One extra character for the terminating null that LB_GETTEXT writes; the resize then drops it.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void fill_list(HWND list, const std::vector<Orvo::wide_string>& values) {
  for (const auto& value : values)
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wstring(value).c_str()));
  ::SendMessageW(list, LB_SETSEL, TRUE, 0);  // the first item, when there is one
}

}  // namespace

zel::layout::node_ptr COptionPage::define_layout() {
  using namespace zel::layout;
  const unsigned all = anchor_left | anchor_top | anchor_right | anchor_bottom;
  // The excluded group takes the left half of the page and the included group the right half; each
  // list fills its group box minus small margins.
  auto excluded = container(absolute(0), absolute(0), ratio(0.5))
                  << control(IDC_EXCLUDE_GROUP, all)
                  << (around_control(IDC_EXCLUDE_GROUP, -4, -9, -4, -4) << fill(IDC_EXCLUDED_LIST));
  auto included =
      container(ratio(0.5)) << control(IDC_INCLUDE_GROUP, all)
                            << (around_control(IDC_INCLUDE_GROUP, -4, -9, -4, -4) << fill(IDC_INCLUDED_LIST));
  // The buttons sit in the gap between the two group boxes: add-all and remove-all in the upper
  // half, add and remove at the bottom of the lower half.
  auto buttons =
      container(relative_dlgunit(IDC_EXCLUDE_GROUP, edge_right, 0), absolute(0),
                relative_dlgunit(IDC_INCLUDE_GROUP, edge_left, 0))
      << (container(absolute(0), absolute(0), {}, ratio(0.5))
          << control(IDC_ADD_ALL_VALUES, anchor_left | anchor_top | anchor_right)
          << control(IDC_REMOVE_ALL_VALUES, anchor_left | anchor_top | anchor_right))
      << (container(absolute(0), ratio(0.5)) << control(IDC_ADD_VALUE, anchor_left | anchor_right | anchor_bottom)
                                             << control(IDC_REMOVE_VALUE, anchor_left | anchor_right | anchor_bottom));
  return container() << excluded << included << buttons;
}

LRESULT COptionPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  initialize_layout();
  // The included list shows the available values and the excluded list the excluded ones.
  fill_list(GetDlgItem(IDC_INCLUDED_LIST), m_available);
  fill_list(GetDlgItem(IDC_EXCLUDED_LIST), m_excluded);
  // Each list box takes the caption of its group box as its own window text.
  GetDlgItem(IDC_INCLUDED_LIST).SetWindowText(GetDlgItem(IDC_INCLUDE_GROUP).GetWindowText().c_str());
  GetDlgItem(IDC_EXCLUDED_LIST).SetWindowText(GetDlgItem(IDC_EXCLUDE_GROUP).GetWindowText().c_str());
  update_buttons();
  return TRUE;
}

void COptionPage::update_buttons() {
  // A single-move button is enabled only while its source list has a selection; a move-all button
  // only while its source list has any item.
  auto count = [this](int list, UINT message) { return GetDlgItem(list).SendMessage(message) > 0; };
  GetDlgItem(IDC_ADD_VALUE).EnableWindow(count(IDC_EXCLUDED_LIST, LB_GETSELCOUNT));
  GetDlgItem(IDC_ADD_ALL_VALUES).EnableWindow(count(IDC_EXCLUDED_LIST, LB_GETCOUNT));
  GetDlgItem(IDC_REMOVE_VALUE).EnableWindow(count(IDC_INCLUDED_LIST, LB_GETSELCOUNT));
  GetDlgItem(IDC_REMOVE_ALL_VALUES).EnableWindow(count(IDC_INCLUDED_LIST, LB_GETCOUNT));
}

void COptionPage::move(bool to_included) {
  WTL::CWindow from = GetDlgItem(to_included ? IDC_EXCLUDED_LIST : IDC_INCLUDED_LIST);
  WTL::CWindow to = GetDlgItem(to_included ? IDC_INCLUDED_LIST : IDC_EXCLUDED_LIST);
  // LB_GETSELCOUNT gives LB_ERR for a single-selection list, which the <= 0 test also catches.
  const LRESULT selected = from.SendMessage(LB_GETSELCOUNT);
  if (selected <= 0) return;
  std::vector<int> indices(static_cast<std::size_t>(selected));
  from.SendMessage(LB_GETSELITEMS, indices.size(), reinterpret_cast<LPARAM>(indices.data()));
  // The order from LB_GETSELITEMS is not relied on; sorting lets the reverse loop delete from the
  // end.
  std::sort(indices.begin(), indices.end());
  // Redraw stays off during the moves so that each add and delete does not repaint; Invalidate
  // afterwards repaints both lists once.
  from.SetRedraw(FALSE);
  to.SetRedraw(FALSE);
  // Last first, so that deleting leaves the indices still to move in place.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    const std::wstring text = list_text(from, *it);
    to.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    from.SendMessage(LB_DELETESTRING, static_cast<WPARAM>(*it));
    const Orvo::wide_string value = to_wide_string(text);
    // Only the exclusions are kept as a vector here: moving a value to included removes every copy
    // of it, and moving one to excluded appends it.
    if (to_included) {
      m_excluded.erase(std::remove(m_excluded.begin(), m_excluded.end(), value), m_excluded.end());
    } else {
      m_excluded.push_back(value);
    }
  }
  to.SetRedraw(TRUE);
  from.SetRedraw(TRUE);
  from.Invalidate();
  to.Invalidate();
  update_buttons();
}

LRESULT COptionPage::OnAdd(WORD, WORD, HWND, BOOL&) {
  move(true);
  return 0;
}

LRESULT COptionPage::OnAddAll(WORD, WORD, HWND, BOOL&) {
  // wParam TRUE with index -1 selects every item, so move takes the whole list.
  GetDlgItem(IDC_EXCLUDED_LIST).SendMessage(LB_SETSEL, TRUE, -1);
  move(true);
  return 0;
}

LRESULT COptionPage::OnRemove(WORD, WORD, HWND, BOOL&) {
  move(false);
  return 0;
}

LRESULT COptionPage::OnRemoveAll(WORD, WORD, HWND, BOOL&) {
  GetDlgItem(IDC_INCLUDED_LIST).SendMessage(LB_SETSEL, TRUE, -1);
  move(false);
  return 0;
}

LRESULT COptionPage::OnSelectionChange(WORD, WORD, HWND, BOOL&) {
  update_buttons();
  return 0;
}

COptionsDlg::COptionsDlg(IAmplifierState* state, Orvo::property_map& exclusions)
    : m_state(state), m_exclusions(exclusions), m_available(Orvo::make_available_map(state, exclusions)) {}

int COptionsDlg::Run(IAmplifierState* state, Orvo::property_map& exclusions, CLogSink& log) {
  try {
    COptionsDlg dialog(state, exclusions);
    // No owner is passed in, so the dialog is owned by whichever window is active.
    const INT_PTR result = dialog.DoModal(::GetActiveWindow());
    // DoModal returns -1 when the dialog could not be made; the last error is set to out-of-memory
    // for the caller.
    if (result == -1) {
      ::SetLastError(ERROR_OUTOFMEMORY);
      return -1;
    }
    // OnOK gives 0 and OnCancel 1; run_display_options applies the exclusions only on 0.
    return static_cast<int>(result);
  } catch (...) {
    report_current_exception(log);
    // 2 marks a reported exception, distinct from Cancel's 1.
    return 2;
  }
}

zel::layout::node_ptr COptionsDlg::define_layout() { return Orvo::grow_with_buttons(IDC_OPTION_TABS); }

LRESULT COptionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  WTL::CWindow tabs = GetDlgItem(IDC_OPTION_TABS);
  Orvo::property_map keys(bstr_key_order());
  // operator[] inserts each name with an empty list, merging both sets of names in bstr_key_order.
  for (const auto& entry : m_available.m_map) keys.m_map[entry.first];
  for (const auto& entry : m_exclusions.m_map) keys.m_map[entry.first];
  for (const auto& entry : keys.m_map) {
    const Orvo::wide_string& name = entry.first;
    const auto available = m_available.m_map.find(name);
    const auto excluded = m_exclusions.m_map.find(name);
    const bool has_available = available != m_available.m_map.end() && !available->second.empty();
    const bool has_excluded = excluded != m_exclusions.m_map.end() && !excluded->second.empty();
    // A name with no values on either side gets no tab, e.g. a name left only in the exclusions
    // with an empty list.
    if (!has_available && !has_excluded) continue;
    // operator[] creates an empty list for a name missing on one side, so both arguments always
    // exist.
    auto page = std::make_unique<COptionPage>(m_exclusions.m_map[name], m_available.m_map[name]);
    // A page that cannot be created is dropped with no tab, so tab indices still match m_pages
    // indices.
    if (!page->Create(m_hWnd)) continue;
    const std::wstring text = to_wstring(name);
    page->SetWindowText(text.c_str());
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = reinterpret_cast<LPARAM>(page->m_hWnd);
    // Inserting at m_pages.size() makes tab i show m_pages[i], which show_current_page relies on.
    tabs.SendMessage(TCM_INSERTITEMW, m_pages.size(), reinterpret_cast<LPARAM>(&item));
    m_pages.push_back(std::move(page));
  }
  // Selects the first tab; with no pages, TCM_GETCURSEL later gives -1 and no page is shown.
  tabs.SendMessage(TCM_SETCURSEL, 0);
  initialize_layout();
  show_current_page();
  Orvo::set_small_icon(m_hWnd);
  return FALSE;  // the page has the focus
}

void COptionsDlg::show_current_page() {
  WTL::CWindow tabs = GetDlgItem(IDC_OPTION_TABS);
  if (!tabs) return;
  const int current = static_cast<int>(tabs.SendMessage(TCM_GETCURSEL));
  RECT area;
  tabs.GetWindowRect(&area);
  ScreenToClient(&area);
  // TCM_ADJUSTRECT with FALSE shrinks the tab control's rectangle, already in this dialog's client
  // coordinates, to its display area.
  tabs.SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    COptionPage& page = *m_pages[i];
    // Hidden pages are also disabled, which keeps their controls out of the dialog's tab order.
    if (static_cast<int>(i) == current) {
      page.SetWindowPos(HWND_TOP, area, SWP_SHOWWINDOW);
      page.EnableWindow(TRUE);
      page.SetFocus();
    } else {
      page.ShowWindow(SW_HIDE);
      page.EnableWindow(FALSE);
    }
  }
}

LRESULT COptionsDlg::OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // The layout places the tab control first; the page then fills its area.
  zel::layout::dialog_layout<COptionsDlg>::OnSize(message, wParam, lParam, handled);
  show_current_page();
  return 0;
}

LRESULT COptionsDlg::OnTabChange(int, LPNMHDR, BOOL&) {
  show_current_page();
  return 0;
}

LRESULT COptionsDlg::OnOK(WORD, WORD, HWND, BOOL&) {
  // Run's callers treat 0 as accept and any other value as no change.
  EndDialog(0);
  return 0;
}

LRESULT COptionsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(1);
  return 0;
}

zel::layout::node_ptr useroptions::define_layout() { return Orvo::grow_with_buttons(IDC_USER_OPTIONS_GROUP); }

LRESULT useroptions::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  initialize_layout();
  ::CheckDlgButton(m_hWnd, IDC_SHOW_SPLASH, m_session.m_show_spashscreen ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_OPEN_LAST, m_session.m_open_last_profile ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_SHOW_SHUTDOWN, m_session.m_show_shutdown_msg ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT useroptions::OnOK(WORD, WORD, HWND, BOOL&) {
  // The flags are read only on OK; Cancel leaves the dialog's copy as it was at creation.
  m_session.m_show_spashscreen = ::IsDlgButtonChecked(m_hWnd, IDC_SHOW_SPLASH) == BST_CHECKED;
  m_session.m_open_last_profile = ::IsDlgButtonChecked(m_hWnd, IDC_OPEN_LAST) == BST_CHECKED;
  m_session.m_show_shutdown_msg = ::IsDlgButtonChecked(m_hWnd, IDC_SHOW_SHUTDOWN) == BST_CHECKED;
  EndDialog(IDOK);
  return 0;
}

LRESULT useroptions::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

namespace Orvo {

// The dialog may be owned by a window that leaves the main frame usable, so
// the session can change while it is open: only the flags the user changed
// in the dialog are written back.
bool run_user_options(HWND owner, session_data& session, const std::function<void()>& save_session) {
  const session_data shown = session;
  useroptions dialog(shown);
  if (dialog.DoModal(owner) != IDOK) return false;
  // If the user turned only the splash flag off while open-last changed elsewhere, only the splash
  // flag is written, so the other change survives.
  for (bool session_data::*flag :
       {&session_data::m_show_spashscreen, &session_data::m_open_last_profile, &session_data::m_show_shutdown_msg}) {
    if (dialog.m_session.*flag != shown.*flag) session.*flag = dialog.m_session.*flag;
  }
  // The session is saved after every OK, even when no flag changed.
  if (save_session) save_session();
  return true;
}

bool run_display_options(IAmplifierState* state, protocol& working, CLogSink& log) {
  // The dialog edits a copy, so Cancel or a failure leaves the protocol's exclusion set untouched.
  property_map copy = working.m_exclusion_set;
  if (COptionsDlg::Run(state, copy, log) != 0) return false;
  working.set_exclusion_set(copy);
  return true;
}

}  // namespace Orvo
