// The bars of the client's frame windows (the main frame, the protocol
// manager): a rebar holding the command bar over the frame's menu, with the
// images of toolbar resource `id`, and the toolbar of resource `id` as a
// band of its own, drawn with the given image lists, its buttons in the
// frame's update map and its commands' images in the command bar's menus.
//
//   const Orvo::toolbar_image_lists images{m_images, nullptr, m_disabled_images};
//   m_toolbar = Orvo::create_command_bars(*this, m_bar, IDR, 0, true, images);
//
// The event log's command bar, attached to its dialog, takes its images
// from a strip of the same kind (toolbar_images).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "win/toolbar_resource.h"
#include "zel/frame_window.h"

namespace Orvo {

// A strip of 16 x 16 images from bitmap `id`, mask colour 0xC0C0C0; null
// when the bitmap cannot be loaded. The caller destroys it.
HIMAGELIST toolbar_images(UINT id);

struct toolbar_image_lists {
  HIMAGELIST normal = nullptr;
  HIMAGELIST hot = nullptr;
  HIMAGELIST disabled = nullptr;
};

// The rebar, the command bar and the toolbar (its style the flat, tipped,
// unaligned one plus `style`, on a new band row when `new_row`); returns
// the toolbar, or null with the Win32 error in GetLastError when any of
// the three cannot be made.
template <class TFrame, class TCommandBar>
HWND create_command_bars(TFrame& frame, TCommandBar& bar, UINT id, DWORD style, bool new_row,
                         const toolbar_image_lists& images) {
  if (!frame.CreateSimpleReBar() || !bar.Create(frame.m_hWndToolBar, WTL::CWindow::rcDefault)) return nullptr;
  bar.AttachMenu(frame.m_hMenu);
  bar.LoadImages(id);
  frame.AddSimpleReBarBand(bar);
  HWND toolbar = WTL::create_toolbar_from_resource(frame.m_hWndToolBar, id,
                                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                                       CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | style,
                                                   zel::frame_toolbar);
  if (toolbar) {
    const std::pair<UINT, HIMAGELIST> lists[] = {
        {TB_SETIMAGELIST, images.normal}, {TB_SETHOTIMAGELIST, images.hot}, {TB_SETDISABLEDIMAGELIST, images.disabled}};
    for (const auto& [message, list] : lists)
      if (list) ::SendMessageW(toolbar, message, 0, reinterpret_cast<LPARAM>(list));
    frame.AddSimpleReBarBand(toolbar, nullptr, new_row);
    bar.m_arrToolbars.push_back(toolbar);
    frame.UIAddToolBar(toolbar);
  }
  bar.SetupAfterCreate();
  return toolbar;
}

}  // namespace Orvo
