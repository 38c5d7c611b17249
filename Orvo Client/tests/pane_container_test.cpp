// The titled pane holder: its window, title, close button, client and the
// messages it passes up to its parent.
#include "pane_container.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win_test_support.h"

using namespace Orvo;

namespace {

// One message the recording parent received, kept with its parameters so a test can inspect it
// after the send has returned.
struct seen_message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Read while the message is being handled, because lParam is only a pointer to the sender's
  // header; it stays 0 for the other two message kinds.
  UINT notify_code;  // WM_NOTIFY: the header's code
};

// Shared by recording_procedure and the tests. It is cleared when a recording_parent is built, and
// again wherever a test wants only the messages that follow.
std::vector<seen_message> g_seen;

// Records only the three messages a pane is expected to pass up, and hands everything else to
// DefWindowProcW. It answers WM_DRAWITEM with TRUE so a test can see that the parent's result
// travels back through the pane to the original sender.
LRESULT CALLBACK recording_procedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_COMMAND || uMsg == WM_NOTIFY || uMsg == WM_DRAWITEM) {
    const UINT code = uMsg == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
    g_seen.push_back({uMsg, wParam, lParam, code});
    return uMsg == WM_DRAWITEM ? TRUE : 0;
  }
  return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A top-level window that records what its children send it.
class recording_parent {
 public:
  // Registers the class on every construction. A repeated RegisterClassW of the same name fails,
  // but the class from the first call stays usable, so every test can still create its parent.
  recording_parent() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recording_procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PaneContainerTestParent";
    ::RegisterClassW(&wc);
    // The window is 400 by 300 at the origin, which is large enough for the 300 by 240 pane used
    // below.
    m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 300,
                               nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(m_hWnd, SW_SHOWNA);  // buttons are clicked as a user clicks them
    // Any messages recorded while the parent was being set up are dropped, so each test starts
    // with an empty record.
    g_seen.clear();
  }
  ~recording_parent() { ::DestroyWindow(m_hWnd); }
  operator HWND() const noexcept { return m_hWnd; }

 private:
  HWND m_hWnd;
};

// Reads at most 255 characters and builds the string from the returned count, so no trailing nulls
// from the buffer end up in the result.
std::wstring text_of(HWND window) {
  wchar_t text[256] = L"";
  const int n = ::GetWindowTextW(window, text, 256);
  return std::wstring(text, static_cast<std::size_t>(n));
}

TEST(PaneContainer, IsAVisibleClippingChildOfItsOwnClassWithAnEmptyTitle) {
  recording_parent parent;
  CZELPaneContainer pane;
  ASSERT_TRUE(pane.Create(parent, RECT{0, 0, 200, 100}));
  wchar_t name[64] = L"";
  ::GetClassNameW(pane.m_hWnd, name, 64);
  EXPECT_STREQ(name, L"CZELPaneContainer");
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(pane.m_hWnd, GWL_STYLE));
  const DWORD wanted = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  // Masks the style so that only the wanted bits are compared; any other style bits the pane adds
  // do not matter.
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(::GetParent(pane.m_hWnd), static_cast<HWND>(parent));
  EXPECT_EQ(text_of(pane.m_hWnd), L"");
}

// An 80-character title is kept whole. A longer one, such as the 17-character prefix plus 90 x's
// (107 in all), is cut to its first 80 characters.
TEST(PaneContainer, TheTitleKeepsAtMostEightyCharacters) {
  recording_parent parent;
  CZELPaneContainer pane;
  ASSERT_TRUE(pane.Create(parent));
  const std::wstring eighty(80, L'e');
  ::SetWindowTextW(pane.m_hWnd, eighty.c_str());
  EXPECT_EQ(text_of(pane.m_hWnd), eighty);
  const std::wstring long_title = L"Secondary View - " + std::wstring(90, L'x');
  ::SetWindowTextW(pane.m_hWnd, long_title.c_str());
  EXPECT_EQ(text_of(pane.m_hWnd), long_title.substr(0, 80));
}

TEST(PaneContainer, ACloseClickSendsTheCloseCommandWithTheContainerToTheParent) {
  recording_parent parent;
  CZELPaneContainer pane(true);
  ASSERT_TRUE(pane.Create(parent, RECT{0, 0, 200, 100}));
  ASSERT_NE(pane.close_button(), nullptr);
  ::SendMessageW(pane.close_button(), BM_CLICK, 0, 0);
  orvo::testing::pump_messages();
  // Exactly one message is expected: a WM_COMMAND carrying the close command, whose lParam is the
  // pane window rather than the button.
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(0xE152));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].lParam), pane.m_hWnd);

  // A pane constructed with false never gets a close button.
  CZELPaneContainer plain(false);
  ASSERT_TRUE(plain.Create(parent));
  EXPECT_EQ(plain.close_button(), nullptr);
}

TEST(PaneContainer, TheClientFillsAllBelowTheTitleBar) {
  recording_parent parent;
  CZELPaneContainer pane;
  ASSERT_TRUE(pane.Create(parent, RECT{0, 0, 200, 100}));
  HWND client = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  // SetClient moves the client under the pane, even though the client was created as a child of
  // the outer parent.
  pane.SetClient(client);
  EXPECT_EQ(::GetParent(client), pane.m_hWnd);
  ::MoveWindow(pane.m_hWnd, 0, 0, 300, 240, TRUE);
  RECT inside{}, placed{};
  ::GetClientRect(pane.m_hWnd, &inside);
  ::GetWindowRect(client, &placed);
  ::MapWindowPoints(nullptr, pane.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_GT(pane.title_height(), 0);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, pane.title_height());
  EXPECT_EQ(placed.right, inside.right);
  EXPECT_EQ(placed.bottom, inside.bottom);
}

TEST(PaneContainer, TheChildrensCommandsNotificationsAndDrawingReachTheParent) {
  recording_parent parent;
  CZELPaneContainer pane(false);
  ASSERT_TRUE(pane.Create(parent, RECT{0, 0, 200, 100}));
  HWND client = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, pane.m_hWnd,
                                  reinterpret_cast<HMENU>(7), ::GetModuleHandleW(nullptr), nullptr);
  pane.SetClient(client);
  // Clears whatever was recorded while the edit was created and attached, so only the three sends
  // below are counted.
  g_seen.clear();
  ::SendMessageW(pane.m_hWnd, WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), reinterpret_cast<LPARAM>(client));
  // The header fields are the sender window, its id 7, and the notification code.
  NMHDR header{client, 7, NM_DBLCLK};
  ::SendMessageW(pane.m_hWnd, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
  DRAWITEMSTRUCT item{};
  item.CtlID = 7;
  item.hwndItem = client;
  const LRESULT drawn = ::SendMessageW(pane.m_hWnd, WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item));
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen[0].wParam, MAKEWPARAM(7, EN_CHANGE));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].lParam), client);
  EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(g_seen[1].notify_code, static_cast<UINT>(NM_DBLCLK));
  EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_DRAWITEM));
  // The result is TRUE only because recording_procedure returns TRUE for WM_DRAWITEM and the pane
  // passes that result back.
  EXPECT_EQ(drawn, TRUE);  // the parent's answer comes back
}

}  // namespace
