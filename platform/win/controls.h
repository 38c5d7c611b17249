// Common-control wrappers: a CWindow with the control's class name and its
// messages as member functions. They own nothing; create them with
//   WTL::CListViewCtrl list;
//   list.Create(m_hWnd, rect, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, id);
// or attach one to a dialog's control: WTL::CListViewCtrl list = GetDlgItem(id);
// Controls need InitCommonControlsEx for their classes first.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>

#include "image_list.h"
#include "window.h"

namespace WTL {

// The sizes of the common-control records that grew with later versions,
// as version 5.80 takes them: the system's own common controls when a
// program carries no manifest for version 6, which refuse the larger
// sizes (no tooltip, no band). Later versions take these sizes too.
// (TTTOOLINFOW_V2_SIZE and REBARBANDINFOW_V6_SIZE, as constants.)
constexpr UINT tool_info_size = offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM);
// Each size ends at the last field that version 5.80 knows. On 32-bit, lParam of the tool record
// starts at byte 40, so 40 + 4 gives 44. cxHeader of the band record starts at byte 76, so 76 + 4
// gives 80.
constexpr UINT rebar_band_size = offsetof(REBARBANDINFOW, cxHeader) + sizeof(UINT);
// The first test is true on 64-bit builds, so the exact numbers are checked only where pointers
// are 4 bytes.
static_assert(sizeof(void*) != 4 || (tool_info_size == 44 && rebar_band_size == 80),
              "the shipped 32-bit program passes the 5.80 sizes");

// A zeroed tooltip tool or rebar band record with its size set.
inline TTTOOLINFOW tool_info() noexcept {
  // Value-initialised, so every field the caller leaves unset reads as zero.
  TTTOOLINFOW tool{};
  // The smaller size is used here instead of sizeof, so one record works with both control
  // versions.
  tool.cbSize = tool_info_size;
  return tool;
}
inline REBARBANDINFOW rebar_band() noexcept {
  // Zeroed in the same way as the tool record, and for the same reason.
  REBARBANDINFOW band{};
  band.cbSize = rebar_band_size;
  return band;
}

// Adds the control's class name to a CWindow.
template <class Derived>
class CControlT : public CWindow {
 public:
  // The constructor is not explicit, so a plain HWND, such as the result of GetDlgItem, converts
  // to any wrapper. A null handle gives an empty wrapper.
  CControlT(HWND hWnd = nullptr) noexcept : CWindow(hWnd) {}
  HWND Create(HWND parent, const RECT& rect = rcDefault, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
              UINT_PTR id = 0) noexcept {
    // The class name comes from the derived wrapper's static GetWndClassName, so each wrapper
    // below only has to supply that name.
    return CWindow::Create(Derived::GetWndClassName(), parent, rect, name, style, exStyle, id);
  }
};

class CButton : public CControlT<CButton> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_BUTTONW; }
  int GetCheck() const noexcept { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) noexcept { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};

class CEdit : public CControlT<CEdit> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_EDITW; }
  // Both ends go unchanged into EM_SETSEL. A start of 0 and an end of -1 selects all the text; a
  // start of -1 removes the selection.
  void SetSel(int start, int end) noexcept { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void ScrollCaret() noexcept { SendMessage(EM_SCROLLCARET); }
};

class CComboBox : public CControlT<CComboBox> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_COMBOBOXW; }
  int AddString(LPCWSTR text) noexcept {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int GetCurSel() const noexcept { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // An index of -1 clears the selection, and CB_ERR then comes back even though the call worked.
  int SetCurSel(int index) noexcept { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  int GetCount() const noexcept { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int SetDroppedWidth(int width) noexcept {
    return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width)));
  }
};

class CHeaderCtrl : public CControlT<CHeaderCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_HEADERW; }
  int GetItemCount() const noexcept { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
};

class CListViewCtrl : public CControlT<CListViewCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_LISTVIEWW; }
  int InsertColumn(int index, LPCWSTR text, int format = LVCFMT_LEFT, int width = -1, int subItem = -1) noexcept;
  int InsertItem(int index, LPCWSTR text, int image = -1) noexcept;
  BOOL SetItemText(int item, int subItem, LPCWSTR text) noexcept;
  std::wstring GetItemText(int item, int subItem) const;
  int GetItemCount() const noexcept { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  BOOL DeleteAllItems() noexcept { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  DWORD SetExtendedListViewStyle(DWORD style, DWORD mask = 0) noexcept {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, static_cast<LPARAM>(style)));
  }
  // The result wraps the list view's own header window. The wrapper owns nothing, so the header
  // lives and dies with the list view.
  CHeaderCtrl GetHeader() const noexcept { return CHeaderCtrl(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))); }
  // `which` is one of the LVSIL_ values. The list set before comes back and is not freed here.
  HIMAGELIST SetImageList(HIMAGELIST list, int which) noexcept {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
  }
};

class CTreeViewCtrl : public CControlT<CTreeViewCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return WC_TREEVIEWW; }
  HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0) noexcept;
  HTREEITEM GetRootItem() const noexcept {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_ROOT));
  }
  // Deleting TVI_ROOT removes every item of the tree at once.
  BOOL DeleteAllItems() noexcept {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  }
};

class CToolBarCtrl : public CControlT<CToolBarCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return TOOLBARCLASSNAMEW; }
  // A toolbar made by CreateWindow needs this before its first AddButtons, so that it knows the
  // size of the TBBUTTON records that follow.
  void SetButtonStructSize() noexcept { SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON)); }
  // `count` records are read from `buttons`. The wide message takes string pointers in iString as
  // wide text.
  BOOL AddButtons(int count, const TBBUTTON* buttons) noexcept {
    return static_cast<BOOL>(
        SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
  }
  // `id` is the button's command identifier, not its position. The flag travels in the low word of
  // lParam.
  BOOL EnableButton(int id, BOOL enable = TRUE) noexcept {
    return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable, 0)));
  }
  BOOL CheckButton(int id, BOOL check = TRUE) noexcept {
    return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(check, 0)));
  }
  BOOL IsButtonEnabled(int id) const noexcept {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)));
  }
  BOOL IsButtonChecked(int id) const noexcept {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(id)));
  }
  // The list set before comes back and is not destroyed here.
  HIMAGELIST SetImageList(HIMAGELIST list) noexcept {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
  }
  void AutoSize() noexcept { SendMessage(TB_AUTOSIZE); }
};

class CStatusBarCtrl : public CControlT<CStatusBarCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return STATUSCLASSNAMEW; }
  // Right edges of the panes in client coordinates; -1 reaches the end.
  BOOL SetParts(int count, const int* rightEdges) noexcept {
    return static_cast<BOOL>(
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
  }
  int GetParts() const noexcept { return static_cast<int>(SendMessage(SB_GETPARTS)); }
  // `type` flags share wParam with the pane number. The pane sits in the low byte and flags such
  // as SBT_NOBORDERS (0x0100) sit above it, so pane 2 with that flag sends 0x0102.
  BOOL SetText(int pane, LPCWSTR text, int type = 0) noexcept {
    return static_cast<BOOL>(
        SendMessage(SB_SETTEXTW, static_cast<WPARAM>(pane | type), reinterpret_cast<LPARAM>(text)));
  }
  std::wstring GetText(int pane) const;
  BOOL SetIcon(int pane, HICON icon) noexcept {
    return static_cast<BOOL>(SendMessage(SB_SETICON, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(icon)));
  }
};

class CReBarCtrl : public CControlT<CReBarCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return REBARCLASSNAMEW; }
  UINT GetBandCount() const noexcept { return static_cast<UINT>(SendMessage(RB_GETBANDCOUNT)); }
  // cbSize is overwritten even when the caller set it, so every band message sent through this
  // wrapper carries the 5.80 size. An index of -1 adds the band at the end.
  BOOL InsertBand(int index, REBARBANDINFOW* band) noexcept {
    band->cbSize = rebar_band_size;
    return static_cast<BOOL>(SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
  // The caller sets fMask to choose the fields it wants; only cbSize is filled in here.
  BOOL GetBandInfo(int index, REBARBANDINFOW* band) const noexcept {
    band->cbSize = rebar_band_size;
    return static_cast<BOOL>(SendMessage(RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
  BOOL SetBandInfo(int index, REBARBANDINFOW* band) noexcept {
    band->cbSize = rebar_band_size;
    return static_cast<BOOL>(SendMessage(RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
};

class CToolTipCtrl : public CControlT<CToolTipCtrl> {
 public:
  using CControlT::CControlT;
  static LPCWSTR GetWndClassName() noexcept { return TOOLTIPS_CLASSW; }
  // cbSize is overwritten as in the band calls, so fields past lParam are never read at this size.
  BOOL AddTool(TTTOOLINFOW* tool) noexcept {
    tool->cbSize = tool_info_size;
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(tool)));
  }
  // FALSE keeps the tools but stops their tips from showing until the control is activated again.
  void Activate(BOOL active) noexcept { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(active)); }
};

}  // namespace WTL
