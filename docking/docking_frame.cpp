/*
 * Moves boxes between floating and docked by answering docking requests, both for the frame's
 * packages and for the row windows inside them. A request reaches a CFramePackage, which either
 * passes it on to an existing row window through DockingRequestMessage or makes, inserts and
 * arranges a new row and then sends the same request to it. Each row window keeps a package of its
 * boxes and switches on the request code to test drops, dock, remove, replace, or report positions
 * and minima. Rows receive the drag rectangle in screen coordinates, map it into their client area
 * and map any answer back. A row that loses its last box asks its parent to drop its entry and
 * then closes itself.
 */
#include "docking_frame.h"

#include <algorithm>

namespace dockwins {

namespace {
// SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW:
// a docked box shows with its frame recomputed, where the row put it.
constexpr UINT ShowDocked = 0x67;

// Gives the left edge on a horizontal axis and the top edge otherwise; ExtentAlong pairs it with
// the width or height on the same axis.
int Along(bool horizontal, const zel::rect& r) { return horizontal ? r.left : r.top; }
int ExtentAlong(bool horizontal, const zel::rect& r) { return horizontal ? r.width() : r.height(); }

// A null window on either side means screen coordinates; the RECT is passed as its two corner
// points.
zel::rect MapRect(const zel::rect& r, HWND from, HWND to) {
  RECT mapped = ToRECT(r);
  ::MapWindowPoints(from, to, reinterpret_cast<POINT*>(&mapped), 2);
  return ToRect(mapped);
}

// A box already in a row must leave it before it docks again.
bool IsDocked(HWND box) {
  // A box counts as docked only when its parent's class atom is the row window's registered class,
  // so a box under the frame or the desktop does not.
  return ::GetClassLongPtrW(::GetParent(box), GCW_ATOM) == CPackageWindowFrame::CPackageWindowT::registered_class();
}

// The send is synchronous, so the caller can read back any fields the target's handler wrote into
// the request; a nonzero reply means taken.
bool Send(HWND target, DockRequest& request) {
  return ::SendMessageW(target, DockingRequestMessage, 0, reinterpret_cast<LPARAM>(&request)) != 0;
}
}  // namespace

// If GetCursorPos fails, the origin is what gets mapped.
POINT PointerIn(HWND window) noexcept {
  POINT pt{0, 0};
  ::GetCursorPos(&pt);
  ::ScreenToClient(window, &pt);
  return pt;
}

// Only ptMinTrackSize is read; the structure starts zeroed, so a window that leaves it untouched
// reports 0 by 0.
POINT GetMinTrackSize(HWND window) noexcept {
  MINMAXINFO info{};
  ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info.ptMinTrackSize;
}

// The box is hidden first, so its restyle and new parent never show half done. Clearing the two
// top style bits drops whichever of child or popup it had before WS_CHILD is added. It stays
// hidden until the caller arranges and shows it.
void DockToRow(HWND box, HWND row, bool row_horizontal) noexcept {
  ::ShowWindow(box, SW_HIDE);
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_STYLE));
  ::SetWindowLongPtrW(box, GWL_STYLE, static_cast<LONG_PTR>((style & 0x3FFFFFFF) | WS_CHILD));
  ::SetParent(box, row);
  ::SendMessageW(box, WM_NCACTIVATE, TRUE, 0);
  ::SendMessageW(box, DockStateMessage, MAKEWPARAM(1, row_horizontal ? 1 : 0), reinterpret_cast<LPARAM>(row));
}

// Mirrors DockToRow: the box becomes a hidden top-level popup and is told which row it left;
// nothing here shows it again.
void UndockFromRow(HWND box, HWND row) noexcept {
  ::ShowWindow(box, SW_HIDE);
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_STYLE));
  ::SetWindowLongPtrW(box, GWL_STYLE, static_cast<LONG_PTR>((style & 0x3FFFFFFF) | WS_POPUP));
  ::SetParent(box, nullptr);
  ::SendMessageW(box, DockStateMessage, 0, reinterpret_cast<LPARAM>(row));
}

// The row's window ---------------------------------------------------------

using CPackageWindow = CPackageWindowFrame::CPackageWindowT;

// Only the splitter bars are drawn; the boxes paint themselves, and OnEraseBackground's 1 skips
// the background erase.
LRESULT CPackageWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  WTL::CPaintDC dc(m_hWnd);
  m_package.Draw(dc);
  return 0;
}

// Claims the cursor only for the row's own client area and only over a bar; otherwise bHandled
// stays FALSE and default cursor handling runs.
LRESULT CPackageWindow::OnSetCursor(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = FALSE;
  if (reinterpret_cast<HWND>(wParam) != m_hWnd || LOWORD(lParam) != HTCLIENT) return 0;
  const POINT pt = PointerIn(m_hWnd);
  CSimpleSplitterBar<5> bar;
  if (!m_package.HitBar(pt, &bar)) return 0;
  ::SetCursor(bar.Cursor());
  bHandled = TRUE;
  return TRUE;
}

LRESULT CPackageWindow::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  // The coordinates go through short, so points left of or above the client origin stay negative.
  const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (!m_package.HitBar(pt, nullptr)) {
    bHandled = FALSE;
    return 0;
  }
  if (m_package.StartDrag(pt)) RedrawWindow(nullptr, nullptr, RedrawWithView);
  return 0;
}

// Default handling runs first; the minimum is then raised to what the boxes need, and the maximum
// track size comes back as 0 by 0.
LRESULT CPackageWindow::OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
  const LRESULT result = DefWindowProc(uMsg, wParam, lParam);
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  MINMAXINFO minimum{};
  m_package.GetMinMaxInfo(&minimum);
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, minimum.ptMinTrackSize.x);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, minimum.ptMinTrackSize.y);
  info->ptMaxTrackSize = {0, 0};
  return result;
}

// A minimized row keeps its layout, because its client rectangle is then empty; bHandled FALSE
// lets default processing see the message too.
LRESULT CPackageWindow::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam != SIZE_MINIMIZED) {
    RECT client;
    GetClientRect(&client);
    m_package.UpdateLayout(client);
  }
  bHandled = FALSE;
  return 0;
}

// A null request or an unknown code answers FALSE, just as a refusal does.
LRESULT CPackageWindow::OnDockingRequest(UINT, WPARAM, LPARAM lParam, BOOL&) {
  auto* request = reinterpret_cast<DockRequest*>(lParam);
  if (!request) return FALSE;
  switch (request->code) {
    case dock_code::DropTest:
      return DropTest(*request);
    case dock_code::AcceptDrop:
      return AcceptDrop(*request);
    case dock_code::Remove:
      return RemoveBox(*request);
    case dock_code::GetPosition:
      return GetDockPosition(*request);
    case dock_code::Dock:
      return Dock(*request);
    case dock_code::Replace:
      return ReplaceBox(*request);
    case dock_code::RowMinimum:
      return MinimumSize(*request);
    default:
      return FALSE;
  }
}

// The outline's top-left decides acceptance. The outline is then stretched over the row's whole
// depth: a 60-pixel-high outline over a 40-pixel horizontal row becomes 40 high at the row's top.
bool CPackageWindow::DropTest(DockRequest& request) {
  HWND box = WindowOf(request.window);
  const auto& entries = m_package.Frames().Frames();
  if (entries.size() == 1 && entries.front().frame.hwnd() == box) {
    request.host = 0;  // the row would only hold the box dragged out of it
    return false;
  }
  // The rectangle arrives in screen coordinates, as CPackageWindowFrame::AcceptDocking sends it.
  zel::rect r = MapRect(request.DragRect(), nullptr, m_hWnd);
  RECT client;
  GetClientRect(&client);
  const POINT minimum = GetMinTrackSize(box);
  // RowTakesDrop gets the box's minimum size, so a row without room for the box refuses.
  if (!m_package.Frames().RowTakesDrop({r.left, r.top}, ToRect(client), {minimum.x, minimum.y})) return false;
  if (m_package.IsHorizontal()) {
    r.top = client.top;
    r.bottom = client.bottom;
  } else {
    r.left = client.left;
    r.right = client.right;
  }
  request.SetDragRect(MapRect(r, m_hWnd, nullptr));
  request.host = HandleValue(m_hWnd);
  return true;
}

bool CPackageWindow::AcceptDrop(DockRequest& request) {
  HWND box = WindowOf(request.window);
  if (!::IsWindow(box) || IsDocked(box)) return false;
  const bool horizontal = m_package.IsHorizontal();
  const zel::rect r = MapRect(request.DragRect(), nullptr, m_hWnd);
  DockToRow(box, m_hWnd, horizontal);
  // The box shows where the outline was: its bar goes in front of it.
  const int bar = Along(horizontal, r) - SplitterWidth;
  // An outline at x 100 that is 80 wide, with 5-pixel bars, gives an entry starting at 95 that is
  // 85 long; PlaceFor picks its index from 95.
  m_package.Insert(m_package.Frames().PlaceFor(bar), CWndFrame(box, horizontal), bar,
                   ExtentAlong(horizontal, r) + SplitterWidth);
  // The box is arranged while still hidden, so it first appears at its final place.
  m_package.Arrange();
  ::SetWindowPos(box, nullptr, 0, 0, 0, 0, ShowDocked);
  request.host = HandleValue(m_hWnd);
  return true;
}

bool CPackageWindow::RemoveBox(DockRequest& request) {
  HWND box = WindowOf(request.window);
  if (!m_package.Remove(box)) return false;
  UndockFromRow(box, m_hWnd);
  if (m_package.Frames().Count() == 0) {
    // An empty row leaves the frame and closes.
    DockRequest self{};
    self.window = HandleValue(m_hWnd);
    self.code = dock_code::Remove;
    // This Remove request names the row itself, so the parent package drops the row's entry;
    // WM_CLOSE then destroys the window, and the window object deletes itself in OnFinalMessage.
    Send(::GetParent(m_hWnd), self);
    SendMessage(WM_CLOSE);
  }
  return true;
}

// Only the box's fields are filled here; the frame package fills the row's fields before
// forwarding.
bool CPackageWindow::GetDockPosition(DockRequest& request) {
  const std::size_t i = m_package.Find(WindowOf(request.window));
  if (i == m_package.Frames().Count()) return false;
  const BoxPosition position = m_package.Frames().BoxDockPosition(i);
  request.position_ratio = position.position_ratio;
  request.box_extent = position.box_extent;
  if (position.alone) request.flags |= dock_flags::OwnRow;
  return true;
}

bool CPackageWindow::Dock(DockRequest& request) {
  HWND box = WindowOf(request.window);
  if (!::IsWindow(box) || IsDocked(box)) return false;
  const bool horizontal = m_package.IsHorizontal();
  // The place comes from a stored ratio and extent rather than an outline, for example values
  // GetDockPosition reported earlier.
  const DockPlan plan = m_package.Frames().PlanRowDock(request.position_ratio, request.box_extent);
  m_package.Insert(plan.where, CWndFrame(box, horizontal), plan.pos, plan.size);
  DockToRow(box, m_hWnd, horizontal);
  m_package.Arrange();
  ::SetWindowPos(box, nullptr, 0, 0, 0, 0, ShowDocked);
  request.host = HandleValue(m_hWnd);
  return true;
}

bool CPackageWindow::ReplaceBox(DockRequest& request) {
  HWND old_box = WindowOf(request.window);
  HWND new_box = WindowOf(static_cast<std::int32_t>(request.Word(12)));
  const std::size_t i = m_package.Find(old_box);
  // The request is refused before anything changes when the old box is not in this row or the new
  // handle is not a window.
  if (i == m_package.Frames().Count() || !::IsWindow(new_box)) return false;
  // The new box takes over the old one's entry, so its position and size in the row stay the same.
  m_package.Frames().Frames()[i].frame.Replace(new_box);
  UndockFromRow(old_box, m_hWnd);
  DockToRow(new_box, m_hWnd, m_package.IsHorizontal());
  m_package.Arrange();
  ::SetWindowPos(new_box, nullptr, 0, 0, 0, 0, ShowDocked);
  return true;
}

bool CPackageWindow::MinimumSize(DockRequest& request) {
  // The answer replaces the flags and row index words: x, then y.
  const POINT minimum = GetMinTrackSize(m_hWnd);
  request.SetWord(12, static_cast<std::uint32_t>(minimum.x));
  request.SetWord(16, static_cast<std::uint32_t>(minimum.y));
  return true;
}

// A row as an entry of a frame package --------------------------------------

CPackageWindowFrame::CPackageWindowFrame(HWND frame, bool horizontal) : m_frame(frame), m_horizontal(horizontal) {
  // The window object owns itself once created, since OnFinalMessage deletes it; this class keeps
  // only the handle.
  auto* window = new CPackageWindowT(horizontal);
  m_window =
      window->Create(frame, RECT{0, 0, 0, 0}, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (!m_window) delete window;  // never bound: nothing else deletes it
}

// The package gives the rectangle in the frame's client coordinates, while the row expects screen
// ones. It is mapped out for the send and back afterwards, and any change the row made is kept.
bool CPackageWindowFrame::AcceptDocking(DockRequest& request) {
  request.SetDragRect(MapRect(request.DragRect(), m_frame, nullptr));
  const bool taken = Send(m_window, request);
  request.SetDragRect(MapRect(request.DragRect(), nullptr, m_frame));
  return taken;
}

// A row runs across its holder's axis, so a horizontal row's minimum in its holder is its height.
int CPackageWindowFrame::MinExtent() const {
  const POINT minimum = GetMinTrackSize(m_window);
  return m_horizontal ? minimum.y : minimum.x;
}

void CPackageWindowFrame::GetMinMaxInfo(MINMAXINFO* info) const {
  ::SendMessageW(m_window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info));
  info->ptMaxTrackSize = {0, 0};
}

// A package of the frame ----------------------------------------------------

namespace {
// The drop word of a drop test: the place found, whether it lies before an
// existing entry, and (top bit) whether the inner package took it.
constexpr std::uint32_t DropBeforeEntry = 0x40000000u;
// The place index sits in the low 16 bits, and AcceptDrop reads it back through this mask.
constexpr std::uint32_t DropPlaceMask = 0xFFFFu;
}  // namespace

CPackageWindowFrame* CFramePackage::NewRow() {
  auto* row = new CPackageWindowFrame(Owner(), !IsHorizontal());
  if (row->hwnd()) return row;
  delete row;
  return nullptr;
}

// A false answer lets the frame try its other package. An outline inside a non-central entry goes
// to that entry. An outline between entries opens a row only when CanOpenRow allows the box's
// minimum there.
bool CFramePackage::AcceptDocking(DockRequest& request) {
  zel::rect r = request.DragRect();
  const DropPlace place = m_package.LocateDrop({r.left, r.top});
  if (place.kind == DropPlace::None) return false;
  const auto& entries = m_package.Frames();
  if (place.kind == DropPlace::Inside) {
    if (entries[place.index].central) return false;
    return entries[place.index].frame->AcceptDocking(request);
  }
  const bool horizontal = IsHorizontal();
  HWND box = WindowOf(request.window);
  const POINT minimum = GetMinTrackSize(box);
  if (!m_package.CanOpenRow(horizontal ? minimum.x : minimum.y)) return false;
  const auto span = m_package.DropSpan(place.index, ExtentAlong(horizontal, r));
  if (horizontal) {
    r.left = span.first;
    r.right = span.second;
  } else {
    r.top = span.first;
    r.bottom = span.second;
  }
  request.SetDragRect(r);
  // The box leaves its row before it docks: a row it is alone in goes
  // then, and the places after it move up by one.
  const std::size_t where = LoneRowOf(box) < place.index ? place.index - 1 : place.index;
  // A box alone in row 1 dropped at place 3 is recorded as place 2. The inner package, being
  // horizontal, also sets the bit that makes the frame route AcceptDrop back to it.
  request.SetDropFlags((static_cast<std::uint32_t>(where) & DropPlaceMask) |
                       (place.index < entries.size() ? DropBeforeEntry : 0) | (horizontal ? DropInInnerPackage : 0));
  request.host = HandleValue(Owner());
  return true;
}

bool CFramePackage::AcceptDrop(DockRequest& request) {
  HWND box = WindowOf(request.window);
  if (!::IsWindow(box) || IsDocked(box)) return false;
  const bool horizontal = IsHorizontal();
  const zel::rect r = MapRect(request.DragRect(), nullptr, Owner());
  // The place is clamped to the current count, so place 4 with three entries becomes 3.
  const std::size_t where = std::min<std::size_t>(request.DropFlags() & DropPlaceMask, m_package.Count());
  CPackageWindowFrame* row = NewRow();
  if (!row) return false;
  HWND window = row->hwnd();
  // The outline's place beside its neighbours, taken again now that the
  // box's old row may have gone.
  const int extent = ExtentAlong(horizontal, r);
  // The span is found again for the clamped place; the entry starts one bar width earlier and is
  // one bar wider.
  Insert(where, CPtrFrame<IFrame>(row), m_package.DropSpan(where, extent).first - SplitterWidth,
         extent + SplitterWidth);
  Arrange();
  RECT placed;
  ::GetWindowRect(window, &placed);
  request.host = HandleValue(window);
  // The row gets the screen rectangle it now fills, so its own AcceptDrop gives the box the row's
  // whole span.
  request.SetDragRect(ToRect(placed));
  // The row answers this same AcceptDrop request; if it refuses, the empty row is removed and
  // destroyed.
  if (Send(window, request)) return true;
  Remove(window);
  ::DestroyWindow(window);
  return false;
}

std::size_t CFramePackage::LoneRowOf(HWND box) const {
  const std::size_t i = Find(::GetParent(box));
  // Only a docked box whose parent is a row of this package is checked; that row reports OwnRow
  // through a GetPosition query.
  if (i == m_package.Count() || !IsDocked(box)) return m_package.Count();
  DockRequest query{};
  query.window = HandleValue(box);
  query.code = dock_code::GetPosition;
  return Send(m_package.Frames()[i].frame.hwnd(), query) && (query.flags & dock_flags::OwnRow) ? i : m_package.Count();
}

// request.host names the box's row. The row's fields are filled here, then the request goes on to
// that row for the box's fields. A false answer makes the frame try the inner package.
bool CFramePackage::GetDockPosition(DockRequest& request) {
  const std::size_t i = Find(WindowOf(request.host));
  if (i == m_package.Count()) return false;
  const RowPosition row = m_package.RowDockPosition(i);
  request.row_extent = row.row_extent;
  request.row_index = row.row_index;
  if (row.before_centre) request.flags |= dock_flags::BeforeCentre;
  return Send(WindowOf(request.host), request);
}

bool CFramePackage::DockWindow(DockRequest& request) {
  // Checked before a row is made: taking a new row out again would not
  // give its neighbours back the room it took.
  HWND box = WindowOf(request.window);
  if (m_package.Count() == 0 || !::IsWindow(box) || IsDocked(box)) return false;
  const POINT minimum = GetMinTrackSize(box);
  // The requested extent is raised to the box's minimum along this package's axis: 120 becomes 150
  // for a box that needs 150.
  request.row_extent = std::max<std::int32_t>(request.row_extent, IsHorizontal() ? minimum.x : minimum.y);
  const DockPlan plan =
      m_package.PlanDockWindow((request.flags & dock_flags::BeforeCentre) != 0,
                               (request.flags & dock_flags::OwnRow) != 0, request.row_index, request.row_extent);
  // An existing row gets the Dock request with host set to it, and plans the box's place itself.
  if (!plan.new_row) {
    HWND host = m_package.Frames()[plan.where].frame.hwnd();
    request.host = HandleValue(host);
    return Send(host, request);
  }
  CPackageWindowFrame* row = NewRow();
  if (!row) return false;
  HWND window = row->hwnd();
  Insert(plan.where, CPtrFrame<IFrame>(row), plan.pos, plan.size);
  Arrange();
  request.host = HandleValue(window);
  // A new row that refuses the box is removed and destroyed, as in AcceptDrop.
  if (Send(window, request)) return true;
  Remove(window);
  ::DestroyWindow(window);
  return false;
}

}  // namespace dockwins
