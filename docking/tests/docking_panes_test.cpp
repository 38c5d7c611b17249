// Docking panes under wine64: the holders' captions and frames as they
// dock and float, their answers to docking requests, the caption double
// click, the caption drag driven by posted input, hiding and showing
// again, and the position records they give and take.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/caption.h"
#include "docking_frame_fixture.h"
#include "tab_docking_box.h"
#include "tab_window_holder.h"
#include "win/hook.h"

namespace dockwins::testing {
namespace {

using namespace dock_flags;

// A pane's view: a child window that reports a chosen minimum size and
// records the messages it is sent that the pane passes on.
class CViewWindow : public WTL::CWindowImpl<CViewWindow, WTL::CWindow, WTL::CNullTraits> {
 public:
  static WTL::window_class class_traits() { return {L"Orvo.Test.PaneView", CS_DBLCLKS, COLOR_WINDOW + 1}; }
  // The minimum track size this view reports; zero by default, so a view imposes nothing until a
  // test sets it, as the minimum track size test does with 150 by 70.
  POINT minimum{0, 0};
  BEGIN_MSG_MAP(CViewWindow)
  MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
  END_MSG_MAP()

 private:
  // Only ptMinTrackSize is overwritten; every other MINMAXINFO field keeps whatever the sender put
  // there, so the pane's own answer is what the test checks.
  LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = minimum;
    return 0;
  }
};

// Four floating holders, each filled by its own view, over the docking frame the base fixture
// makes; tests that need them docked call DockAll first.
class DockingPanes : public DockingFrame {
 protected:
  void SetUp() override {
    // The base SetUp must run first: the panes are created with `frame` as their docking frame.
    DockingFrame::SetUp();
    const wchar_t* names[] = {L"Top", L"Bottom", L"Left", L"Right"};
    for (int i = 0; i < 4; ++i) {
      // The rectangles are 160 by 120 and shifted 20 pixels apart per pane, so no two floating
      // panes lie exactly on each other; the names become the window texts the tab strip later
      // shows.
      ASSERT_TRUE(panes[i].Create(frame, RECT{100 + 20 * i, 100, 260 + 20 * i, 220}, names[i]));
      ASSERT_TRUE(views[i].Create(panes[i], RECT{0, 0, 10, 10}, nullptr, WS_CHILD | WS_VISIBLE));
      // Called once both windows exist, so SetClient reaches FitClient and sizes the 10 by 10 view
      // to the pane's client area.
      panes[i].SetClient(views[i]);
    }
  }
  // Panes still alive are destroyed before the frame; the IsWindow check is needed because some
  // tests destroy a pane themselves.
  void TearDown() override {
    for (CRq4TabWindowHolder& pane : panes)
      if (pane.IsWindow()) pane.DestroyWindow();
    DockingFrame::TearDown();
  }

  // Top row 80, bottom row 60, left column 100 and right column 90: later tests read these extents
  // back, e.g. a row_extent of 100 for panes[2].
  void DockAll() {
    ASSERT_TRUE(frame.Dock(panes[0], BeforeCentre | OwnRow, 80));
    ASSERT_TRUE(frame.Dock(panes[1], OwnRow, 60));
    ASSERT_TRUE(frame.Dock(panes[2], Inner | BeforeCentre | OwnRow, 100));
    ASSERT_TRUE(frame.Dock(panes[3], Inner | OwnRow, 90));
  }

  // Both helpers give screen coordinates, so a window rectangle and a client rectangle can be
  // compared directly.
  static zel::rect WindowRect(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    return ToRect(r);
  }
  static zel::rect ClientInScreen(HWND window) {
    RECT r;
    ::GetClientRect(window, &r);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return ToRect(r);
  }
  // A point of a pane's caption band, in screen coordinates.
  static POINT CaptionPoint(CRq4TabWindowHolder& pane, int along = 8) {
    RECT window;
    pane.GetWindowRect(&window);
    // Half the band's thickness puts the point in the middle of the caption across; along it, a
    // horizontal band is measured from the left, a vertical one up from the bottom. With thickness
    // 22 and along 8, a horizontal caption gives (left + 8, top + 11).
    const int across = pane.caption.thickness / 2;
    return pane.caption.horizontal ? POINT{window.left + along, window.top + across}
                                   : POINT{window.left + across, window.bottom - along};
  }
  static LRESULT HitTest(HWND window, POINT pt) {
    // WM_NCHITTEST takes screen coordinates packed into lParam, which is why every point passed
    // here is in screen coordinates.
    return ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }

  // Index-matched with `views`: panes[i] holds views[i] as its client.
  CRq4TabWindowHolder panes[4];
  CViewWindow views[4];
};

TEST_F(DockingPanes, DockedPanesLoseTheirFrameAndDrawACaptionAcrossTheRow) {
  // Read while still floating, to compare against the docked style below.
  const DWORD floating = panes[0].GetStyle();
  EXPECT_EQ(floating & 0x000C0000, 0x000C0000u);
  EXPECT_EQ(panes[0].GetExStyle() & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  DockAll();
  // The expected band is the small caption height plus 5; with a small caption of 18 that is 23
  // pixels.
  const int thickness = DockingSettings::Global().metrics.iSmCaptionHeight + 5;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(panes[i].GetStyle() & 0x000C0000, 0u) << i;
    EXPECT_EQ(panes[i].host, ::GetParent(panes[i])) << i;
    EXPECT_EQ(panes[i].caption.thickness, thickness) << i;
    // A horizontal row gets captions down the left side.
    EXPECT_EQ(panes[i].caption.horizontal, i >= 2) << i;
    const zel::rect window = WindowRect(panes[i]), client = ClientInScreen(panes[i]);
    // The top and bottom rows (i < 2) put the band down the left, so their client starts
    // `thickness` pixels right of the window; the columns put it across the top.
    if (i < 2)
      EXPECT_EQ(client, (zel::rect{window.left + thickness, window.top, window.right, window.bottom})) << i;
    else
      EXPECT_EQ(client, (zel::rect{window.left, window.top + thickness, window.right, window.bottom})) << i;
    // The view fills what the caption leaves.
    EXPECT_EQ(ClientInScreen(views[i]), client) << i;
  }
  // The caption and its close button answer the hit test; the client area
  // is the default's.
  RECT close = panes[2].caption.close.rect;
  RECT window;
  panes[2].GetWindowRect(&window);
  EXPECT_EQ(HitTest(panes[2], CaptionPoint(panes[2])), HTCAPTION);
  // The close button's rectangle is relative to the window, so adding the window's left and top
  // makes it a screen point; +2 keeps the point inside the button.
  EXPECT_EQ(HitTest(panes[2], POINT{window.left + close.left + 2, window.top + close.top + 2}), HTCLOSE);
  // Twenty in from the left and five above the bottom lies well below the top band of this column,
  // in the view.
  EXPECT_EQ(HitTest(panes[2], POINT{window.left + 20, window.bottom - 5}), HTCLIENT);
  EXPECT_EQ(HitTest(panes[0], CaptionPoint(panes[0])), HTCAPTION);

  // Undocked, the frame comes back and the caption is the system's again.
  HWND row = panes[2].host;
  // panes[2] is the only pane of its column, so undocking it removes the row window as well.
  ASSERT_TRUE(panes[2].Undock());
  EXPECT_FALSE(::IsWindow(row));
  EXPECT_EQ(panes[2].host, nullptr);
  // Floating panes carry a horizontal caption again, whatever band they had when docked.
  EXPECT_TRUE(panes[2].caption.horizontal);
  EXPECT_EQ(panes[2].GetStyle() & 0x000C0000, 0x000C0000u);
  EXPECT_EQ(panes[2].GetStyle() & WS_CHILD, 0u);
}

TEST_F(DockingPanes, MinimumTrackSizeHoldsTheCaptionAndTheView) {
  MINMAXINFO info{};
  panes[0].SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // Even before the view asks for anything, the floating pane keeps room for at least one caption
  // thickness each way.
  EXPECT_GE(info.ptMinTrackSize.x, panes[0].caption.thickness);
  EXPECT_GE(info.ptMinTrackSize.y, panes[0].caption.thickness);
  // Set after the floating query, so only the docked answer includes the view's minimum.
  views[0].minimum = {150, 70};
  DockAll();
  info = {};
  panes[0].SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // Docked in the top row: the caption band is the non-client width.
  EXPECT_EQ(info.ptMinTrackSize.x, 150 + panes[0].caption.thickness);
  // The height is the view's own 70: this band adds only to the width.
  EXPECT_EQ(info.ptMinTrackSize.y, 70);
}

TEST_F(DockingPanes, FloatingRectangleFollowsMovesOfAFloatingPane) {
  // Moving to (40, 50) with a size of 200 by 150 gives the rectangle {40, 50, 240, 200}, which
  // float_rect must now hold.
  panes[1].SetWindowPos(nullptr, 40, 50, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ToRect(panes[1].float_rect), (zel::rect{40, 50, 240, 200}));
  DockAll();
  EXPECT_EQ(ToRect(panes[1].float_rect), (zel::rect{40, 50, 240, 200}));  // docked moves are the row's
}

TEST_F(DockingPanes, PanesAnswerDockingRequestsAsBoxes) {
  DockAll();
  // Both the fixed request message and the one from the global settings must be answered, so the
  // query is sent once through each.
  for (UINT message : {DockingRequestMessage, DockingSettings::Global().message}) {
    DockRequest query{};
    query.code = dock_code::IsDockingBox;
    EXPECT_TRUE(::SendMessageW(panes[0], message, 0, reinterpret_cast<LPARAM>(&query)));
  }
  // A drop test on the caption takes the pane's client area.
  const POINT at = CaptionPoint(panes[2], 30);
  DockRequest test{};
  test.window = HandleValue(panes[3]);
  test.code = dock_code::DropTest;
  // The dragged outline is 100 by 80, with its top-left corner on that caption point.
  test.SetDragRect({at.x, at.y, at.x + 100, at.y + 80});
  ASSERT_TRUE(CGalleryFrame::Request(panes[2], test));
  EXPECT_EQ(WindowOf(test.host), panes[2].m_hWnd);
  // An accepted drop test names the pane as host and replaces the drag rectangle with the pane's
  // client area, the outline a drop would show.
  EXPECT_EQ(test.DragRect(), ClientInScreen(panes[2]));
  // Elsewhere it declines.
  const zel::rect client = ClientInScreen(panes[2]);
  // This outline's corner lies inside the view, not on the caption.
  test.SetDragRect({client.left + 5, client.top + 5, client.left + 50, client.top + 50});
  EXPECT_FALSE(CGalleryFrame::Request(panes[2], test));

  // Its position: the row's answer, the row kept as host.
  DockRequest position{};
  position.code = dock_code::GetPosition;
  ASSERT_TRUE(CGalleryFrame::Request(panes[2], position));
  // The position names the row, the pane's parent, as host, with the flags and extent DockAll gave
  // it.
  EXPECT_EQ(WindowOf(position.host), ::GetParent(panes[2]));
  EXPECT_EQ(position.flags, Inner | BeforeCentre | OwnRow);
  EXPECT_EQ(position.row_extent, 100);
}

TEST_F(DockingPanes, CloseButtonHidesThePaneAndShowDocksItBack) {
  DockAll();
  const zel::rect place = InFrame(panes[2]);
  const zel::rect centre = InFrame(frame.Area());
  // A button-up with HTCLOSE is a click on the caption's close button; the hiding is awaited by
  // pumping messages.
  panes[2].SendMessage(WM_NCLBUTTONUP, HTCLOSE, 0);
  ASSERT_TRUE(PumpUntil([&] { return !panes[2].IsWindowVisible(); }));
  EXPECT_TRUE(panes[2].IsWindow());
  EXPECT_EQ(panes[2].host, nullptr);
  // The left column disappears with its only pane, so the centre area grows.
  EXPECT_NE(InFrame(frame.Area()), centre);  // the column went with it
  // The docked block is kept in saved_position so that Show can dock the pane back at the same
  // place.
  EXPECT_EQ(panes[2].saved_position.flags, Inner | BeforeCentre | OwnRow);

  ASSERT_TRUE(panes[2].Show());
  EXPECT_TRUE(panes[2].IsWindowVisible());
  // Shown again, the pane takes its old place and the centre shrinks back to what it was.
  EXPECT_EQ(InFrame(panes[2]), place);
  EXPECT_EQ(InFrame(frame.Area()), centre);

  // A floating pane hides and shows again floating, where it was.
  panes[2].Undock();
  // At (30, 40) with a size of 150 by 100, which is the rectangle {30, 40, 180, 140} checked after
  // Show.
  panes[2].SetWindowPos(nullptr, 30, 40, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  panes[2].SendMessage(WM_CLOSE);
  EXPECT_FALSE(panes[2].IsWindowVisible());
  // hidden_floating tells Show to float the pane again rather than dock it by the block still kept
  // in saved_position.
  EXPECT_TRUE(panes[2].hidden_floating);
  ASSERT_TRUE(panes[2].Show());
  EXPECT_TRUE(panes[2].IsWindowVisible());
  EXPECT_EQ(panes[2].host, nullptr);
  EXPECT_EQ(WindowRect(panes[2]), (zel::rect{30, 40, 180, 140}));
}

TEST_F(DockingPanes, APaneHiddenFloatingThenDockedByARecordComesBackDockedAfterAClose) {
  DockAll();
  tagDFDOCKPOSEX record;
  // Taken while docked, so the record names the column block.
  ASSERT_TRUE(panes[2].GetDockingPosition(record));
  const zel::rect place = InFrame(panes[2]);
  panes[2].Undock();
  panes[2].SetWindowPos(nullptr, 30, 40, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  // The close leaves the pane hidden from a floating place, with hidden_floating set.
  panes[2].SendMessage(WM_CLOSE);
  // The record clears hidden_floating and docks the pane; the next close therefore hides it from a
  // docked place, and Show must dock it.
  ASSERT_TRUE(panes[2].SetDockingPosition(record));
  panes[2].SendMessage(WM_CLOSE);
  ASSERT_TRUE(panes[2].Show());
  EXPECT_NE(panes[2].host, nullptr);
  EXPECT_EQ(InFrame(panes[2]), place);
}

TEST_F(DockingPanes, CaptionDoubleClickFloatsAtTheFloatingRectangleAndDocksBack) {
  DockAll();
  // Nothing known to float at: it stays.
  const zel::rect place = InFrame(panes[3]);
  // An empty floating rectangle gives a double click nowhere to float to, so the pane stays in its
  // row.
  panes[3].float_rect = {};
  panes[3].SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(panes[3].host, ::GetParent(panes[3]));

  // 200 by 150 at (50, 60); the floating window must take exactly this rectangle.
  panes[3].float_rect = {50, 60, 250, 210};
  panes[3].SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(panes[3].host, nullptr);
  EXPECT_TRUE(panes[3].IsWindowVisible());
  EXPECT_EQ(WindowRect(panes[3]), (zel::rect{50, 60, 250, 210}));

  // The second double click docks the pane again at the place recorded when it floated.
  panes[3].SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  ASSERT_NE(panes[3].host, nullptr);
  EXPECT_EQ(InFrame(panes[3]), place);
}

// Position records -----------------------------------------------------

// A record with the window and host words cleared, for comparing records
// taken in two layouts.
DockPositionBytes WithoutHandles(tagDFDOCKPOSEX record) {
  // Rows are re-created when panes dock again, so the window and host values of records from two
  // layouts differ; clearing both before serialising lets the remaining bytes be compared.
  record.request.window = 0;
  record.request.host = 0;
  return WriteDockPosition(record);
}

TEST_F(DockingPanes, RecordsTakenAfterAClosePutEveryPaneBackInItsPlace) {
  DockAll();
  tagDFDOCKPOSEX records[4];
  zel::rect places[4];
  for (int i = 0; i < 4; ++i) {
    // A different floating rectangle per pane, e.g. {60, 40, 210, 140} for i = 2; a docked record
    // stores float_rect as its window rectangle.
    panes[i].float_rect = {30 * i, 40, 30 * i + 150, 140};
    ASSERT_TRUE(panes[i].GetDockingPosition(records[i])) << i;
    places[i] = InFrame(panes[i]);
    EXPECT_EQ(records[i].docked, 1) << i;
    EXPECT_EQ(records[i].visible, 1) << i;
    EXPECT_EQ(records[i].window_rect, (zel::rect{30 * i, 40, 30 * i + 150, 140})) << i;
  }
  // Closing all four hides them and removes every row, so the centre takes the whole 600 by 400 of
  // the frame.
  for (CRq4TabWindowHolder& pane : panes) pane.SendMessage(WM_CLOSE);
  EXPECT_EQ(InFrame(frame.Area()), (zel::rect{0, 0, 600, 400}));
  // The records are applied in the order DockAll docked the panes.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(panes[i].SetDockingPosition(records[i])) << i;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(InFrame(panes[i]), places[i]) << i;
    tagDFDOCKPOSEX again;
    ASSERT_TRUE(panes[i].GetDockingPosition(again)) << i;
    EXPECT_EQ(again.request.window, records[i].request.window) << i;
    // Same pane, new row window, so only the host value differs.
    EXPECT_NE(again.request.host, records[i].request.host) << i;  // a new row
    EXPECT_EQ(WithoutHandles(again), WithoutHandles(records[i])) << i;
  }
}

TEST_F(DockingPanes, TheBuiltInRecordDocksARightColumnThatReadsBackTheSame) {
  CGalleryFrame big;
  RECT r{10, 10, 710, 648};
  ::AdjustWindowRectEx(&r, FrameStyle, FALSE, 0);
  ASSERT_TRUE(big.Create(*host, r, L"frame", FrameStyle));
  // Fifteen 32-bit words, which the loop below lays out low byte first into the 60 bytes one
  // record takes.
  const std::uint32_t words[15] = {0, 0, 4, 5, 0, 0, 238, 638, 0, 666, 189, 909, 691, 1, 1};
  DockPositionBytes bytes{};
  for (int i = 0; i < 15; ++i)
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  tagDFDOCKPOSEX record;
  ASSERT_TRUE(ReadDockPosition(bytes.data(), bytes.size(), record));
  CRq4TabWindowHolder& pane = panes[0];
  pane.docking_frame = big;
  // The stored window and host values are replaced by this pane and the big frame, so the record
  // docks into a frame that exists.
  record.request.window = HandleValue(pane);
  record.request.host = HandleValue(big);
  ASSERT_TRUE(pane.SetDockingPosition(record));
  RECT placed;
  pane.GetWindowRect(&placed);
  ::MapWindowPoints(nullptr, big, reinterpret_cast<POINT*>(&placed), 2);
  // A column 238 pixels wide against the right edge of the 700-wide client, over the full height
  // of 638.
  EXPECT_EQ(ToRect(placed), (zel::rect{462, 0, 700, 638}));
  tagDFDOCKPOSEX back;
  ASSERT_TRUE(pane.GetDockingPosition(back));
  const DockPositionBytes again = WriteDockPosition(back);
  // Everything after the first eight bytes must read back as it was stored.
  EXPECT_TRUE(std::equal(again.begin() + 8, again.end(), bytes.begin() + 8));
  pane.DestroyWindow();
  big.DestroyWindow();
}

TEST_F(DockingPanes, AHiddenRecordHidesThePaneAndShowDocksItByTheBlock) {
  DockAll();
  tagDFDOCKPOSEX record;
  ASSERT_TRUE(panes[3].GetDockingPosition(record));
  const zel::rect place = InFrame(panes[3]);
  panes[3].Undock();
  // A hidden record at a new rectangle: SetDockingPosition places the pane there hidden and keeps
  // the block for Show.
  record.visible = 0;
  record.window_rect = {70, 80, 270, 230};
  ASSERT_TRUE(panes[3].SetDockingPosition(record));
  EXPECT_FALSE(panes[3].IsWindowVisible());
  EXPECT_EQ(WindowRect(panes[3]), (zel::rect{70, 80, 270, 230}));
  // Hidden, it still reports the block it docks at.
  tagDFDOCKPOSEX hidden;
  // A hidden pane without a host reports saved_position, the right column's Inner | OwnRow block
  // from DockAll.
  panes[3].GetDockingPosition(hidden);
  EXPECT_EQ(hidden.visible, 0);
  EXPECT_EQ(hidden.request.flags, Inner | OwnRow);
  // Show docks by the remembered block and so returns the pane to its former place.
  ASSERT_TRUE(panes[3].Show());
  EXPECT_EQ(InFrame(panes[3]), place);
}

TEST_F(DockingPanes, ARecordWhoseHostIsGoneDocksAtTheFrameBySideAndExtent) {
  tagDFDOCKPOSEX record{};
  record.request.host = 0x7FFF0;  // no window
  record.request.flags = Inner | BeforeCentre | OwnRow;
  record.request.row_extent = 120;
  record.docked = 1;
  record.visible = 1;
  // With no host window to go by, the pane docks at the frame by its flags and extent: a left
  // column 120 wide over the frame's full height of 400.
  ASSERT_TRUE(panes[2].SetDockingPosition(record));
  EXPECT_EQ(InFrame(panes[2]), (zel::rect{0, 0, 120, 400}));
}

TEST_F(DockingPanes, FloatingRecordsShowWithoutActivationAndHiddenOnesReportTheirWindow) {
  ::SetActiveWindow(*host);
  tagDFDOCKPOSEX record{};
  record.window_rect = {200, 210, 380, 330};
  record.visible = 1;
  // A visible floating record is shown with SWP_NOACTIVATE, so the host stays the active window.
  ASSERT_TRUE(panes[1].SetDockingPosition(record));
  EXPECT_TRUE(panes[1].IsWindowVisible());
  EXPECT_EQ(WindowRect(panes[1]), (zel::rect{200, 210, 380, 330}));
  EXPECT_EQ(::GetActiveWindow(), host->m_hWnd);

  // Never docked and hidden: its window rectangle, not visible.
  panes[0].SetWindowPos(nullptr, 20, 30, 120, 90, SWP_NOZORDER | SWP_HIDEWINDOW);
  tagDFDOCKPOSEX hidden;
  // Never docked, so saved_position has no host and the record keeps the window's own rectangle:
  // (20, 30) with a size of 120 by 90 is {20, 30, 140, 120}.
  ASSERT_TRUE(panes[0].GetDockingPosition(hidden));
  EXPECT_EQ(hidden.docked, 0);
  EXPECT_EQ(hidden.visible, 0);
  EXPECT_EQ(hidden.window_rect, (zel::rect{20, 30, 140, 120}));
}

// The holder ----------------------------------------------------------------

TEST_F(DockingPanes, AHolderWithoutAClientErasesAndTakesTheFocus) {
  // SetClient gives back the previous client, the view set in SetUp.
  EXPECT_EQ(panes[0].SetClient(nullptr), views[0].m_hWnd);
  panes[0].SetFocus();
  // With no client, OnSetFocus has nowhere to pass the focus on, so the holder keeps it.
  EXPECT_EQ(::GetFocus(), panes[0].m_hWnd);
  WTL::CClientDC dc(panes[0]);
  // Without a client the erase goes to DefWindowProc, which paints the class background and
  // answers nonzero.
  EXPECT_TRUE(panes[0].SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<HDC>(dc))));
  // With one, the focus goes on to it.
  EXPECT_EQ(panes[0].SetClient(views[0]), nullptr);
  // The focus is moved away first so that the pane's SetFocus really gives it the focus and
  // WM_SETFOCUS arrives.
  host->SetFocus();
  panes[0].SetFocus();
  // OnSetFocus passes the focus to the visible client.
  EXPECT_EQ(::GetFocus(), views[0].m_hWnd);
}

TEST_F(DockingPanes, MenuCharactersOfAFloatingPaneGoToTheMainWindow) {
  std::vector<UINT> seen;
  WTL::thread_hook watch;
  // Records each WM_MENUCHAR that reaches the host's queue; returning false lets the message go on
  // as usual.
  watch.install(WH_GETMESSAGE, [&](int, WPARAM, LPARAM lParam, LRESULT&) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->hwnd == host->m_hWnd && msg->message == WM_MENUCHAR) seen.push_back(static_cast<UINT>(msg->wParam));
    return false;
  });
  // A floating pane posts the character on and answers MAKELRESULT(0, MNC_CLOSE).
  EXPECT_EQ(panes[0].SendMessage(WM_MENUCHAR, 'p', 0), 0x10000);
  // The character is posted, not sent, so it shows up only once messages are pumped.
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<UINT>{'p'});
  DockAll();
  // A docked pane leaves WM_MENUCHAR to default handling, which answers 0 here.
  EXPECT_EQ(panes[0].SendMessage(WM_MENUCHAR, 'p', 0), 0);
}

TEST_F(DockingPanes, MouseActivationGivesAHolderItsRememberedChild) {
  CDockingFocusHandler handler;
  WTL::CWindow edit;
  ASSERT_TRUE(edit.Create(L"EDIT", panes[0], RECT{0, 0, 40, 20}, nullptr, WS_CHILD | WS_VISIBLE));
  // The edit control is remembered as the focus of panes[0], in place of its view.
  handler.RememberFocus(panes[0], edit);
  host->SetFocus();
  // A client-area click on an inactive pane; the focus handler's map runs first and gives the
  // focus to the remembered child.
  panes[0].SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
}

TEST_F(DockingPanes, SetClientRecordsTheFocusedChildOfAHolderOnce) {
  CDockingFocusHandler handler;
  // The view holds the focus inside panes[0] when SetClient runs, so that child is recorded.
  views[0].SetFocus();
  // The same view again, so SetClient returns it as the previous client.
  EXPECT_EQ(panes[0].SetClient(views[0]), views[0].m_hWnd);
  EXPECT_TRUE(handler.Follows(panes[0]));
  EXPECT_EQ(handler.RememberedFocus(panes[0]), views[0].m_hWnd);
  // Followed already: a later client leaves the record to the focus hook.
  views[1].SetFocus();
  // The pane is followed already, so this call records nothing: the remembered child stays
  // views[0] even though views[1] now has the focus.
  panes[0].SetClient(views[0]);
  EXPECT_EQ(handler.RememberedFocus(panes[0]), views[0].m_hWnd);
  // Focus outside the holder: followed, with no child yet.
  host->SetFocus();
  // The focus is outside panes[1], so the pane is followed with no remembered child.
  panes[1].SetClient(views[1]);
  EXPECT_TRUE(handler.Follows(panes[1]));
  EXPECT_EQ(handler.RememberedFocus(panes[1]), nullptr);
}

// Tab docking boxes ----------------------------------------------------------

class TabBoxes : public DockingPanes {
 protected:
  static bool Send(HWND target, DockRequest& request) {
    // True when the target accepted the request: the handler's result is nonzero.
    return ::SendMessageW(target, DockingSettings::Global().message, 0, reinterpret_cast<LPARAM>(&request)) != 0;
  }
  // Drops pane `dropped` on pane `target` (request code 2); the tab box.
  CTabDockingBoxWithHook* Drop(int dropped, int target) {
    DockRequest drop{};
    drop.window = HandleValue(panes[dropped]);
    drop.code = dock_code::AcceptDrop;
    // The target's host is the tab box only after a drop that was accepted.
    if (!Send(panes[target], drop)) return nullptr;
    // FromHandle gives null for any host that is not a tab box, so a refused or misrouted drop
    // yields null.
    CTabDockingBoxWithHook* box = CTabDockingBoxWithHook::FromHandle(panes[target].host);
    // An accepted drop also reports the new tab box through the request's host.
    EXPECT_EQ(WindowOf(drop.host), box ? box->m_hWnd : nullptr);
    return box;
  }
  DockRequest PositionOf(int pane) {
    DockRequest position{};
    position.code = dock_code::GetPosition;
    EXPECT_TRUE(CGalleryFrame::Request(panes[pane], position));
    return position;
  }
  std::vector<HWND> Tabs(CTabDockingBoxWithHook& box) {
    std::vector<HWND> tabs;
    // The windows in strip order, the tab at index 0 first.
    for (int i = 0; i < box.TabCount(); ++i) tabs.push_back(box.Strip().ViewAt(i));
    return tabs;
  }
  static std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
  }
  static POINT TabPoint(CTabDockingBoxWithHook& box, int index) {
    RECT r;
    box.Strip().GetItemRect(index, &r);
    // The centre of the tab's rectangle, moved from the strip's client coordinates to the screen.
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    box.Strip().ClientToScreen(&pt);
    return pt;
  }
};

TEST_F(TabBoxes, ADropOnAFloatingPaneMakesATabBoxInItsPlaceWithTheTargetFirst) {
  const HICON icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  // Every holder shares one window class, so the class icon is changed only around the drop and
  // put back right after; each tab's image is taken from it when its tab is made.
  const ULONG_PTR old_icon = ::SetClassLongPtrW(panes[1], GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  const zel::rect place = WindowRect(panes[0]);
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ::SetClassLongPtrW(panes[1], GCLP_HICON, static_cast<LONG_PTR>(old_icon));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ClassOf(*box), L"CTabDockingBoxWithHook");
  EXPECT_EQ(box->GetStyle() & ~WS_VISIBLE, 0x86CF0000u);
  // The tab box takes the target's place, with the same window rectangle.
  EXPECT_EQ(WindowRect(*box), place);
  EXPECT_TRUE(box->IsWindowVisible());
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[0], panes[1]}));
  // The target becomes the first tab and the dropped pane the second, selected; the box shows the
  // selected pane's text.
  EXPECT_EQ(box->SelectedTab(), 1);
  EXPECT_EQ(box->GetWindowText(), L"Bottom");
  EXPECT_TRUE(panes[1].IsWindowVisible());
  // Only the selected tab's pane is visible.
  EXPECT_FALSE(panes[0].IsWindowVisible());
  for (int i = 0; i < 2; ++i) {
    // Tabs are captionless children told that the tab box holds them.
    EXPECT_EQ(panes[i].GetParent(), box->m_hWnd) << i;
    EXPECT_EQ(panes[i].host, box->m_hWnd) << i;
    EXPECT_EQ(panes[i].GetStyle() & (WS_POPUP | WS_CHILD | WS_CAPTION), static_cast<DWORD>(WS_CHILD)) << i;
    EXPECT_EQ(box->Strip().GetItem(i)->GetText(), i == 0 ? L"Top" : L"Bottom") << i;
    // Each tab adds its own image, so the list holds two 16 by 16 images and tab i uses image i.
    EXPECT_EQ(box->Strip().GetItem(i)->GetImageIndex(), i) << i;  // the class icon
  }
  int cx = 0, cy = 0;
  ASSERT_TRUE(::ImageList_GetIconSize(box->Images(), &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(::ImageList_GetImageCount(box->Images()), 2);
  // The strip runs along the bottom; the selected pane fills the rest.
  EXPECT_EQ(ClassOf(box->Strip()), L"CFlyingTabCtrl");
  EXPECT_EQ(::GetClassLongPtrW(box->Strip(), GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(box->Strip().GetStyle() & 0xFFFF, 0x4002u);
  const zel::rect client = ClientInScreen(*box);
  // The strip is 24 high, its default height, along the client's bottom edge; e.g. a client bottom
  // at 300 gives a strip from 276 to 300.
  EXPECT_EQ(WindowRect(box->Strip()), (zel::rect{client.left, client.bottom - 24, client.right, client.bottom}));
  // The selected pane fills the client above the strip.
  EXPECT_EQ(WindowRect(panes[1]), (zel::rect{client.left, client.top, client.right, client.bottom - 24}));
}

TEST_F(TabBoxes, PanesDockAtATabIndexAndReportTheirTabs) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  DockRequest dock{};
  dock.window = HandleValue(panes[2]);
  dock.code = dock_code::Dock;
  // An index out of range appends the pane as the last tab.
  dock.tab_index = -1;
  ASSERT_TRUE(Send(*box, dock));
  dock.window = HandleValue(panes[3]);
  dock.tab_index = 0;
  // Inserted at index 0 and selected because of SelectedTab, which shifts every earlier tab one
  // place right.
  dock.flags = SelectedTab;
  ASSERT_TRUE(Send(*box, dock));
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[3], panes[0], panes[1], panes[2]}));
  EXPECT_EQ(box->SelectedWindow(), panes[3].m_hWnd);

  // A tab's position: the floating box's, its tab, the box as host, the
  // selected flag for the selected tab only.
  const DockRequest third = PositionOf(2);
  EXPECT_EQ(third.window, HandleValue(panes[2]));
  EXPECT_EQ(WindowOf(third.host), box->m_hWnd);
  EXPECT_EQ(third.tab_index, 3);
  EXPECT_EQ(third.flags, Float);
  // A floating tab box gives each tab the Float flag and the box's window rectangle as the
  // floating rectangle.
  EXPECT_EQ(third.FloatingRect(), WindowRect(*box));
  const DockRequest first = PositionOf(3);
  EXPECT_EQ(first.tab_index, 0);
  EXPECT_EQ(first.flags, Float | SelectedTab);

  // Choosing a tab shows its pane alone, names the box after it and
  // focuses it.
  box->Strip().SetCurSel(2);
  EXPECT_EQ(box->GetWindowText(), L"Bottom");
  EXPECT_TRUE(panes[1].IsWindowVisible());
  EXPECT_FALSE(panes[3].IsWindowVisible());
  EXPECT_EQ(::GetFocus(), views[1].m_hWnd);

  // Closed with its tabs, the box hides; showing one pane selects it and
  // shows the box again.
  box->SendMessage(WM_CLOSE);
  EXPECT_FALSE(box->IsWindowVisible());
  // Showing one of its panes brings the box back with that pane selected.
  ASSERT_TRUE(panes[0].Show());
  EXPECT_TRUE(box->IsWindowVisible());
  EXPECT_EQ(box->SelectedWindow(), panes[0].m_hWnd);
  EXPECT_TRUE(panes[0].IsWindowVisible());
}

TEST_F(TabBoxes, ABoxLeftWithOnePaneGivesItItsPlaceAndGoes) {
  const zel::rect place = WindowRect(panes[0]);
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  const HWND tab_box = *box;
  // Two tabs: each names the other as its host.
  EXPECT_EQ(WindowOf(PositionOf(0).host), panes[1].m_hWnd);
  EXPECT_EQ(WindowOf(PositionOf(1).host), panes[0].m_hWnd);
  // The box is left with one tab, so it dissolves: panes[0] takes its floating place and the box
  // window goes.
  ASSERT_TRUE(panes[1].Undock());
  EXPECT_EQ(::GetAncestor(panes[1], GA_PARENT), ::GetDesktopWindow());
  // The undocked pane is a popup with a caption again, parented to the desktop.
  EXPECT_EQ(panes[1].GetStyle() & (WS_CHILD | WS_POPUP | WS_CAPTION), static_cast<DWORD>(WS_POPUP | WS_CAPTION));
  EXPECT_EQ(panes[0].host, nullptr);
  EXPECT_EQ(WindowRect(panes[0]), place);
  EXPECT_TRUE(panes[0].IsWindowVisible());
  // The box is destroyed only after further messages, so the test pumps until it is gone.
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(tab_box); }));
}

TEST_F(TabBoxes, ADockedPaneTurnsIntoATabBoxInItsRowAndBack) {
  DockAll();
  // The left column's row.
  HWND row = panes[2].host;
  // panes[0] is undocked first so that the drop brings a floating pane.
  ASSERT_TRUE(panes[0].Undock());
  const zel::rect place = InFrame(panes[2]);
  CTabDockingBoxWithHook* box = Drop(0, 2);
  ASSERT_NE(box, nullptr);
  const HWND tab_box = *box;
  // The tab box replaces panes[2] inside the same row and takes its rectangle.
  EXPECT_EQ(box->GetParent(), row);
  EXPECT_EQ(box->host, row);
  EXPECT_EQ(InFrame(*box), place);
  const DockRequest position = PositionOf(0);
  EXPECT_EQ(WindowOf(position.host), panes[2].m_hWnd);
  // The tab keeps the row's flags and extent, adds SelectedTab because it is selected, and names
  // the other pane as host.
  EXPECT_EQ(position.flags, Inner | BeforeCentre | OwnRow | SelectedTab);
  EXPECT_EQ(position.row_extent, 100);
  EXPECT_EQ(position.tab_index, 1);

  // Undocking the selected tab leaves one tab, so panes[2] goes back into the row in its old
  // place.
  ASSERT_TRUE(panes[0].Undock());
  EXPECT_EQ(panes[2].host, row);
  EXPECT_EQ(InFrame(panes[2]), place);
  EXPECT_TRUE(panes[2].IsWindowVisible());
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(tab_box); }));
}

TEST_F(TabBoxes, AClosedTabComesBackToItsTab) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  DockRequest dock{};
  dock.window = HandleValue(panes[2]);
  dock.code = dock_code::Dock;
  // Inserted at index 1, which gives the order {0, 2, 1}.
  dock.tab_index = 1;
  ASSERT_TRUE(Send(*box, dock));
  // Closing a tab's pane removes its tab and hides the pane.
  panes[1].SendMessage(WM_CLOSE);
  EXPECT_FALSE(panes[1].IsWindowVisible());
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[0], panes[2]}));
  ASSERT_TRUE(panes[1].Show());
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[0], panes[2], panes[1]}));
  EXPECT_EQ(box->SelectedWindow(), panes[1].m_hWnd);  // it was the selected tab

  // Of two, the other pane is where it comes back: a new tab box.
  panes[2].SendMessage(WM_CLOSE);
  panes[0].SendMessage(WM_CLOSE);
  EXPECT_EQ(panes[1].host, nullptr);
  // Showing panes[0] again makes a new tab box with panes[1], panes[0] as the first tab.
  ASSERT_TRUE(panes[0].Show());
  CTabDockingBoxWithHook* again = CTabDockingBoxWithHook::FromHandle(panes[0].host);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Tabs(*again), (std::vector<HWND>{panes[0], panes[1]}));
}

TEST_F(TabBoxes, ATabBoxNeverBecomesATab) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  const POINT at = CaptionPoint(panes[2]);
  DockRequest test{};
  // A tab box as the dragged window.
  test.window = HandleValue(*box);
  test.code = dock_code::DropTest;
  test.SetDragRect({at.x, at.y, at.x + 100, at.y + 80});
  // The drop test on a pane's caption refuses a dragged tab box.
  EXPECT_FALSE(Send(panes[2], test));
  test.window = HandleValue(panes[3]);  // a pane at the same place is taken
  EXPECT_TRUE(Send(panes[2], test));
  DockRequest drop{};
  drop.window = HandleValue(*box);
  drop.code = dock_code::AcceptDrop;
  // The drop itself is refused too, and neither window takes a host.
  EXPECT_FALSE(Send(panes[2], drop));
  EXPECT_EQ(panes[2].host, nullptr);
  EXPECT_EQ(box->host, nullptr);
}

TEST_F(TabBoxes, ADestroyedTabLeavesNoTabBehind) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  const HWND tab_box = *box;
  // Destroying a tab's pane removes its tab; the box, left with one tab, dissolves.
  panes[1].DestroyWindow();
  // The remaining pane floats, visible, in the box's place.
  EXPECT_EQ(panes[0].host, nullptr);
  EXPECT_TRUE(panes[0].IsWindowVisible());
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(tab_box); }));
}

TEST_F(TabBoxes, DoubleClickingATabFloatsItsPaneAndAgainDocksItBackAsATab) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  const HWND tab_box = *box;
  // The rectangle that panes[1] must float at.
  panes[1].float_rect = {300, 320, 480, 440};
  POINT at = TabPoint(*box, 1);
  // The strip takes its mouse messages in client coordinates.
  box->Strip().ScreenToClient(&at);
  box->Strip().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  // Floating the tab leaves one tab, so the box dissolves.
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(tab_box); }));
  EXPECT_EQ(panes[1].host, nullptr);
  EXPECT_EQ(WindowRect(panes[1]), (zel::rect{300, 320, 480, 440}));
  EXPECT_EQ(panes[0].host, nullptr);

  // A caption double click on the floated pane docks it back by its record, making a new tab box
  // with panes[0] again first.
  panes[1].SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  CTabDockingBoxWithHook* again = CTabDockingBoxWithHook::FromHandle(panes[1].host);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Tabs(*again), (std::vector<HWND>{panes[0], panes[1]}));
}

// Caption drags under real input: the pointer is placed with SetCursorPos
// and the buttons and keys go through SendInput, so the press reaches the
// pane as the system's own and DragDetect sees the moves that follow it.
class PaneDrag : public TabBoxes {
 protected:
  static void Mouse(DWORD flags) {
    // No coordinates are given: the pointer is placed by SetCursorPos and every event takes effect
    // where it is.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
  }
  static void Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
  }
  static void MoveTo(POINT pt) {
    ::SetCursorPos(pt.x, pt.y);
    // A zero move at the new position makes the system report the pointer's arrival there.
    Mouse(MOUSEEVENTF_MOVE);
  }
  // Presses on the caption at `from`, moves away and to `to` and releases
  // there; `keys` (key down for a positive code, up for a negative one) go
  // between the last move and the release. Returns once all was handled.
  bool Drag(POINT from, POINT to, std::initializer_list<int> keys = {}) {
    // The detour of 30 by 30 lets the drag be detected even when `to` equals `from`, as in the
    // test where the release lands where it began.
    return DragThrough({from, POINT{from.x + 30, from.y + 30}, to}, keys);
  }
  // Presses at the first point, moves through the others and releases.
  // Wine merges a mouse move into one still queued before it: with
  // `every_move`, a key release that nothing handles follows each move, so
  // each reaches the window (DragDetect takes the first one).
  bool DragThrough(std::initializer_list<POINT> path, std::initializer_list<int> keys = {}, bool every_move = false) {
    MoveTo(*path.begin());
    Mouse(MOUSEEVENTF_LEFTDOWN);
    for (auto pt = path.begin() + 1; pt != path.end(); ++pt) {
      MoveTo(*pt);
      // VK_F24 goes up after each move so that Wine cannot merge the moves in the queue.
      if (every_move) Key(VK_F24, true);
    }
    // A negative code lets the up of a key follow its down, e.g. {VK_CONTROL, -VK_CONTROL} presses
    // Ctrl and releases it.
    for (int key : keys) Key(static_cast<WORD>(key < 0 ? -key : key), key < 0);
    Mouse(MOUSEEVENTF_LEFTUP);
    // Done once the queue holds no more input and nothing holds the capture, which means the drag
    // loop has ended.
    const bool done = PumpUntil([] { return ::GetQueueStatus(QS_INPUT) == 0 && !::GetCapture(); });
    ::SetCursorPos(700, 580);
    return done;
  }
  POINT InScreen(int x, int y) {
    // Frame client coordinates to screen coordinates.
    POINT pt{x, y};
    frame.ClientToScreen(&pt);
    return pt;
  }
};

TEST_F(PaneDrag, APaneDroppedOnACaptionMakesATabBoxThere) {
  DockAll();
  ASSERT_TRUE(panes[1].Undock());
  const zel::rect place = InFrame(panes[2]);
  // Floated at (400, 300), well away from the docked columns.
  panes[1].SetWindowPos(nullptr, 400, 300, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  // Released 30 along the left column's caption: the pane becomes a tab there, selected.
  ASSERT_TRUE(Drag(CaptionPoint(panes[1]), CaptionPoint(panes[2], 30)));
  CTabDockingBoxWithHook* box = CTabDockingBoxWithHook::FromHandle(panes[2].host);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(panes[1].host, box->m_hWnd);
  EXPECT_EQ(InFrame(*box), place);
  EXPECT_EQ(box->SelectedWindow(), panes[1].m_hWnd);
}

TEST_F(PaneDrag, ATabDraggedAlongTheStripChangesPlaces) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  const POINT first = TabPoint(*box, 0), second = TabPoint(*box, 1);
  // A six-pixel nudge starts a drag along the strip, and a release over the second tab swaps the
  // two tabs.
  ASSERT_TRUE(DragThrough({first, POINT{first.x + 6, first.y}, second}, {}, true));
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[1], panes[0]}));
  // The pressed tab, panes[0], is the one selected.
  EXPECT_EQ(box->SelectedWindow(), panes[0].m_hWnd);
}

TEST_F(PaneDrag, APaneDraggedOverTheStripJoinsTheTabsAtThePointer) {
  CTabDockingBoxWithHook* box = Drop(1, 0);
  ASSERT_NE(box, nullptr);
  panes[2].SetWindowPos(nullptr, 420, 300, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  const POINT from = CaptionPoint(panes[2]);
  // Across the strip and away: the tabs stay as they were.
  ASSERT_TRUE(DragThrough({from, POINT{from.x + 30, from.y + 30}, TabPoint(*box, 0), InScreen(300, 200)}, {}, true));
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[0], panes[1]}));
  EXPECT_EQ(box->SelectedWindow(), panes[1].m_hWnd);
  EXPECT_EQ(panes[2].host, nullptr);
  // Released over the first tab: it comes in there, selected.
  const POINT again = CaptionPoint(panes[2]);
  // Released over the first tab, the pane is inserted at index 0.
  ASSERT_TRUE(DragThrough({again, POINT{again.x + 30, again.y + 30}, TabPoint(*box, 0)}, {}, true));
  EXPECT_EQ(Tabs(*box), (std::vector<HWND>{panes[2], panes[0], panes[1]}));
  EXPECT_EQ(box->SelectedWindow(), panes[2].m_hWnd);
  EXPECT_EQ(panes[2].host, box->m_hWnd);
}

TEST_F(PaneDrag, ATabDraggedOffTheStripGoesOnAsABoxDragAndTheBoxDissolves) {
  DockAll();
  HWND row = panes[2].host;
  ASSERT_TRUE(panes[0].Undock());
  const zel::rect place = InFrame(panes[2]);
  DockRequest drop{};
  drop.window = HandleValue(panes[0]);
  drop.code = dock_code::AcceptDrop;
  ASSERT_TRUE(::SendMessageW(panes[2], DockingRequestMessage, 0, reinterpret_cast<LPARAM>(&drop)));
  CTabDockingBoxWithHook* box = CTabDockingBoxWithHook::FromHandle(panes[2].host);
  ASSERT_NE(box, nullptr);
  const HWND tab_box = *box;
  RECT tab;
  // The tab at index 1 is the dropped panes[0]; the drag starts 8 pixels in from its left edge.
  box->Strip().GetItemRect(1, &tab);
  POINT from{tab.left + 8, (tab.top + tab.bottom) / 2};
  box->Strip().ClientToScreen(&from);
  const POINT to = InScreen(300, 200);
  panes[0].float_rect = {0, 0, 160, 100};

  // Up from the strip and on to the centre, where the box drag that the
  // strip hands the tab to lets it float.
  ASSERT_TRUE(DragThrough({from, POINT{from.x + 6, from.y}, POINT{from.x + 6, from.y - 60}, POINT{to.x - 20, to.y}, to},
                          {}, true));
  EXPECT_EQ(panes[0].host, nullptr);
  EXPECT_TRUE(panes[0].IsWindowVisible());
  // It floats at the width of its 160-wide floating rectangle.
  EXPECT_EQ(WindowRect(panes[0]).width(), 160);
  EXPECT_EQ(panes[2].host, row);
  // The box, left with panes[2] alone, gives it back its place in the row.
  EXPECT_EQ(InFrame(panes[2]), place);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(tab_box); }));
}

TEST_F(PaneDrag, ADockedPaneDraggedOverTheCentreFloatsAtTheOutline) {
  DockAll();
  panes[0].float_rect = {0, 0, 160, 100};
  const POINT from = CaptionPoint(panes[0]);
  const zel::rect window = WindowRect(panes[0]);
  const POINT to = InScreen(300, 200);
  ASSERT_TRUE(Drag(from, to));
  EXPECT_EQ(panes[0].host, nullptr);
  EXPECT_TRUE(panes[0].IsWindowVisible());
  // The grab point keeps its relative place in the floating outline.
  const zel::rect grabbed = DragOutline(window, {from.x, from.y}, {160, 100});
  const int left = to.x - (from.x - grabbed.left), top = to.y - (from.y - grabbed.top);
  const zel::rect expected{left, top, left + 160, top + 100};
  EXPECT_EQ(WindowRect(panes[0]), expected);
  // Its place was recorded first: a double click docks it back.
  EXPECT_EQ(panes[0].saved_position.flags, BeforeCentre | OwnRow);
}

TEST_F(PaneDrag, ALonePaneDroppedAtItsOwnColumnsInnerEdgeDocksThereAtTheOutlinesWidth) {
  // Only the two columns are docked, so nothing stands above or below them.
  ASSERT_TRUE(frame.Dock(panes[2], Inner | BeforeCentre | OwnRow, 100));
  ASSERT_TRUE(frame.Dock(panes[3], Inner | OwnRow, 90));
  panes[2].float_rect = {0, 0, 150, 100};
  // Just inside the column's right edge the outline opens a column left of
  // the view; the column it leaves goes first.
  ASSERT_TRUE(Drag(CaptionPoint(panes[2]), InScreen(95, 200)));
  ASSERT_NE(panes[2].host, nullptr);
  // The new column is 150 wide over the full height of 400.
  EXPECT_EQ(InFrame(panes[2]), (zel::rect{0, 0, 150, 400}));
  // The centre starts 5 pixels right of the 150-wide column.
  EXPECT_EQ(InFrame(frame.Area()).left, 155);
  EXPECT_EQ(InFrame(panes[3]).right, 600);
}

TEST_F(PaneDrag, ADockRefusedAfterTheDragFloatsThePaneAtTheOutline) {
  ASSERT_TRUE(frame.Dock(panes[0], BeforeCentre | OwnRow, 80));
  panes[0].float_rect = {0, 0, 160, 100};
  // No row window can be made.
  WTL::thread_hook refuse;
  // Creating a row window is refused: for HCBT_CREATEWND a nonzero result stops the creation, and
  // the window is matched by class atom or class name.
  refuse.install(WH_CBT, [](int code, WPARAM, LPARAM lParam, LRESULT& result) {
    if (code != HCBT_CREATEWND) return false;
    const LPCWSTR name = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
    const ATOM row = CPackageWindowFrame::CPackageWindowT::registered_class();
    if (IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) != row : std::wstring(name) != PackageWindowClassName)
      return false;
    result = 1;
    return true;
  });
  // The outline was a new column at the left edge, 160 wide, at the pointer.
  ASSERT_TRUE(Drag(CaptionPoint(panes[0]), InScreen(3, 200)));
  refuse.remove();
  EXPECT_EQ(panes[0].host, nullptr);
  EXPECT_TRUE(panes[0].IsWindowVisible());
  const POINT from = InScreen(0, 200), to = InScreen(160, 300);
  // The refused dock floats the pane at the outline, 160 by 100 from (0, 200) in frame client
  // coordinates.
  EXPECT_EQ(WindowRect(panes[0]), (zel::rect{from.x, from.y, to.x, to.y}));
}

TEST_F(PaneDrag, AFloatingPaneDraggedToTheLeftEdgeOpensAColumn) {
  ASSERT_TRUE(frame.Dock(panes[0], BeforeCentre | OwnRow, 80));
  panes[1].SetWindowPos(nullptr, 400, 300, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  // Released 3 pixels from the frame's left edge, the pane opens a new column.
  ASSERT_TRUE(Drag(CaptionPoint(panes[1]), InScreen(3, 200)));
  ASSERT_NE(panes[1].host, nullptr);
  EXPECT_EQ(InFrame(panes[1]).left, 0);
  EXPECT_EQ(InFrame(frame.Area()).left, InFrame(panes[1]).right + 5);
  // The top row is 80 high, plus the same 5-pixel gap that separates the column from the centre.
  EXPECT_EQ(InFrame(panes[1]).top, 85);  // below the top row
}

TEST_F(PaneDrag, CtrlPressedAfterTheLastMoveFloatsThePaneInstead) {
  panes[1].SetWindowPos(nullptr, 400, 300, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  const POINT from = CaptionPoint(panes[1]);
  const POINT to = InScreen(3, 200);
  // Ctrl held at the release floats the pane where it is dropped.
  ASSERT_TRUE(Drag(from, to, {VK_CONTROL}));
  // Ctrl is released so that its down state is not left behind for the next test.
  Key(VK_CONTROL, true);
  EXPECT_EQ(panes[1].host, nullptr);
  // The pane was at x 400, so its left keeps the grab offset from the pointer.
  EXPECT_EQ(WindowRect(panes[1]).left, to.x - (from.x - 400));
}

TEST_F(PaneDrag, CtrlPressedAndReleasedDocksAgain) {
  panes[1].SetWindowPos(nullptr, 400, 300, 150, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  // Ctrl pressed and then released before the button goes up: the drag docks as usual.
  ASSERT_TRUE(Drag(CaptionPoint(panes[1]), InScreen(3, 200), {VK_CONTROL, -VK_CONTROL}));
  EXPECT_NE(panes[1].host, nullptr);
  EXPECT_EQ(InFrame(panes[1]).left, 0);
}

TEST_F(PaneDrag, AReleaseWhereItBeganMovesNothing) {
  DockAll();
  const zel::rect place = InFrame(panes[2]);
  const POINT from = CaptionPoint(panes[2]);
  // The detour starts a drag, but releasing at the starting point leaves the pane where it was.
  ASSERT_TRUE(Drag(from, from));
  EXPECT_EQ(InFrame(panes[2]), place);
  EXPECT_NE(panes[2].host, nullptr);
}

TEST_F(PaneDrag, EscapeCancelsTheDrag) {
  DockAll();
  const zel::rect place = InFrame(panes[2]);
  // Escape pressed before the release cancels the drag, so the pane stays docked in its place.
  ASSERT_TRUE(Drag(CaptionPoint(panes[2]), InScreen(300, 200), {VK_ESCAPE, -VK_ESCAPE}));
  EXPECT_EQ(InFrame(panes[2]), place);
  EXPECT_NE(panes[2].host, nullptr);
}

}  // namespace
}  // namespace dockwins::testing
