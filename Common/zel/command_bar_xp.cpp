/*
 * Draws a command bar's buttons, its owner's listed toolbars and its owner-drawn popup menu items
 * in a flat look. The colour, size and placement arithmetic comes from command_bar:: functions;
 * this code turns their results into GDI calls and frees the pens, brushes, fonts and DCs it makes
 * within the same call. compute_colours has to run before any drawing, because custom_draw,
 * draw_item and draw_check_mark read the m_clr fields it fills. Disabled images and check marks
 * that have no bitmap are built with monochrome_mask, whose colour DIB comes from a maker that
 * tests can swap for a failing one. Where the mask cannot be built, the code falls back to a plain
 * system drawing.
 */
#include "command_bar_xp.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "win/controls.h"

namespace zel {

namespace {
// Converts field by field between the Win32 RECT and zel::rect, in both directions.
rect to_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT to_RECT(const rect& r) { return {r.left, r.top, r.right, r.bottom}; }
// Reads a system colour by its COLOR_ index and wraps it as a colour.
colour sys(int index) { return colour::from_value(::GetSysColor(index)); }

// Paints `brush` where the monochrome `mask` (selected in maskDC) is black.
void paint_mask(HDC dc, HDC maskDC, int x, int y, int cx, int cy, HBRUSH brush) {
  // In a blit from a monochrome source, 0 bits take the text colour and 1 bits the background
  // colour. Black and white make the mask act as plain bits for the raster operation, and the
  // caller's colours are put back afterwards.
  const COLORREF text = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF back = ::SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = ::SelectObject(dc, brush);
  ::BitBlt(dc, x, y, cx, cy, maskDC, 0, 0, 0x00B8074A);  // PSDPxax: brush where the source is black
  ::SelectObject(dc, old);
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
}

// Draws a one-pixel `border` outline filled with `fill`. The pen and brush are deselected before
// they are deleted, because GDI objects should not be deleted while selected.
void frame_rect(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, border);
  HBRUSH brush = ::CreateSolidBrush(fill);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

void fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = ::CreateSolidBrush(c);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// Draws a shadow one pixel right and down, blended half toward black, then draws the image itself
// over it.
void draw_shadowed(HDC dc, HIMAGELIST list, int image, int x, int y) {
  ::ImageList_DrawEx(list, image, dc, x + 1, y + 1, 0, 0, CLR_NONE, RGB(0, 0, 0), ILD_BLEND50 | ILD_TRANSPARENT);
  ::ImageList_Draw(list, image, dc, x, y, ILD_TRANSPARENT);
}

// The maker of the colour DIB used by monochrome_mask. It is replaced only through
// set_dib_section_maker.
dib_section_maker g_dib_section = &::CreateDIBSection;

// A monochrome copy of a drawing: `paint` draws on white into a colour
// bitmap; pixels of 0x808080 and lighter become white, the rest black.
// Null when GDI has no room for the bitmaps.
template <class Paint>
HBITMAP monochrome_mask(int cx, int cy, Paint paint) {
  BITMAPINFO info{};
  // The negative height makes the DIB top-down, so row y starts at pixels[y * cx]. At 32 bits per
  // pixel the rows carry no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  HBITMAP colourBits = g_dib_section(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The maker may fail outright or return a bitmap without bits; either way everything made so far
  // is freed.
  if (!colourBits || !bits) {
    if (colourBits) ::DeleteObject(colourBits);
    ::DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ old = ::SelectObject(dc, colourBits);
  RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  paint(dc);
  ::GdiFlush();
  // CreateBitmap expects monochrome rows padded to 16 bits. For example cx = 20 gives ((20 + 15) /
  // 16) * 2 = 4 bytes per row.
  const int stride = ((cx + 15) / 16) * 2;
  // Every bit starts at 0 (black); only pixels judged background are set to 1 (white).
  std::string mono(static_cast<size_t>(stride * cy), '\0');
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      const DWORD p = pixels[y * cx + x];  // 0x00RRGGBB in a 32-bit DIB
      const colour c{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                     static_cast<std::uint8_t>(p)};
      // The leftmost pixel is the most significant bit. For example x = 10 sets bit 0x80 >> 2 =
      // 0x20 of byte 1 in its row.
      if (command_bar::is_mask_background(c))
        mono[static_cast<size_t>(y * stride + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  ::SelectObject(dc, old);
  ::DeleteObject(colourBits);
  ::DeleteDC(dc);
  // The caller owns the returned bitmap and must delete it.
  return ::CreateBitmap(cx, cy, 1, 1, mono.data());
}

// Paints the mask's black pixels in system colour `colourIndex`. When `emboss` is set, it first
// paints them in COLOR_BTNHIGHLIGHT one pixel right and down, so the highlight shows as an edge.
void paint_embossed(HDC dc, HBITMAP mask, int x, int y, int cx, int cy, bool emboss, int colourIndex) {
  HDC maskDC = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(maskDC, mask);
  if (emboss) paint_mask(dc, maskDC, x + 1, y + 1, cx, cy, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  paint_mask(dc, maskDC, x, y, cx, cy, ::GetSysColorBrush(colourIndex));
  ::SelectObject(maskDC, old);
  ::DeleteDC(maskDC);
}
}  // namespace

// A null maker restores CreateDIBSection. The previous maker is returned so a test can put it
// back.
dib_section_maker set_dib_section_maker(dib_section_maker maker) noexcept {
  const dib_section_maker previous = g_dib_section;
  g_dib_section = maker ? maker : &::CreateDIBSection;
  return previous;
}

// Only the two check bitmaps are owned; m_hImageListDisabled is left to whoever set it.
command_bar_look::~command_bar_look() {
  if (m_hBmpCheck) ::DeleteObject(m_hBmpCheck);
  if (m_hBmpUncheck) ::DeleteObject(m_hBmpUncheck);
}

// Passes the screen's bits per pixel and its plane count, together with six system colours, to
// command_bar::compute_colours and stores the five blended results. The text and frame colours are
// plain system colours.
void command_bar_look::compute_colours() {
  HDC screen = ::GetDC(nullptr);
  const int bits = ::GetDeviceCaps(screen, BITSPIXEL);
  const int planes = ::GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  const command_bar::bar_colours c =
      command_bar::compute_colours({sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT), sys(COLOR_BTNFACE), sys(COLOR_BTNSHADOW),
                                    sys(COLOR_HOTLIGHT), sys(COLOR_HIGHLIGHT)},
                                   bits, planes);
  m_clrMenuBackground = c.menu_background.value();
  m_clrImageMargin = c.image_margin.value();
  m_clrSelectionBorder = c.selection_border.value();
  m_clrSelectionBackground = c.selection_background.value();
  m_clrCheckedBackground = c.checked_background.value();
  m_clrWindowFrame = ::GetSysColor(COLOR_WINDOWFRAME);
  m_clrGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  m_clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_clrMenuText = ::GetSysColor(COLOR_MENUTEXT);
  m_clrButtonText = ::GetSysColor(COLOR_BTNTEXT);
  // The hot menu text uses the same system colour as m_clrMenuText.
  m_clrHotMenuText = ::GetSysColor(COLOR_MENUTEXT);
}

void command_bar_look::remove_gripper(HWND bar) {
  // Returns without change when the bar has no parent or the parent is not a rebar, for example
  // when the bar is attached to a dialog.
  HWND rebar = ::GetParent(bar);
  wchar_t name[32] = L"";
  if (!rebar || !::GetClassNameW(rebar, name, 32) || ::lstrcmpiW(name, REBARCLASSNAMEW) != 0) return;
  const int count = static_cast<int>(::SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0));
  // Every band is read and written back, but only the band whose child is `bar` gains
  // RBBS_NOGRIPPER. Every other band keeps the style it was read with.
  for (int i = 0; i < count; ++i) {
    REBARBANDINFOW band = WTL::rebar_band();
    band.fMask = RBBIM_STYLE | RBBIM_CHILD;
    ::SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&band));
    if (band.hwndChild == bar) band.fStyle |= RBBS_NOGRIPPER;
    ::SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&band));
  }
}

UINT command_bar_look::button_text_format(bool hasImage) const noexcept {
  // For example, a button with an image while the cues are off gets DT_SINGLELINE | DT_VCENTER |
  // DT_HIDEPREFIX and is left-aligned.
  return DT_SINGLELINE | DT_VCENTER | (hasImage ? 0 : DT_CENTER) | (m_bShowKeyboardCues ? 0 : DT_HIDEPREFIX);
}

bool command_bar_look::set_cues(bool on) noexcept {
  // Returning false lets callers skip a repaint when nothing changed.
  if (m_bShowKeyboardCues == on) return false;
  m_bShowKeyboardCues = on;
  return true;
}

void command_bar_look::draw_disabled_image(HDC dc, HIMAGELIST list, int image, int x, int y, HBRUSH background) {
  int cx = 0, cy = 0;
  // Draws nothing when the list reports no icon size or `image` is out of range.
  if (!::ImageList_GetIconSize(list, &cx, &cy) || image < 0 || image >= ::ImageList_GetImageCount(list)) return;
  if (background) {
    RECT square{x, y, x + cx, y + cy};
    ::FillRect(dc, &square, background);
  }
  // The mask is taken from the image drawn on white at the list's icon size.
  HBITMAP mask = monochrome_mask(cx, cy, [&](HDC into) { ::ImageList_Draw(list, image, into, 0, 0, ILD_TRANSPARENT); });
  if (!mask) {
    ::ImageList_DrawEx(list, image, dc, x, y, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_BLEND50 | ILD_TRANSPARENT);
    return;
  }
  paint_embossed(dc, mask, x, y, cx, cy, true, COLOR_BTNSHADOW);
  ::DeleteObject(mask);
}

// At prepaint, asks for a notification per item. Each item is then painted entirely here and
// CDRF_SKIPDEFAULT stops the toolbar drawing it again. Every other stage is left to the default.
LRESULT command_bar_look::custom_draw(WTL::CCommandBarCtrlBase& bar, NMTBCUSTOMDRAW& draw) const {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  HWND toolbar = draw.nmcd.hdr.hwndFrom;
  wchar_t text[100 + 1] = L"";
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE | TBIF_TEXT | TBIF_STATE | TBIF_STYLE;
  info.pszText = text;
  // The buffer holds 101 characters but only 100 are offered, so forcing the last one to null
  // terminates any text the toolbar did not terminate.
  info.cchText = 100;
  ::SendMessageW(toolbar, TB_GETBUTTONINFOW, draw.nmcd.dwItemSpec, reinterpret_cast<LPARAM>(&info));
  text[100] = L'\0';
  const bool selected = draw.nmcd.uItemState & CDIS_SELECTED;
  const bool hot = draw.nmcd.uItemState & CDIS_HOT;
  const bool pressed = info.fsState & TBSTATE_PRESSED;
  const bool checked = info.fsState & TBSTATE_CHECKED;
  const bool disabled = !(info.fsState & TBSTATE_ENABLED);
  HDC dc = draw.nmcd.hdc;
  RECT r = draw.nmcd.rc;
  // A dropdown button whose menu is open is filled with the image-margin colour. It gets a flat
  // edge on the sides open_button_sides picks from the button's screen rectangle and the popup's
  // window rectangle. The popup is looked up only for the bar's own window; for other toolbars it
  // stays empty.
  if ((info.fsStyle & BTNS_DROPDOWN) && selected) {
    fill(dc, r, m_clrImageMargin);
    RECT screen = r;
    ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    std::optional<rect> popup;
    RECT popupRect;
    if (toolbar == bar.m_hWnd && bar.GetPopupWindow() && ::GetWindowRect(bar.GetPopupWindow(), &popupRect)) {
      popup = to_rect(popupRect);
    }
    ::DrawEdge(dc, &r, EDGE_RAISED, BF_FLAT | BF_MONO | command_bar::open_button_sides(to_rect(screen), popup));
  } else if (selected || hot || pressed || checked) {
    frame_rect(dc, r, m_clrSelectionBorder,
               checked && !selected && !hot && !pressed ? m_clrCheckedBackground : m_clrSelectionBackground);
  }
  const bool hasImage = info.iImage >= 0;
  if (hasImage) {
    auto list = reinterpret_cast<HIMAGELIST>(::SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    auto disabledList = reinterpret_cast<HIMAGELIST>(::SendMessageW(toolbar, TB_GETDISABLEDIMAGELIST, 0, 0));
    auto hotList = reinterpret_cast<HIMAGELIST>(::SendMessageW(toolbar, TB_GETHOTIMAGELIST, 0, 0));
    // The button width is in the low word and the height in the high word.
    const LRESULT buttonSize = ::SendMessageW(toolbar, TB_GETBUTTONSIZE, 0, 0);
    int cx = 0, cy = 0;
    // Without an image list, cx and cy stay 0 for the image placement.
    if (list) ::ImageList_GetIconSize(list, &cx, &cy);
    const point at = command_bar::button_image_origin(to_rect(r), {LOWORD(buttonSize), HIWORD(buttonSize)}, {cx, cy});
    if (disabled) {
      // A disabled button uses the toolbar's disabled list when it has one, and otherwise an image
      // generated from the normal list.
      if (disabledList) {
        ::ImageList_Draw(disabledList, info.iImage, dc, at.x, at.y, ILD_TRANSPARENT);
      } else if (list) {
        draw_disabled_image(dc, list, info.iImage, at.x, at.y);
      }
    } else if (HIMAGELIST shown = hot && hotList ? hotList : list) {
      if (hot && !selected) {
        draw_shadowed(dc, shown, info.iImage, at.x, at.y);
      } else {
        ::ImageList_Draw(shown, info.iImage, dc, at.x, at.y, ILD_TRANSPARENT);
      }
    }
    // The text starts after the image: the left edge moves one pixel less than the button width.
    r.left += LOWORD(buttonSize) - 1;
  }
  // Only the bar's own buttons grey out while its parent is inactive; the other toolbars keep
  // their colours.
  const bool inactive = toolbar == bar.m_hWnd && !bar.m_bParentActive;
  ::SetTextColor(dc, disabled || inactive ? m_clrGrayText : hot ? m_clrHotMenuText : m_clrButtonText);
  ::SetBkMode(dc, TRANSPARENT);
  // The old font is put back only when the bar had a font to select.
  HGDIOBJ oldFont = bar.m_hFont ? ::SelectObject(dc, bar.m_hFont) : nullptr;
  ::DrawTextW(dc, text, -1, &r, button_text_format(hasImage));
  if (oldFont) ::SelectObject(dc, oldFont);
  return CDRF_SKIPDEFAULT;
}

void command_bar_look::measure_item(const WTL::CCommandBarCtrlBase& bar, const WTL::command_bar_item& item,
                                    MEASUREITEMSTRUCT& measure) const {
  LOGFONTW font{};
  // Without a bar font the LOGFONT stays zeroed and is still used for measuring.
  if (bar.m_hFont) ::GetObjectW(bar.m_hFont, sizeof font, &font);
  RECT r{};
  if (!(item.type & MFT_SEPARATOR)) {
    LOGFONTW used = font;
    // Default items are measured 200 heavier, matching the weight draw_item adds, so the width
    // fits the bold text.
    if (item.state & MFS_DEFAULT) used.lfWeight += 200;
    HFONT measured = ::CreateFontIndirectW(&used);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, measured);
    ::DrawTextW(dc, item.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(measured);
  }
  // A separator is never measured, so its text width passed here is 0.
  const size s = command_bar::measure_item((item.type & MFT_SEPARATOR) != 0, r.right - r.left,
                                           {bar.m_szButton.cx, bar.m_szButton.cy}, ::GetSystemMetrics(SM_CXMENUCHECK),
                                           font.lfHeight);
  // A negative width from the computation is clamped to 0.
  measure.itemWidth = static_cast<UINT>(std::max(0, s.cx));
  measure.itemHeight = static_cast<UINT>(s.cy);
}

void command_bar_look::draw_item(const WTL::CCommandBarCtrlBase& bar, const WTL::command_bar_item& item,
                                 const DRAWITEMSTRUCT& draw) const {
  HDC dc = draw.hDC;
  // The saved state is restored on both exits, including the separator's early return, which also
  // deselects the pen and font selected below.
  const int saved = ::SaveDC(dc);
  const bool disabled = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool selected = (draw.itemState & ODS_SELECTED) && draw.itemID != 0xFFFF;
  const bool checked = (draw.itemState & ODS_CHECKED) != 0;
  const command_bar::item_places places =
      command_bar::place_item(to_rect(draw.rcItem), {bar.m_szButton.cx, bar.m_szButton.cy});
  // An unselected or disabled item gets a horizontal gradient across the image column, from the
  // menu background to the selection border, with the rest filled in the menu background. A
  // selected enabled item is framed instead.
  if (!selected || disabled) {
    const RECT column = to_RECT(places.image_column);
    // TRIVERTEX channels are 16 bits, so each 8-bit value is shifted up 8. For example 0xC0
    // becomes 0xC000.
    TRIVERTEX vertices[2] = {{column.left, column.top, static_cast<COLOR16>(GetRValue(m_clrMenuBackground) << 8),
                              static_cast<COLOR16>(GetGValue(m_clrMenuBackground) << 8),
                              static_cast<COLOR16>(GetBValue(m_clrMenuBackground) << 8), 0},
                             {column.right, column.bottom, static_cast<COLOR16>(GetRValue(m_clrSelectionBorder) << 8),
                              static_cast<COLOR16>(GetGValue(m_clrSelectionBorder) << 8),
                              static_cast<COLOR16>(GetBValue(m_clrSelectionBorder) << 8), 0}};
    GRADIENT_RECT gradient{0, 1};
    ::GdiGradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_H);
    fill(dc, to_RECT(places.background), m_clrMenuBackground);
  } else {
    frame_rect(dc, draw.rcItem, m_clrSelectionBorder, m_clrSelectionBackground);
  }
  if (item.type & MFT_SEPARATOR) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, m_clrSelectionBorder);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, places.separator_from.x, places.separator_from.y, nullptr);
    ::LineTo(dc, places.separator_to.x, places.separator_to.y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    ::RestoreDC(dc, saved);
    return;
  }
  const RECT square = to_RECT(places.image_square);
  HIMAGELIST list = bar.m_hImageList;
  // The image path is taken only when the index is valid in the bar's list; any other item falls
  // through to the check-mark path.
  if (item.image >= 0 && list && item.image < ::ImageList_GetImageCount(list)) {
    // A checked item with an image shows the checked background square behind the image.
    if (checked) frame_rect(dc, square, m_clrSelectionBorder, m_clrCheckedBackground);
    const rect at = command_bar::centred(places.image_square, {bar.m_szBitmap.cx, bar.m_szBitmap.cy});
    if (!disabled && selected) {
      draw_shadowed(dc, list, item.image, at.left, at.top);
    } else if (!disabled) {
      ::ImageList_Draw(list, item.image, dc, at.left, at.top, ILD_TRANSPARENT);
    } else if (m_hImageListDisabled) {
      ::ImageList_Draw(m_hImageListDisabled, item.image, dc, at.left + 1, at.top + 1, ILD_TRANSPARENT);
    } else {
      draw_disabled_image(dc, list, item.image, at.left, at.top);
    }
  } else if (checked || item.unchecked || m_hBmpUncheck) {
    draw_check_mark(bar, item, dc, square, !disabled, selected, checked);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, disabled ? m_clrGrayText : selected ? m_clrMenuText : m_clrWindowText);
  LOGFONTW font{};
  if (bar.m_hFont) ::GetObjectW(bar.m_hFont, sizeof font, &font);
  if (item.state & MFS_DEFAULT) font.lfWeight += 200;
  // The font is deleted only after RestoreDC has deselected it.
  HFONT drawn = ::CreateFontIndirectW(&font);
  ::SelectObject(dc, drawn);
  // The label is drawn left-aligned and the shortcut right-aligned in the same rectangle.
  const command_bar::item_text parts = command_bar::split_item_text(item.text);
  RECT text = to_RECT(places.text);
  const UINT format = DT_SINGLELINE | DT_VCENTER | (m_bShowKeyboardCues ? 0 : DT_HIDEPREFIX);
  ::DrawTextW(dc, parts.text.data(), static_cast<int>(parts.text.size()), &text, format | DT_LEFT);
  if (!parts.shortcut.empty()) {
    ::DrawTextW(dc, parts.shortcut.data(), static_cast<int>(parts.shortcut.size()), &text, format | DT_RIGHT);
  }
  ::RestoreDC(dc, saved);
  ::DeleteObject(drawn);
}

void command_bar_look::draw_check_mark(const WTL::CCommandBarCtrlBase& bar, const WTL::command_bar_item& item, HDC dc,
                                       const RECT& square, bool enabled, bool selected, bool checked) const {
  HBITMAP own = checked ? item.checked : item.unchecked;
  // The item's own bitmap for its state comes first, then the look's bitmap for that state.
  HBITMAP bitmap = own ? own : checked ? m_hBmpCheck : m_hBmpUncheck;
  // An unchecked item without a bitmap shows nothing. A checked item without one falls through to
  // the system mark below.
  if (!bitmap && !checked) return;
  SIZE box{::GetSystemMetrics(SM_CXMENUCHECK), ::GetSystemMetrics(SM_CYMENUCHECK)};
  // An item's own bitmap sets the box to its own size; the look's bitmaps use the system check
  // size.
  if (own) {
    BITMAP info{};
    ::GetObjectW(own, sizeof info, &info);
    box = {info.bmWidth, info.bmHeight};
  }
  const RECT r = to_RECT(command_bar::centred(to_rect(square), {box.cx, box.cy}));
  // Only enabled marks get a background: COLOR_MENU when selected, otherwise the halftone pattern.
  // The pattern's bits take the text and background colours set around the fill.
  if (enabled) {
    if (selected) {
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_MENU));
    } else {
      static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
      HBITMAP halftone = ::CreateBitmap(8, 8, 1, 1, pattern);
      HBRUSH brush = ::CreatePatternBrush(halftone);
      const COLORREF text = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNFACE));
      const COLORREF back = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::FillRect(dc, &r, brush);
      ::SetTextColor(dc, text);
      ::SetBkColor(dc, back);
      ::DeleteObject(brush);
      ::DeleteObject(halftone);
    }
  }
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  if (bitmap) {  // drawn transparently with the bar's mask colour
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap);
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    ::GdiTransparentBlt(dc, r.left, r.top, cx, cy, source, 0, 0, info.bmWidth, info.bmHeight, bar.m_clrMask);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return;
  }
  // Radio items get a bullet instead of a check.
  const UINT mark = (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK;
  HBITMAP mask = monochrome_mask(cx, cy, [&](HDC into) {
    RECT all{0, 0, cx, cy};
    ::DrawFrameControl(into, &all, DFC_MENU, mark);
  });
  if (!mask) {  // the system's mark as it draws it
    RECT at = r;
    ::DrawFrameControl(dc, &at, DFC_MENU, mark);
    return;
  }
  // An enabled mark is painted flat in COLOR_MENUTEXT. A disabled mark is embossed in
  // COLOR_BTNSHADOW, like the generated disabled images.
  paint_embossed(dc, mask, r.left, r.top, cx, cy, !enabled, enabled ? COLOR_MENUTEXT : COLOR_BTNSHADOW);
  ::DeleteObject(mask);
}

}  // namespace zel
