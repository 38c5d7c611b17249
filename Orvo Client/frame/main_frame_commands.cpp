// The main frame's state commands: undo and redo, the clipboard, global
// deblock, reset, impedance check and the two tabs, and the loop's filter
// that turns keys into them.
#include <windows.h>

#include <algorithm>

#include "clipboard_text.h"
#include "main_frame.h"
#include "wait_cursor.h"
#include "state_text_table.h"
#include "state_walk.h"
#include "zel/errors.h"

namespace Orvo {

namespace {

// The clipboard stays open for the scope's length.
class open_clipboard {
 public:
  explicit open_clipboard(HWND owner) {
    if (!::OpenClipboard(owner)) zel::throw_win32_error(::GetLastError());
  }
  ~open_clipboard() { ::CloseClipboard(); }
  open_clipboard(const open_clipboard&) = delete;
  open_clipboard& operator=(const open_clipboard&) = delete;
};

bool is_edit_control(HWND window) {
  wchar_t name[16] = {};
  return window && ::GetClassNameW(window, name, 16) > 0 && ::lstrcmpiW(name, L"Edit") == 0;
}

}  // namespace

bool CMainFrame::command_enabled(UINT id) const {
  const std::vector<Orvo::command_state> states = Orvo::command_states(facts());
  const auto rule =
      std::find_if(states.begin(), states.end(), [&](const Orvo::command_state& s) { return s.id == id; });
  return rule == states.end() || rule->enabled;
}

// Accelerators and menu items both arrive here; an accelerator bypasses
// the menu's enabling, so the rule is asked again.
LRESULT CMainFrame::OnStateCommand(WORD, WORD id, HWND, BOOL&) {
  if (!command_enabled(id)) return 0;
  guarded(*this, [&] {
    switch (id) {
      case ID_UNDO:
        Undo();
        break;
      case ID_REDO:
        Redo();
        break;
      case ID_COPY_STATE:
        CopyAsState();
        break;
      case ID_COPY_TEXT:
        CopyAsText();
        break;
      case ID_PASTE:
        Paste();
        break;
      case ID_ACTION_GLOBAL_DEBLOCK:
        SetGlobalDeblock(!m_client.global_deblock());
        break;
      case ID_ACTION_RESET:
        Reset();
        break;
      case ID_VIEW_IMPEDANCE:
        CheckImpedance();
        break;
      case ID_SYSTEM_TAB:
        m_views->select_tab(0);
        break;
      case ID_EVENT_LOG_TAB:
        m_views->select_tab(1);
        break;
      default:
        break;
    }
  });
  return 0;
}

// The loop's filter: the accelerators (not while an edit control has the
// focus, so its own Ctrl+V, Ctrl+C and Ctrl+Z stay its own), then
// Ctrl+Space, then the views' filters and last the protocol manager's keys.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (!is_edit_control(::GetFocus()) && TranslateAccelerator(msg)) return TRUE;
  if (filter_deblock_key(*msg)) return TRUE;
  if (m_views->filter_message(msg)) return TRUE;
  return m_protocol_window.IsWindow() && m_protocol_window.IsWindowVisible() &&
         m_protocol_window.TranslateAccelerator(msg);
}

// Ctrl+Space: key-down switches global deblock on, key-up off; the key is
// taken either way. A space key-up after a taken key-down is taken also
// when Ctrl went up first, so a deblock never outlives the key.
bool CMainFrame::filter_deblock_key(const MSG& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) || msg.wParam != VK_SPACE) return false;
  const bool down = msg.message == WM_KEYDOWN;
  const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (!control && (down || !m_deblock_key_down)) return false;
  m_deblock_key_down = down;
  if (command_enabled(ID_ACTION_GLOBAL_DEBLOCK)) guarded(*this, [&] { SetGlobalDeblock(down); });
  return true;
}

void CMainFrame::CopyAsState() {
  IAmplifierState* state = comet::checked(m_client.held_state());
  const comet::bstr_t text = get_state_string(state);
  Orvo::copy_text_to_clipboard(m_hWnd, std::wstring_view(text.c_str(), text.length()));
}

void CMainFrame::CopyAsText() {
  const state_text_table table(comet::checked(m_client.held_state()));
  const std::wstring text = table.text();
  Orvo::copy_text_to_clipboard(m_hWnd, text);
}

// The clipboard's text up to its NUL, but never past its block (a block
// from another program may lack the NUL); the clipboard is closed before
// the text is sent.
void CMainFrame::Paste() {
  if (!m_client.connected()) return;
  comet::bstr_t text;
  bool found = false;
  {
    open_clipboard clipboard(m_hWnd);
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    const wchar_t* chars = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : nullptr;
    if (chars) {
      const std::size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
      const std::size_t length = static_cast<std::size_t>(std::find(chars, chars + limit, L'\0') - chars);
      text = comet::bstr_t(chars, length);
      ::GlobalUnlock(data);
      found = true;
    }
  }
  if (found) ApplyState(text.in());
}

void CMainFrame::Reset() {
  wait_cursor waiting;
  Log(L"Reset command issued", log_information, 0);
  m_client.reset();
}

void CMainFrame::CheckImpedance() { m_client.CheckImpedance(m_views->selected_tree_item()); }

}  // namespace Orvo
