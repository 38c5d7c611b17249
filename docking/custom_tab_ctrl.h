// The owner-drawn tab strip: items, mouse and keyboard, layout, tooltips,
// dragging and the notifications to the parent. The look comes from a
// drawing layer (dot_net_tab_ctrl.h) that derives from CCustomTabCtrl and
// supplies DrawBackground, DrawItem, DrawCloseButton and DrawScrollButtons.
// The arithmetic (widths, layouts, scrolling, hit testing) is the portable
// TabStripLayout of core/tab_strip.h; this class feeds it and draws what it
// says.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/tab_strip.h"
#include "win_rect.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/image_list.h"
#include "win/offscreen.h"
#include "win/window_impl.h"

namespace dockwins {

// One tab: its rectangle (strip coordinates, before scrolling), image,
// text, tooltip text and flags.
class CCustomTabItem {
 public:
  // Items are owned through std::unique_ptr<TItem> and may be of a derived type such as
  // CTabViewTabItem, so the virtual destructor is what lets the derived part be destroyed too.
  virtual ~CCustomTabItem() = default;

  RECT GetRect() const { return m_rcItem; }
  void SetRect(const RECT& rect) { m_rcItem = rect; }
  int GetImageIndex() const { return m_nImage; }
  void SetImageIndex(int image) { m_nImage = image; }
  const std::wstring& GetText() const { return m_sText; }
  void SetText(std::wstring text) { m_sText = std::move(text); }
  const std::wstring& GetToolTip() const { return m_sToolTip; }
  void SetToolTip(std::wstring text) { m_sToolTip = std::move(text); }
  bool IsHighlighted() const { return m_bHighlighted; }
  void SetHighlighted(bool highlighted) { m_bHighlighted = highlighted; }
  bool CanClose() const { return m_bCanClose; }
  void SetCanClose(bool can_close) { m_bCanClose = can_close; }

 private:
  // UpdateLayout writes here the layout's rectangle for this tab, moved left by the layout's
  // current scroll offset.
  RECT m_rcItem{};
  // A negative index means no image; NaturalWidths counts the image width only when the index is 0
  // or more and the control has an image list.
  int m_nImage = -1;
  std::wstring m_sText;
  // When this is empty, OnGetToolTipInfo shows the tab's text instead.
  std::wstring m_sToolTip;
  bool m_bHighlighted = false;
  // The close button is laid out and drawn only while the selected item answers true here and the
  // control has the close-button style.
  bool m_bCanClose = true;
};

// A tab standing for a view window.
class CTabViewTabItem : public CCustomTabItem {
 public:
  HWND GetTabView() const { return m_hWndTabView; }
  void SetTabView(HWND view) { m_hWndTabView = view; }

 private:
  HWND m_hWndTabView = nullptr;
};

// Notification codes sent to the parent with WM_NOTIFY.
enum : int {
  // The codes are negative like the common-control codes; Notify casts them to UINT for
  // NMHDR::code.
  CTCN_SELCHANGE = -551,       // move record (old, new)
  CTCN_SELCHANGING = -552,     // move record (old, new); answer 1 cancels
  CTCN_INSERTITEM = -561,      // item record
  CTCN_DELETEITEM = -562,      // item record; answer 1 keeps the item
  CTCN_CLOSE = -565,           // item record (selection, point)
  CTCN_BEGINITEMDRAG = -571,   // item record; non-zero forbids the drag
  CTCN_ACCEPTITEMDRAG = -572,  // move record (start, final)
  CTCN_CANCELITEMDRAG = -573,  // item record (start)
  CTCN_MCLICK = -574,          // item record
  CTCN_MDBLCLK = -575,         // item record
};

// Item states of the custom-draw record.
enum : UINT { CTCIS_SELECTED = 0x01, CTCIS_HOT = 0x40, CTCIS_HIGHLIGHTED = 0x80 };

// Sent by NotifyItem; iItem comes straight from HitTest for mouse notifications, so the parent may
// receive an index below 0 when no tab was hit.
struct NMCTCITEM {
  NMHDR hdr;
  int iItem;
  POINT pt;  // client coordinates; -1, -1 when not from the mouse
};

// As filled by NotifyMove, pt is always -1, -1.
struct NMCTC2ITEMS {
  NMHDR hdr;
  int iItem1;
  int iItem2;
  POINT pt;
};

// T's InitializeDrawStruct fills this once per paint; DrawTabs then overwrites dwItemSpec,
// uItemState, rc and dwDrawStage for each tab, and the same record goes to the parent and to the
// drawing methods.
struct NMCTCCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  HFONT hFontInactive;
  HFONT hFontSelected;
  HBRUSH hBrushBackground;
  COLORREF clrTextInactive;
  COLORREF clrTextSelected;
  COLORREF clrSelectedTab;
  COLORREF clrBtnFace;
  COLORREF clrBtnShadow;
  COLORREF clrBtnHighlight;
  COLORREF clrBtnText;
  COLORREF clrHighlight;
  COLORREF clrHighlightHot;
  COLORREF clrHighlightText;
};

// Tooltip tool IDs of the buttons; the tabs are 1 to n.
enum : UINT_PTR {
  // As UINT_PTR these IDs sit at the top of the range, so they never collide with the tab tools,
  // whose IDs run from 1 to the item count.
  ectcToolTip_Close = static_cast<UINT_PTR>(-16),
  ectcToolTip_ScrollRight = static_cast<UINT_PTR>(-15),
  ectcToolTip_ScrollLeft = static_cast<UINT_PTR>(-14),
};

// Timers of the scroll buttons.
enum : UINT_PTR { ectcTimer_ScrollLeft = 0x10, ectcTimer_ScrollRight = 0x20 };

using CDotNetTabCtrlWinTraits = WTL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x4000, 0>;

// T is the deriving class; the strip calls T's InitializeDrawStruct and Draw methods through
// static_cast<T*>(this), and the chained offscreen base paints through DoPaint.
template <class T, class TItem = CCustomTabItem, class TBase = WTL::CWindow, class TWinTraits = CDotNetTabCtrlWinTraits>
class CCustomTabCtrl : public WTL::CWindowImpl<T, TBase, TWinTraits>, public WTL::COffscreenDrawRect<T> {
 public:
  using CItem = TItem;

  // Handlers run in order and continue while bHandled stays FALSE: the range handler sees every
  // mouse message from WM_MOUSEMOVE to the X-button messages first, relays it to the tooltip, and
  // then lets the specific handlers below run; anything still unhandled falls to the offscreen
  // base.
  BEGIN_MSG_MAP(CCustomTabCtrl)
  MESSAGE_RANGE_HANDLER(0x0200, 0x020D, OnMouseMessage)
  MESSAGE_HANDLER(WM_CREATE, OnCreate)
  MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  MESSAGE_HANDLER(WM_SIZE, OnSize)
  MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
  MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
  MESSAGE_HANDLER(WM_STYLECHANGED, OnStyleChanged)
  MESSAGE_HANDLER(WM_SETREDRAW, OnSetRedraw)
  MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
  MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
  MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
  MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnClickNotify)
  MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
  MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnClickNotify)
  MESSAGE_HANDLER(WM_MBUTTONDOWN, OnClickNotify)
  MESSAGE_HANDLER(WM_MBUTTONDBLCLK, OnClickNotify)
  MESSAGE_HANDLER(WM_RBUTTONUP, OnIgnore)
  MESSAGE_HANDLER(WM_MBUTTONUP, OnIgnore)
  MESSAGE_HANDLER(WM_TIMER, OnTimer)
  NOTIFY_CODE_HANDLER(TTN_GETDISPINFOW, OnGetToolTipInfo)
  CHAIN_MSG_MAP(WTL::COffscreenDrawRect<T>)
  END_MSG_MAP()

  ~CCustomTabCtrl() override = default;

  // Items -----------------------------------------------------------------

  int GetItemCount() const { return static_cast<int>(m_Items.size()); }
  // Out-of-range indexes, including the -1 of "no selection", give nullptr; the control keeps
  // ownership of the returned item.
  TItem* GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_Items[static_cast<size_t>(index)].get() : nullptr;
  }
  int GetCurSel() const { return m_iCurSel; }
  // Only TrackHover sets this, and only under the hot-track style; -1 when no tab is hot.
  int GetHotItem() const { return m_iHotItem; }
  // Holds the redraw, mouse-in-window, dragging and scroll-ability flags, plus the Down, Over and
  // Hot parts that GetTabPart and SetTabPart pack into it.
  DWORD GetState() const { return m_dwState; }
  // UpdateLayout subtracts this offset from the rectangles it stores in the items.
  int GetScrollOffset() const { return m_Layout.ScrollOffset(); }
  const TabStripLayout& GetLayout() const { return m_Layout; }
  HWND GetTooltips() const { return m_tooltip; }
  HIMAGELIST GetImageList() const { return m_imageList; }
  // Widths are measured only in UpdateLayout, so the new images change the tab widths after the
  // next layout pass.
  void SetImageList(HIMAGELIST list) { m_imageList = list; }

  // Appends when index is out of range; the control owns the item from
  // then on. -1 (item not taken) without a window or item.
  int InsertItem(int index, TItem* item) {
    if (!this->IsWindow() || !item) return -1;
    const int count = GetItemCount();
    // Clamping appends: with 3 items, index 7 or -2 both become 3.
    if (index < 0 || index > count) index = count;
    m_Items.insert(m_Items.begin() + index, std::unique_ptr<TItem>(item));
    // The item is already in the vector, so the parent can read it with GetItem(index) while
    // handling the notification.
    NotifyItem(CTCN_INSERTITEM, index);
    // The first item becomes selected at once, which sends CTCN_SELCHANGING and CTCN_SELCHANGE
    // with the pair (-1, 0).
    if (GetItemCount() == 1) SetCurSel(0);
    // Tab tools are numbered by position, not by item, so the new tool gets the next free ID, the
    // count; the text callback resolves any ID to whichever item is currently at ID - 1.
    AddTool(static_cast<UINT_PTR>(GetItemCount()), LPSTR_TEXTCALLBACKW);
    UpdateLayout();
    this->Invalidate();
    return index;
  }

  bool DeleteItem(int index, bool updateSelection = true, bool notify = true) {
    const int count = GetItemCount();
    if (index < 0 || index >= count) return false;
    // With notify false the parent is not asked and cannot keep the item.
    if (notify && NotifyItem(CTCN_DELETEITEM, index) == 1) return false;
    bool reselect = false;
    // With 4 items and selection 2, deleting 0 shifts the selection silently to 1; deleting the
    // last selected tab asks to select the one before it; deleting a selected middle tab waits
    // until after the erase so the next tab, which slides into that index, is selected.
    if (count > 1 && updateSelection) {
      if (index < m_iCurSel) {
        --m_iCurSel;
      } else if (index == m_iCurSel) {
        if (index == count - 1)
          SetCurSel(index - 1);
        else
          reselect = true;
      }
    } else if (count > 1) {
      // Without selection updates only the selected last tab clears the selection; the index is
      // otherwise kept as it is.
      if (index == m_iCurSel && index == count - 1) m_iCurSel = -1;
    } else {
      m_iCurSel = -1;
    }
    // The highest tool ID is removed because n - 1 positional IDs remain once the item is gone.
    RemoveTool(static_cast<UINT_PTR>(count));
    m_Items.erase(m_Items.begin() + index);
    // A refused change of selection must not leave it past the items.
    if (m_iCurSel >= GetItemCount()) m_iCurSel = -1;
    if (reselect) SetCurSel(index);
    UpdateLayout();
    // EnsureVisible can change the scroll offset, and only a second pass moves the stored item and
    // tool rectangles to match it.
    if (m_iCurSel >= 0 && m_Layout.EnsureVisible(m_iCurSel)) UpdateLayout();
    this->Invalidate();
    return true;
  }

  // Every item goes, whatever the parent answers to their deletion: a
  // refusal here would keep the control asking for ever.
  void DeleteAllItems() {
    RemoveTool(ectcToolTip_Close);
    RemoveTool(ectcToolTip_ScrollRight);
    RemoveTool(ectcToolTip_ScrollLeft);
    // With the selection at -1 every DeleteItem(0) takes no selection branch, so deleting
    // everything sends no selection notifications.
    m_iCurSel = -1;
    // WM_SETREDRAW FALSE clears the Redraw flag in OnSetRedraw, so each deletion skips its layout
    // pass; TRUE sets it again and lays out once.
    this->SetRedraw(FALSE);
    while (GetItemCount() > 0) {
      // Asked first; if the parent keeps the item, it is deleted again without asking.
      if (!DeleteItem(0, true, true)) DeleteItem(0, true, false);
    }
    this->SetRedraw(TRUE);
    // With the tooltip gone, AddTool and the other tool calls do nothing until CreateTooltips runs
    // again, which only OnCreate does.
    if (m_tooltip) ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
  }

  // The item at `from` goes to `to`; the same item stays selected, without
  // selection notifications.
  bool MoveItem(int from, int to) {
    const int count = GetItemCount();
    // Both positions must be existing indexes; to is the index the item has after the move.
    if (!this->IsWindow() || from < 0 || from >= count || to < 0 || to >= count) return false;
    auto item = std::move(m_Items[static_cast<size_t>(from)]);
    m_Items.erase(m_Items.begin() + from);
    m_Items.insert(m_Items.begin() + to, std::move(item));
    // With selection 2: moving 1 to 3 shifts it to 1, because the selected tab slides left; moving
    // 3 to 1 shifts it to 3.
    if (m_iCurSel == from)
      m_iCurSel = to;
    else if (from < m_iCurSel && m_iCurSel <= to)
      --m_iCurSel;
    else if (to <= m_iCurSel && m_iCurSel < from)
      ++m_iCurSel;
    // Tool IDs are positional and text is fetched on demand, so no tool needs changing after a
    // move.
    UpdateLayout();
    this->Invalidate();
    return true;
  }

  // The previous selection; -1 without change when the parent refuses.
  int SetCurSel(int index) {
    // An index past the end keeps the current selection, so the parent sees the pair (old, old);
    // any negative index clears the selection.
    if (index >= GetItemCount()) index = m_iCurSel;
    if (index < 0) index = -1;
    const int old = m_iCurSel;
    // An answer of 1 leaves selection, layout and scroll untouched.
    if (NotifyMove(CTCN_SELCHANGING, old, index) == 1) return -1;
    m_iCurSel = index;
    // Layout comes before EnsureVisible because the selected tab is measured with the selected
    // font and decides whether the close button takes space.
    UpdateLayout();
    if (index >= 0 && m_Layout.EnsureVisible(index)) UpdateLayout();
    this->Invalidate();
    // Sent after the state changes, so the parent sees the new selection through GetCurSel.
    NotifyMove(CTCN_SELCHANGE, old, index);
    return old;
  }

  // Returns the layout's index and fills the tab_hit flags; callers here treat a negative index as
  // no tab.
  int HitTest(POINT pt, UINT* flags = nullptr) const {
    const TabHit hit = m_Layout.HitTest({pt.x, pt.y});
    if (flags) *flags = hit.flags;
    return hit.index;
  }

  bool GetItemRect(int index, RECT* rect) const {
    zel::rect r;
    const bool valid = m_Layout.GetItemRect(index, r);
    // The rectangle is written even when the layout reports the index invalid.
    if (rect) *rect = ToRECT(r);
    return valid;
  }

  void EnsureVisible(int index) {
    // Lays out and repaints only when the layout reports that the scroll offset changed.
    if (m_Layout.EnsureVisible(index)) {
      UpdateLayout();
      this->Invalidate();
    }
  }

  void UpdateLayout() {
    // While redraw is off or before the window exists, item and tool rectangles keep their old
    // values until the next pass.
    if (!this->IsWindow() || !(m_dwState & tab_state::Redraw)) return;
    RECT client;
    this->GetClientRect(&client);
    const DWORD style = this->GetStyle();
    const TItem* selected = GetItem(m_iCurSel);
    // The same condition DoPaint uses to draw the button, so the reserved space and the drawn
    // button agree.
    const bool close_shown = (style & tab_style::CloseButton) && selected && selected->CanClose();
    m_Layout.UpdateLayout(ToRect(client), style, close_shown, m_iCurSel, NaturalWidths(), m_Metrics);
    // The layout's scroll flags are copied into the state, where the button, timer and drag code
    // test them.
    m_dwState = (m_dwState & ~(tab_state::CanScrollLeft | tab_state::CanScrollRight)) | m_Layout.ScrollFlags();
    for (int i = 0; i < GetItemCount(); ++i) {
      RECT r{};
      GetItemRect(i, &r);
      ::OffsetRect(&r, -m_Layout.ScrollOffset(), 0);
      m_Items[static_cast<size_t>(i)]->SetRect(r);
      // Tab i is tool i + 1, matching the IDs InsertItem adds.
      SetToolRect(static_cast<UINT_PTR>(i + 1), m_Layout.ToolRect(i));
    }
    SetToolRect(ectcToolTip_Close, m_Layout.CloseButton());
    SetToolRect(ectcToolTip_ScrollRight, m_Layout.ScrollRightButton());
    SetToolRect(ectcToolTip_ScrollLeft, m_Layout.ScrollLeftButton());
  }

  // Each call moves by ScrollStep(m_dwState) and then lays out and repaints through Scroll.
  void ScrollLeft() { Scroll(&TabStripLayout::ScrollLeft); }
  void ScrollRight() { Scroll(&TabStripLayout::ScrollRight); }

  // Handlers --------------------------------------------------------------

  LRESULT OnMouseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (m_tooltip) {
      // The tooltip needs the raw mouse messages to decide when to show and hide.
      MSG msg{this->m_hWnd, uMsg, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {0, 0}};
      ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // FALSE lets the same message reach its own handler further down the map.
    bHandled = FALSE;
    return 0;
  }

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // Default processing runs first so the window exists before the settings pass and the tooltip
    // are created.
    LRESULT result = this->DefWindowProc();
    // The settings pass is what fills m_Metrics, which is zero until then, according to the
    // field's comment.
    this->SendMessage(WM_SETTINGCHANGE);
    CreateTooltips();
    return result;
  }

  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Runs while the window is still valid, so the deletion notifications still reach the parent.
    DeleteAllItems();
    bHandled = FALSE;
    return 0;
  }

  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    UpdateLayout();
    this->Invalidate();
    bHandled = FALSE;
    return 0;
  }

  LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    LOGFONTW lf{};
    // The strip keeps its own font built from the given font's LOGFONT; if GetObjectW fails, the
    // old font stays. The selected-tab font is not changed here.
    if (::GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof(lf), &lf)) m_font = ::CreateFontIndirectW(&lf);
    // The low word of lParam is WM_SETFONT's redraw request.
    if (LOWORD(lParam)) this->Invalidate();
    return 0;
  }
  LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_font.m_handle); }

  LRESULT OnStyleChanged(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    // Only style changes matter; extended-style changes pass through.
    if (static_cast<int>(wParam) != GWL_STYLE) return 0;
    const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
    // The XOR keeps the bits that changed: if the tooltip style was on and is now off, its bit is
    // set in flipped and clear in now, so the tooltip is deactivated.
    const DWORD flipped = change->styleOld ^ change->styleNew;
    const DWORD now = change->styleNew;
    if ((flipped & tab_style::Tooltips) && m_tooltip)
      ::SendMessageW(m_tooltip, TTM_ACTIVATE, (now & tab_style::Tooltips) ? TRUE : FALSE, 0);
    if (flipped & tab_style::ScrollButtons) {
      if (now & tab_style::ScrollButtons) {
        AddScrollTools();
      } else {
        RemoveTool(ectcToolTip_ScrollRight);
        RemoveTool(ectcToolTip_ScrollLeft);
        // Without scroll buttons the tabs can no longer scroll back, so the offset returns to the
        // start.
        m_Layout.ResetScroll();
      }
    }
    if (flipped & tab_style::CloseButton) {
      if (now & tab_style::CloseButton)
        AddTool(ectcToolTip_Close, const_cast<LPWSTR>(L"Close"));
      else
        RemoveTool(ectcToolTip_Close);
    }
    UpdateLayout();
    this->Invalidate();
    return 0;
  }

  LRESULT OnSetRedraw(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // The flag gates UpdateLayout; turning it back on catches up on the changes made meanwhile.
    if (wParam) {
      m_dwState |= tab_state::Redraw;
      UpdateLayout();
    } else {
      m_dwState &= ~tab_state::Redraw;
    }
    // FALSE lets default processing apply the same redraw setting to the window.
    bHandled = FALSE;
    return 0;
  }

  // Without DLGC_WANTARROWS, a dialog would use the arrow keys for navigation and OnKeyDown would
  // not see them.
  LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return this->DefWindowProc() | DLGC_WANTARROWS; }

  LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // Escape only matters during a drag; the arrow keys stop at the first and last tab and are
    // passed on there.
    if (wParam == VK_ESCAPE && (m_dwState & tab_state::Dragging))
      CancelItemDrag(true);
    else if (wParam == VK_LEFT && m_iCurSel > 0)
      SetCurSel(m_iCurSel - 1);
    else if (wParam == VK_RIGHT && m_iCurSel < GetItemCount() - 1)
      SetCurSel(m_iCurSel + 1);
    else
      bHandled = FALSE;
    return 0;
  }

  LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    // TME_LEAVE is requested once per entry; the flag stops re-registering on every move until
    // WM_MOUSELEAVE clears it.
    if (!(m_dwState & tab_state::MouseInWindow)) {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, this->m_hWnd, 0};
      if (::TrackMouseEvent(&track)) {
        m_dwState |= tab_state::MouseInWindow;
        UpdateLayout();
        this->Invalidate();
      }
    }
    RECT client;
    this->GetClientRect(&client);
    // A drag starts only after a button-down on a tab, which set m_iDragItem and the Down part,
    // and only once the pointer has moved horizontally inside the client area; vertical movement
    // alone never starts one.
    if (m_iDragItem >= 0 && ::PtInRect(&client, pt) && !(m_dwState & tab_state::Dragging) &&
        Part(TabPartSlot::Down) == TabPart::Item && pt.x != m_ptDragOrigin.x) {
      BeginItemDrag(m_iDragItem, m_ptDragOrigin);
    } else if (m_dwState & tab_state::Dragging) {
      ContinueItemDrag(pt);
    } else if (m_dwState & tab_state::MouseInWindow) {
      TrackHover(pt);
    }
    return 0;
  }

  LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    // Clears both the hover parts and the hot tab.
    m_dwState &= ~tab_state::MouseInWindow;
    SetPart(TabPartSlot::Hot, TabPart::None);
    SetPart(TabPartSlot::Over, TabPart::None);
    m_iHotItem = -1;  // else the last tab under the mouse would stay hot
    UpdateLayout();
    this->Invalidate();
    return 0;
  }

  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    UINT flags = 0;
    const int index = HitTest(pt, &flags);
    // Flags are compared for equality, so only an exact close or scroll hit counts as a button.
    if (flags == tab_hit::Close) {
      PressButton(TabPart::Close, m_Layout.CloseButton());
    } else if (flags == tab_hit::ScrollRight || flags == tab_hit::ScrollLeft) {
      const bool right = flags == tab_hit::ScrollRight;
      PressButton(right ? TabPart::ScrollRight : TabPart::ScrollLeft,
                  right ? m_Layout.ScrollRightButton() : m_Layout.ScrollLeftButton());
      // The first step happens at once; the timer repeats it while the button stays pressed over
      // the scroll button, and a disabled direction only shows the pressed look.
      if (m_dwState & (right ? tab_state::CanScrollRight : tab_state::CanScrollLeft)) {
        right ? ScrollRight() : ScrollLeft();
        this->SetTimer(right ? ectcTimer_ScrollRight : ectcTimer_ScrollLeft, ScrollRepeatInterval(m_dwState));
      }
    } else if (NotifyItem(NM_CLICK, index, pt) == 0 && index >= 0) {
      SetCurSel(index);
      SetPart(TabPartSlot::Down, TabPart::Item);
      m_iDragItem = index;
      m_ptDragOrigin = pt;
      ::SetCapture(this->m_hWnd);
    }
    return 0;
  }

  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // Without capture no press of this strip is pending, so the release is ignored.
    if (::GetCapture() != this->m_hWnd) return 0;
    const POINT pt = PointOf(lParam);
    // The drag is accepted before ReleaseCapture because the WM_CAPTURECHANGED it causes would
    // otherwise find the drag still running and cancel it.
    if (m_dwState & tab_state::Dragging) AcceptItemDrag(true);
    // Read before releasing, since OnCaptureChanged clears the Down part.
    const TabPart down = Part(TabPartSlot::Down);
    ::ReleaseCapture();
    // Closing needs both the press and the release on the close button; the item closed is the
    // current selection.
    if (down == TabPart::Close && m_Layout.CloseButton().contains({pt.x, pt.y})) NotifyItem(CTCN_CLOSE, m_iCurSel, pt);
    UpdateLayout();
    this->Invalidate();
    return 0;
  }

  LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
    // Any loss of capture ends the press; a running drag is undone, otherwise only the drag
    // candidate is forgotten.
    SetPart(TabPartSlot::Down, TabPart::None);
    if (m_dwState & tab_state::Dragging)
      CancelItemDrag(true);
    else
      m_iDragItem = -1;
    return 0;
  }

  LRESULT OnClickNotify(UINT uMsg, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    // The index can be negative when the click misses every tab.
    NotifyItem(ClickCode(uMsg), HitTest(pt), pt);
    return 0;
  }

  LRESULT OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    const int index = HitTest(pt);
    // As with the left button, a zero answer lets the click select the tab.
    if (NotifyItem(NM_RCLICK, index, pt) == 0 && index >= 0) SetCurSel(index);
    return 0;
  }

  // Marks the up messages as handled with no other effect.
  LRESULT OnIgnore(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

  LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    const bool left = wParam == ectcTimer_ScrollLeft;
    // Other timers are left to the rest of the map.
    if (!left && wParam != ectcTimer_ScrollRight) {
      bHandled = FALSE;
      return 0;
    }
    const TabPart part = left ? TabPart::ScrollLeft : TabPart::ScrollRight;
    bool keep = false;
    // Once that direction can scroll no further, the timer stops.
    if (!(m_dwState & (left ? tab_state::CanScrollLeft : tab_state::CanScrollRight))) {
      keep = false;
    } else if (m_dwState & tab_state::Dragging) {
      // During a drag the timer fires once: the drag continues at the current cursor position,
      // which arms it again only while the cursor is still at the edge.
      this->KillTimer(wParam);
      POINT pt;
      ::GetCursorPos(&pt);
      this->ScreenToClient(&pt);
      ContinueItemDrag(pt);
      return 0;
    } else if (Part(TabPartSlot::Down) == part && Part(TabPartSlot::Over) == part) {
      left ? ScrollLeft() : ScrollRight();
      // A repeat interval of 0 stops after this step.
      keep = ScrollRepeatInterval(m_dwState) != 0;
    }
    if (!keep) this->KillTimer(wParam);
    return 0;
  }

  LRESULT OnGetToolTipInfo(int, LPNMHDR header, BOOL& bHandled) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const UINT_PTR id = info->hdr.idFrom;
    // Tab IDs 1 to n map to items 0 to n - 1; a button ID such as the close tool's becomes -17 as
    // an int and finds no item, so its fixed text from AddTool is used.
    const TItem* item = id >= 1 ? GetItem(static_cast<int>(id) - 1) : nullptr;
    if (!item || header->hwndFrom != m_tooltip) {
      bHandled = FALSE;
      return 0;
    }
    // When the item has no tooltip of its own, its text is shown instead.
    const std::wstring& text = item->GetToolTip().empty() ? item->GetText() : item->GetToolTip();
    // The pointer refers to the item's own string; with empty text, lpszText is left as the
    // tooltip supplied it.
    if (!text.empty()) info->lpszText = const_cast<LPWSTR>(text.c_str());
    return 0;
  }

  // Painting --------------------------------------------------------------

  void DoPaint(WTL::CDCHandle dc, RECT& update) {
    T* self = static_cast<T*>(this);
    RECT client;
    this->GetClientRect(&client);
    // Restores the DC's clip region and font on return.
    WTL::CSaveDC saved(dc);
    ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    // The font comes through WM_GETFONT, so any handler of that message decides which font is
    // used.
    dc.SelectObject(reinterpret_cast<HFONT>(this->SendMessage(WM_GETFONT)));

    NMCTCCUSTOMDRAW draw{};
    self->InitializeDrawStruct(&draw, CDDS_PREPAINT, dc, client);
    // The pre-paint answer controls the rest: CDRF_SKIPDEFAULT drops the background and buttons,
    // CDRF_NOTIFYITEMDRAW asks for per-tab notifications.
    const LRESULT pre = NotifyDraw(draw);
    if (!(pre & CDRF_SKIPDEFAULT)) self->DrawBackground(client, &draw);
    // A post-paint request alone still draws the tabs.
    if (!(pre & CDRF_SKIPDEFAULT) || (pre & CDRF_NOTIFYITEMDRAW)) DrawTabs(dc, update, pre, draw);
    if (!(pre & CDRF_SKIPDEFAULT)) {
      const DWORD style = this->GetStyle();
      const TItem* selected = GetItem(m_iCurSel);
      if ((style & tab_style::CloseButton) && selected && selected->CanClose())
        self->DrawCloseButton(ToRECT(m_Layout.CloseButton()), &draw);
      if (style & tab_style::ScrollButtons) self->DrawScrollButtons(&draw);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
      // DrawTabs left rc at the last tab drawn, so it is reset to the whole client area.
      draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
      draw.nmcd.rc = client;
      NotifyDraw(draw);
    }
  }

 protected:
  // The Down, Over and Hot parts are packed into m_dwState by the core helpers, so SetPart
  // replaces the whole state word.
  TabPart Part(TabPartSlot slot) const { return GetTabPart(m_dwState, slot); }
  void SetPart(TabPartSlot slot, TabPart part) { m_dwState = SetTabPart(m_dwState, slot, part); }
  bool IsPressedOver(TabPart part) const { return Part(TabPartSlot::Down) == part && Part(TabPartSlot::Over) == part; }

  static POINT PointOf(LPARAM lParam) {
    // The cast to short keeps the sign, so under capture a point left of the client area arrives
    // negative: a low word of 0xFFF6 gives x = -10.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  }

  // Notifications ---------------------------------------------------------

  LRESULT Notify(NMHDR& hdr, int code) {
    // The parent receives the control ID as wParam and this record as lParam; SendMessageW returns
    // its answer synchronously to the caller.
    hdr.hwndFrom = this->m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(this->GetDlgCtrlID());
    hdr.code = static_cast<UINT>(code);
    return ::SendMessageW(this->GetParent(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
  }
  LRESULT NotifyItem(int code, int index, POINT pt = {-1, -1}) {
    // The default point -1, -1 marks notifications that did not come from the mouse.
    NMCTCITEM record{{}, index, pt};
    return Notify(record.hdr, code);
  }
  LRESULT NotifyMove(int code, int first, int second) {
    NMCTC2ITEMS record{{}, first, second, {-1, -1}};
    return Notify(record.hdr, code);
  }
  LRESULT NotifyDraw(NMCTCCUSTOMDRAW& draw) { return Notify(draw.nmcd.hdr, NM_CUSTOMDRAW); }

  static int ClickCode(UINT uMsg) {
    switch (uMsg) {
      case WM_LBUTTONDBLCLK:
        return NM_DBLCLK;
      case WM_RBUTTONDBLCLK:
        return NM_RDBLCLK;
      case WM_MBUTTONDOWN:
        return CTCN_MCLICK;
      // WM_MBUTTONDBLCLK is the only other message routed to OnClickNotify.
      default:
        return CTCN_MDBLCLK;
    }
  }

  // Layout ----------------------------------------------------------------

  std::vector<std::int32_t> NaturalWidths() {
    std::vector<std::int32_t> widths;
    // A client DC is enough for measuring text; nothing is drawn through it.
    WTL::CClientDC dc(this->m_hWnd);
    int image_width = 0;
    int image_height = 0;
    if (m_imageList) ::ImageList_GetIconSize(m_imageList, &image_width, &image_height);
    for (int i = 0; i < GetItemCount(); ++i) {
      const TItem* item = GetItem(i);
      // -1 tells NaturalTabWidth that the tab has no text.
      std::int32_t text_width = -1;
      if (!item->GetText().empty()) {
        // The selected tab is measured with the selected font, which is why a change of selection
        // needs a layout pass.
        WTL::CSelectObject font(dc, i == m_iCurSel ? m_fontSelected.m_handle : m_font.m_handle);
        RECT r{0, 0, 0, 0};
        dc.DrawText(item->GetText().c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        text_width = r.right - r.left;
      }
      // Only the icon width is used; the height is read but not needed.
      const bool has_image = item->GetImageIndex() >= 0 && m_imageList;
      widths.push_back(NaturalTabWidth(m_Metrics, has_image ? image_width : 0, text_width));
    }
    return widths;
  }

  void Scroll(void (TabStripLayout::*step)(std::int32_t)) {
    (m_Layout.*step)(ScrollStep(m_dwState));
    UpdateLayout();
    this->Invalidate();
  }

  // Tooltips --------------------------------------------------------------

  void CreateTooltips() {
    // Registers the tooltip window class before CreateWindowExW uses it.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
    m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, this->m_hWnd, nullptr, WTL::resource_instance(), nullptr);
    if (!m_tooltip) return;
    // Delays follow the double-click time: at 500 ms the tip appears after 500 ms, stays 10000 ms
    // and reshows after 100 ms.
    const UINT dbl = ::GetDoubleClickTime();
    ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(dbl, 0));
    ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(dbl * 20, 0));
    ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(dbl / 5, 0));
    const DWORD style = this->GetStyle();
    // The tooltip exists even without the tooltip style, so turning the style on later only has to
    // activate it.
    if (style & tab_style::Tooltips) ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    if (style & tab_style::ScrollButtons) AddScrollTools();
    if (style & tab_style::CloseButton) AddTool(ectcToolTip_Close, const_cast<LPWSTR>(L"Close"));
  }

  void AddScrollTools() {
    AddTool(ectcToolTip_ScrollRight, const_cast<LPWSTR>(L"Scroll Right"));
    AddTool(ectcToolTip_ScrollLeft, const_cast<LPWSTR>(L"Scroll Left"));
  }

  TTTOOLINFOW ToolInfo(UINT_PTR id) const {
    // Tools are identified by this window and the ID together.
    TTTOOLINFOW tool = WTL::tool_info();
    tool.hwnd = this->m_hWnd;
    tool.uId = id;
    return tool;
  }
  void AddTool(UINT_PTR id, LPWSTR text) {
    // Without a tooltip window every tool call does nothing.
    if (!m_tooltip) return;
    TTTOOLINFOW tool = ToolInfo(id);
    tool.lpszText = text;
    ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  void RemoveTool(UINT_PTR id) {
    if (!m_tooltip) return;
    TTTOOLINFOW tool = ToolInfo(id);
    ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Moves an existing tool's active area; UpdateLayout calls it for every tab and button after
  // each layout pass.
  void SetToolRect(UINT_PTR id, const zel::rect& rect) {
    if (!m_tooltip) return;
    TTTOOLINFOW tool = ToolInfo(id);
    tool.rect = ToRECT(rect);
    ::SendMessageW(m_tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  // Mouse -----------------------------------------------------------------

  void PressButton(TabPart part, const zel::rect& button) {
    // Setting both Down and Over makes the button look pressed at once, and only its rectangle is
    // repainted.
    SetPart(TabPartSlot::Down, part);
    SetPart(TabPartSlot::Over, part);
    const RECT r = ToRECT(button);
    this->InvalidateRect(&r);
    ::SetCapture(this->m_hWnd);
  }

  // The buttons light up under the mouse; the tab under it becomes hot.
  void TrackHover(POINT pt) {
    // The three buttons are checked in turn against their current layout rectangles.
    const std::pair<TabPart, zel::rect> buttons[] = {{TabPart::Close, m_Layout.CloseButton()},
                                                     {TabPart::ScrollRight, m_Layout.ScrollRightButton()},
                                                     {TabPart::ScrollLeft, m_Layout.ScrollLeftButton()}};
    for (const auto& [part, rect] : buttons) {
      const RECT r = ToRECT(rect);
      if (rect.contains({pt.x, pt.y})) {
        // Entering a button first sets Over, which repaints only the pressed button; a later move
        // inside it makes it Hot, but only while nothing is pressed.
        if (Part(TabPartSlot::Over) == part) {
          if (Part(TabPartSlot::Down) == TabPart::None && Part(TabPartSlot::Hot) != part) {
            SetPart(TabPartSlot::Hot, part);
            this->InvalidateRect(&r);
          }
        } else {
          SetPart(TabPartSlot::Over, part);
          if (Part(TabPartSlot::Down) == part) this->InvalidateRect(&r);
        }
      } else {
        // Leaving clears Over, which repaints only when it was the pressed button, and clears Hot,
        // which always repaints.
        bool changed = false;
        if (Part(TabPartSlot::Over) == part) {
          SetPart(TabPartSlot::Over, TabPart::None);
          changed = Part(TabPartSlot::Down) == part;
        }
        if (Part(TabPartSlot::Hot) == part) {
          SetPart(TabPartSlot::Hot, TabPart::None);
          changed = true;
        }
        if (changed) this->InvalidateRect(&r);
      }
    }
    const bool hot_tracking = (this->GetStyle() & tab_style::HotTrack) != 0;
    // Over becomes Item on the first move into the item area; the hot tab is tracked on later
    // moves, and the whole strip repaints when it changes.
    if (m_Layout.ItemArea().contains({pt.x, pt.y})) {
      if (Part(TabPartSlot::Over) == TabPart::Item) {
        if (hot_tracking) {
          const int hot = HitTest(pt);
          SetPart(TabPartSlot::Hot, TabPart::Item);
          if (hot != m_iHotItem) {
            m_iHotItem = hot;
            this->Invalidate();
          }
        }
      } else {
        SetPart(TabPartSlot::Over, TabPart::Item);
      }
    } else {
      if (Part(TabPartSlot::Over) == TabPart::Item) SetPart(TabPartSlot::Over, TabPart::None);
      if (hot_tracking && m_iHotItem != -1) {
        m_iHotItem = -1;
        if (Part(TabPartSlot::Hot) == TabPart::Item) SetPart(TabPartSlot::Hot, TabPart::None);
        this->Invalidate();
      }
    }
  }

  // Dragging --------------------------------------------------------------

  void BeginItemDrag(int index, POINT origin) {
    // On refusal StopItemDrag resets m_iDragItem, so OnMouseMove does not try to start the drag
    // again on every move.
    if (!(this->GetStyle() & tab_style::DragToMove) || NotifyItem(CTCN_BEGINITEMDRAG, index, origin) != 0) {
      StopItemDrag(false);
      return;
    }
    // The button went down on the tab, so the capture is already held;
    // taking it again would make the system announce its loss.
    if (::GetCapture() != this->m_hWnd) ::SetCapture(this->m_hWnd);
    // Focus brings the Escape key to OnKeyDown, which cancels the drag.
    this->SetFocus();
    // Loads the OLE library, whose drag cursors the strip shows.
    ::DoDragDrop(nullptr, nullptr, 0, nullptr);
    if (HMODULE ole = ::GetModuleHandleW(L"ole32.dll")) {
      // The two cursors come from the OLE module's resources and are destroyed again in
      // StopItemDrag.
      m_hCursorMove = ::LoadCursorW(ole, MAKEINTRESOURCEW(2));
      m_hCursorNoDrop = ::LoadCursorW(ole, MAKEINTRESOURCEW(1));
    }
    m_dwState |= tab_state::Dragging;
    // The start index is kept so the drag can be reported or undone against it.
    m_iDragItem = m_iDragItemOriginal = index;
    m_ptDragOrigin = origin;
  }

  void ContinueItemDrag(POINT pt) {
    RECT client;
    this->GetClientRect(&client);
    // The cursor tells whether releasing here keeps the move: inside the client area it shows the
    // move cursor, otherwise the no-drop cursor.
    const HCURSOR cursor = ::PtInRect(&client, pt) ? m_hCursorMove : m_hCursorNoDrop;
    if (cursor) ::SetCursor(cursor);
    const int over = HitTest(pt);
    if (over >= 0 && over != m_iDragItem) {
      zel::rect rect;
      m_Layout.GetItemRect(over, rect);
      // DragPassesMiddle decides from the pointer and the target's rectangle whether to move;
      // after a move the dragged item sits at the target index, so m_iDragItem follows it.
      if (DragPassesMiddle(pt.x, rect, over, m_iDragItem) && MoveItem(m_iDragItem, over)) m_iDragItem = over;
    }
    if (!(this->GetStyle() & tab_style::ScrollButtons)) return;
    // A negative direction scrolls left, a positive one right, each one step at once and again
    // after 100 ms through OnTimer.
    const std::int32_t direction = DragScrollDirection(pt.x, m_Layout.ItemArea(), ToRect(client));
    if (direction < 0 && (m_dwState & tab_state::CanScrollLeft)) {
      ScrollLeft();
      this->SetTimer(ectcTimer_ScrollLeft, 100);
    } else if (direction > 0 && (m_dwState & tab_state::CanScrollRight)) {
      ScrollRight();
      this->SetTimer(ectcTimer_ScrollRight, 100);
    }
  }

  void AcceptItemDrag(bool redraw) {
    // The item is already at its final place when the parent hears of it.
    NotifyMove(CTCN_ACCEPTITEMDRAG, m_iDragItemOriginal, m_iDragItem);
    StopItemDrag(redraw);
  }

  void CancelItemDrag(bool redraw) {
    const int start = m_iDragItemOriginal;
    if (m_iDragItem >= 0 && start >= 0 && m_iDragItem != start) {
      // Moves the item back to where the drag started and scrolls it into view.
      MoveItem(m_iDragItem, start);
      EnsureVisible(start);
    }
    NotifyItem(CTCN_CANCELITEMDRAG, start);
    StopItemDrag(redraw);
  }

  void StopItemDrag(bool redraw) {
    if (m_dwState & tab_state::Dragging) {
      // Restores the window class cursor in place of the drag cursors.
      m_dwState &= ~tab_state::Dragging;
      ::SetCursor(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(this->m_hWnd, GCLP_HCURSOR)));
    }
    if (m_hCursorMove) ::DestroyCursor(m_hCursorMove);
    if (m_hCursorNoDrop) ::DestroyCursor(m_hCursorNoDrop);
    m_hCursorMove = m_hCursorNoDrop = nullptr;
    // Clears every trace of the drag; the refused-start path relies on this as well.
    m_iDragItem = m_iDragItemOriginal = -1;
    m_ptDragOrigin = {0, 0};
    if (redraw) this->Invalidate();
  }

  // Drawing helpers -------------------------------------------------------

  void DrawTabs(WTL::CDCHandle dc, const RECT& update, LRESULT pre, NMCTCCUSTOMDRAW& draw) {
    T* self = static_cast<T*>(this);
    WTL::CSaveDC saved(dc);
    const DWORD style = this->GetStyle();
    if (style & tab_style::ScrollButtons) {
      // With scroll buttons, tabs are clipped to the item area so scrolled tabs do not paint over
      // the buttons.
      const zel::rect& area = m_Layout.ItemArea();
      ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    }
    const auto draw_one = [&](int i) {
      const TItem* item = GetItem(i);
      UINT state = 0;
      // Hot only counts under the hot-track style.
      if (i == m_iHotItem && (style & tab_style::HotTrack)) state |= CTCIS_HOT;
      if (item->IsHighlighted()) state |= CTCIS_HIGHLIGHTED;
      if (i == m_iCurSel) state |= CTCIS_SELECTED;
      draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      draw.nmcd.uItemState = state;
      // rc is the layout's rectangle for the tab.
      GetItemRect(i, &draw.nmcd.rc);
      LRESULT answer = 0;
      // Per-tab notifications are sent only when the pre-paint answer asked for them; otherwise
      // every tab gets the default drawing.
      if (pre & CDRF_NOTIFYITEMDRAW) {
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        answer = NotifyDraw(draw);
      }
      if (!(answer & CDRF_SKIPDEFAULT)) self->DrawItem(item, &draw);
      if (answer & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        NotifyDraw(draw);
      }
    };
    for (int i = 0; i < GetItemCount(); ++i) {
      RECT r, common;
      GetItemRect(i, &r);
      // Unselected tabs are drawn only where they meet the update area, and the selected tab is
      // always drawn last so it lies on top of its neighbours.
      if (i != m_iCurSel && ::IntersectRect(&common, &r, &update)) draw_one(i);
    }
    if (m_iCurSel >= 0 && m_iCurSel < GetItemCount()) draw_one(m_iCurSel);
  }

  // Owned by the control; the order of the vector is the order of the tabs.
  std::vector<std::unique_ptr<TItem>> m_Items;
  TabStripLayout m_Layout;
  TabMetrics m_Metrics;  // zero until the first settings pass
  DWORD m_dwState = tab_state::Initial;
  int m_iCurSel = -1;
  int m_iHotItem = -1;
  // Set at a button-down on a tab as a drag candidate, then follows the dragged item's index while
  // dragging.
  int m_iDragItem = -1;
  int m_iDragItemOriginal = -1;
  POINT m_ptDragOrigin{0, 0};
  HCURSOR m_hCursorMove = nullptr;
  HCURSOR m_hCursorNoDrop = nullptr;
  WTL::CFont m_font;
  WTL::CFont m_fontSelected;
  WTL::CImageList m_imageList;
  // Created in OnCreate and destroyed in DeleteAllItems.
  HWND m_tooltip = nullptr;
};

}  // namespace dockwins
