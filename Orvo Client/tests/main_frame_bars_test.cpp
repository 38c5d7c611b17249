// The main frame's toolbar, the toggles of its bars, and the Help menu's
// documents, support mail and web page (through the shell's seam, and once
// with the real shell).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comet/error.h"
#include "core/frame_rules.h"
#include "help_commands.h"
#include "main_frame_test_support.h"
#include "registry/registry_key.h"
#include "system_info.h"
#include "ui_seams.h"

namespace {

// Separators read back as 0.
const std::vector<int> toolbar_order = {
    0x8065, 0, 0x8046, 0x8047, 0,      0x8033, 0x8034, 0,      0x8026, 0x8024, 0x8027, 0, 0x8004, 0x8005,
    0x8043, 0, 0x800D, 0,      0x8013, 0x8012, 0,      0x801E, 0x8038, 0,      0x801D, 0, 0xE140,
};

// Reads the buttons in position order through TB_BUTTONCOUNT and TB_GETBUTTON, so the result lines
// up element by element with toolbar_order. A separator is written as 0 whatever its idCommand
// holds, which is how the zeros in toolbar_order match.
std::vector<int> toolbar_commands(HWND toolbar) {
  std::vector<int> ids;
  const auto count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    ::SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
    ids.push_back((button.fsStyle & BTNS_SEP) ? 0 : button.idCommand);
  }
  return ids;
}

// Finds the rebar band with ID 0xEB01 in the frame's m_hWndToolBar and reads only its style and
// child window. If RB_IDTOINDEX returns -1, the zeroed struct comes back, so hwndChild is null and
// RBBS_HIDDEN is clear, and the assertions on it fail rather than crash.
REBARBANDINFOW toolbar_band(const CMainFrame& frame) {
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD;
  const LRESULT index = ::SendMessageW(frame.m_hWndToolBar, RB_IDTOINDEX, 0xEB01, 0);
  if (index >= 0) ::SendMessageW(frame.m_hWndToolBar, RB_GETBANDINFOW, index, reinterpret_cast<LPARAM>(&band));
  return band;
}

// Tests WS_VISIBLE in the window's own style rather than calling IsWindowVisible, which also
// requires every parent to be visible, so only the bar's own flag is judged.
bool shown(HWND window) { return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

TEST(FrameToolbar, HoldsTheButtonsInTheirGroupsInBandEB01BesideTheCommandBar) {
  frame_testing::frame_fixture fixture;
  CMainFrame& frame = fixture.frame;
  ASSERT_NE(frame.toolbar(), nullptr);
  EXPECT_EQ(toolbar_commands(frame.toolbar()), toolbar_order);
  EXPECT_EQ(toolbar_band(frame).hwndChild, frame.toolbar());
  const auto images = reinterpret_cast<HIMAGELIST>(::SendMessageW(frame.toolbar(), TB_GETIMAGELIST, 0, 0));
  const auto hot = reinterpret_cast<HIMAGELIST>(::SendMessageW(frame.toolbar(), TB_GETHOTIMAGELIST, 0, 0));
  // 18 images in each list, the same as the number of non-separator entries in toolbar_order; its
  // other 9 entries are separators.
  EXPECT_EQ(::ImageList_GetImageCount(images), 18);
  EXPECT_EQ(::ImageList_GetImageCount(hot), 18);
  // The command bar draws an image beside every toolbar command and the
  // commands that have their own icon.
  for (int id : toolbar_order) {
    if (id) {
      EXPECT_GE(frame.m_CmdBar.GetImageIndex(id), 0) << std::hex << id;
    }
  }
  // These commands have no toolbar button but must still have a command-bar image.
  for (int id : {0x802D, 0xE141, 0x802C, 0x803B, 0x8067})
    EXPECT_GE(frame.m_CmdBar.GetImageIndex(id), 0) << std::hex << id;
}

TEST(FrameToolbar, ButtonStatesFollowTheIdleRules) {
  frame_testing::frame_fixture fixture;
  CMainFrame& frame = fixture.frame;
  // A history entry is pushed directly so that Undo has a reason to be enabled even though no
  // server is connected.
  frame.client().undo_history().push_back(comet::bstr_t(std::wstring(L"earlier")));
  // The condition never holds, so this simply pumps messages for 300 ms, letting the frame's
  // startup and its failed connection finish before any state is read.
  frame_testing::pump_until([] { return false; }, 300);
  // The failed connection's error showed the event log; back to the system tab.
  frame.SendMessage(WM_COMMAND, ID_SYSTEM_TAB);
  // The idle turn runs after the switch back to the system tab, so the button states it sets come
  // from the facts of that tab.
  frame.OnIdle();
  int compared = 0;
  // Each rule that command_states gives for the frame's present facts is checked against its
  // toolbar button; rules for commands without a button are skipped. At least 10 must be compared,
  // so a rule set that loses most toolbar commands fails here instead of passing with nothing
  // checked.
  for (const Orvo::command_state& rule : Orvo::command_states(frame.facts())) {
    const auto at = std::find(toolbar_order.begin(), toolbar_order.end(), static_cast<int>(rule.id));
    if (at == toolbar_order.end()) continue;
    ++compared;
    EXPECT_EQ(::SendMessageW(frame.toolbar(), TB_ISBUTTONENABLED, rule.id, 0) != 0, rule.enabled)
        << std::hex << rule.id;
    EXPECT_EQ(::SendMessageW(frame.toolbar(), TB_ISBUTTONCHECKED, rule.id, 0) != 0, rule.checked)
        << std::hex << rule.id;
  }
  EXPECT_GE(compared, 10);
  // Without a server: Undo is enabled by its history, Paste and Global Deblock are not.
  EXPECT_NE(::SendMessageW(frame.toolbar(), TB_ISBUTTONENABLED, 0x8033, 0), 0);
  EXPECT_EQ(::SendMessageW(frame.toolbar(), TB_ISBUTTONENABLED, 0x8027, 0), 0);
  EXPECT_EQ(::SendMessageW(frame.toolbar(), TB_ISBUTTONENABLED, 0x8013, 0), 0);
  EXPECT_NE(::SendMessageW(frame.toolbar(), TB_ISBUTTONCHECKED, 0x8004, 0), 0);
}

TEST(FrameBars, ASessionWithHiddenBarsStartsWithThemHiddenAndTheTogglesShowThem) {
  // The false argument holds creation back, so the session flags below are in place before create
  // reads them.
  frame_testing::frame_fixture fixture(nullptr, false);
  CMainFrame& frame = fixture.frame;
  frame.m_session.m_show_toolbar = false;
  frame.m_session.m_show_statusbar = false;
  fixture.create();
  // A hidden toolbar is its rebar band marked RBBS_HIDDEN, so the band's style is read rather than
  // the toolbar window's.
  EXPECT_TRUE(toolbar_band(frame).fStyle & RBBS_HIDDEN);
  EXPECT_FALSE(shown(frame.m_hWndStatusBar));
  frame.SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_TRUE(frame.m_session.m_show_toolbar);
  EXPECT_FALSE(toolbar_band(frame).fStyle & RBBS_HIDDEN);
  frame.SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(frame.m_session.m_show_statusbar);
  EXPECT_TRUE(shown(frame.m_hWndStatusBar));
  // The second press of each toggle hides its bar again, showing that the commands toggle rather
  // than only show.
  frame.SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  frame.SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame.m_session.m_show_toolbar);
  EXPECT_TRUE(toolbar_band(frame).fStyle & RBBS_HIDDEN);
  EXPECT_FALSE(frame.m_session.m_show_statusbar);
  EXPECT_FALSE(shown(frame.m_hWndStatusBar));
}

// The shell's calls and the boxes shown while it lives; the shell answers
// `result` with `error`.
class help_seams {
 public:
  // Installs the shell-execute and message-box hooks for this object's lifetime. Each shell call
  // is copied out, with a null verb recorded as "<null>" so it differs from an empty one; the hook
  // sets m_error as the last error before returning m_result, so a failure path that reads
  // GetLastError sees that code. Every box is answered IDOK.
  explicit help_seams(BOOL result = TRUE, DWORD error = 0) : m_result(result), m_error(error) {
    Orvo::set_shell_execute_call([this](SHELLEXECUTEINFOW* info) {
      calls.push_back({info->fMask, info->hwnd, info->lpVerb ? info->lpVerb : L"<null>",
                       info->lpFile ? info->lpFile : L"", info->nShow});
      ::SetLastError(m_error);
      return m_result;
    });
    Orvo::set_message_box_hook([this](const MSGBOXPARAMSW& box) {
      boxes.push_back({box.lpszText, box.lpszCaption, box.dwStyle});
      return IDOK;
    });
  }
  // Clears both hooks so that later code reaches the real calls; the lambdas capture this, so they
  // must not be left installed past the object.
  ~help_seams() {
    Orvo::set_shell_execute_call({});
    Orvo::set_message_box_hook({});
  }
  struct call {
    ULONG mask;
    HWND owner;
    std::wstring verb, file;
    int show;
  };
  struct box {
    std::wstring text, caption;
    DWORD style;
  };
  std::vector<call> calls;
  std::vector<box> boxes;

 private:
  BOOL m_result;
  DWORD m_error;
};

// The documents key as a test sets it, removed afterwards.
class documents {
 public:
  // The key is deleted both before and after each test, so each test starts without a documents
  // key and leaves none behind.
  documents() { orvo::registry::key::delete_tree(HKEY_LOCAL_MACHINE, Orvo::documents_key); }
  ~documents() { orvo::registry::key::delete_tree(HKEY_LOCAL_MACHINE, Orvo::documents_key); }
  // Creates the key if it does not exist. The ASSERTs return only from set, not from the calling
  // test, so a test continues after a failed write.
  void set(const wchar_t* name, const std::wstring& path) {
    auto key = orvo::registry::key::create(HKEY_LOCAL_MACHINE, Orvo::documents_key);
    ASSERT_TRUE(key);
    ASSERT_EQ(key.write_string(name, path), ERROR_SUCCESS);
  }
};

// Three failing cases are covered in turn: no key at all, an empty Manual value, and no ProgRef
// value. Each one shows the same box, whose text ends after the CRLF because there is no path to
// append, and none of them reaches the shell.
TEST(FrameHelp, AMissingOrEmptyDocumentShowsTheFailureBoxWithoutCallingTheShell) {
  frame_testing::frame_fixture fixture;
  documents registry;
  help_seams seams;
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_TOPICS);  // no key at all
  registry.set(L"Manual", L"");
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_TOPICS);
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_PROGREF);  // no value
  EXPECT_TRUE(seams.calls.empty());
  ASSERT_EQ(seams.boxes.size(), 3u);
  for (const auto& box : seams.boxes) {
    EXPECT_EQ(box.text, L"Unable to execute command\r\n");
    EXPECT_EQ(box.caption, L"Orvo");
    EXPECT_TRUE(box.style & MB_USERICON);
  }
}

TEST(FrameHelp, ANamedDocumentIsOpenedWithTheOpenVerb) {
  frame_testing::frame_fixture fixture;
  documents registry;
  registry.set(L"ProgRef", L"C:\\docs\\reference.chm");
  help_seams seams;
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_PROGREF);
  ASSERT_EQ(seams.calls.size(), 1u);
  EXPECT_EQ(seams.calls[0].verb, L"open");
  EXPECT_EQ(seams.calls[0].file, L"C:\\docs\\reference.chm");
  EXPECT_EQ(seams.calls[0].show, SW_SHOWDEFAULT);
  EXPECT_TRUE(seams.boxes.empty());
}

// Only the box hook is installed here, so the real shell is asked to open a path in a folder that
// does not exist. The resulting box carries that path after the CRLF.
TEST(FrameHelp, AManualTheRealShellCannotOpenShowsTheBoxWithItsPath) {
  frame_testing::frame_fixture fixture;
  documents registry;
  const std::wstring path = L"C:\\no such folder\\Orvo User Guide.pdf";
  registry.set(L"Manual", path);
  std::vector<std::wstring> texts, captions;
  Orvo::set_message_box_hook([&](const MSGBOXPARAMSW& box) {
    texts.push_back(box.lpszText);
    captions.push_back(box.lpszCaption);
    return IDOK;
  });
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_TOPICS);
  Orvo::set_message_box_hook({});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"Unable to execute command\r\n" + path);
  EXPECT_EQ(captions[0], L"Orvo");
}

TEST(FrameHelp, TheSupportMailLinkIsOpenedAndLoggedWithItsLength) {
  frame_testing::frame_fixture fixture;
  CMainFrame& frame = fixture.frame;
  help_seams seams;
  frame.SendMessage(WM_COMMAND, ID_HELP_MAIL);
  ASSERT_EQ(seams.calls.size(), 1u);
  const std::wstring link = seams.calls[0].file;
  // Only the start of the link is fixed. The operating system text that follows depends on the
  // machine, so the rest is searched for the client's own line instead of being compared whole.
  const std::wstring prefix =
      L"mailto:support@quarnell.example?subject=Orvo&body=Insert%20message%20here...%0D%0A%0D%0AOS%20";
  EXPECT_EQ(link.substr(0, prefix.size()), prefix);
  EXPECT_NE(link.find(L"%0D%0AOrvoClient%201.0.0%0D%0A"), std::wstring::npos) << link;
  EXPECT_EQ(seams.calls[0].owner, frame.m_hWnd);
  const frame_log_record last = frame.log_records().back();
  // The sent link is logged as text at level 1, with its length in the code field, so the record
  // is compared against the exact link that reached the shell.
  EXPECT_EQ(last, (frame_log_record{link, 1, static_cast<HRESULT>(link.size())}));
}

TEST(FrameHelp, ASupportMailTheShellRefusesIsLoggedAsAnErrorWithTheSystemText) {
  frame_testing::frame_fixture fixture;
  CMainFrame& frame = fixture.frame;
  // The shell reports FALSE and ERROR_NO_ASSOCIATION. Exactly one record is added, at level 3,
  // carrying the HRESULT of that error and the system's message text for it.
  help_seams seams(FALSE, ERROR_NO_ASSOCIATION);
  const std::size_t before = frame.log_records().size();
  frame.SendMessage(WM_COMMAND, ID_HELP_MAIL);
  ASSERT_EQ(frame.log_records().size(), before + 1);
  const HRESULT hr = HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
  EXPECT_EQ(frame.log_records().back(), (frame_log_record{comet::system_message(hr), 3, hr}));
}

TEST(FrameHelp, TheWebItemOpensTheHomePageWithTheDefaultVerb) {
  frame_testing::frame_fixture fixture;
  help_seams seams;
  fixture.frame.SendMessage(WM_COMMAND, ID_HELP_WEB);
  ASSERT_EQ(seams.calls.size(), 1u);
  EXPECT_EQ(seams.calls[0].file, L"https://www.quarnell.example/");
  EXPECT_EQ(seams.calls[0].verb, L"<null>");
  EXPECT_EQ(seams.calls[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(seams.calls[0].owner, fixture.frame.m_hWnd);
  // The web call passes a null verb, SW_SHOWNORMAL and SEE_MASK_FLAG_NO_UI, so the shell itself
  // shows no error dialog if it fails.
  EXPECT_TRUE(seams.calls[0].mask & SEE_MASK_FLAG_NO_UI);
}

}  // namespace
