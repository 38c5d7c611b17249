/*
 * Loads 16 x 16 toolbar image strips with a grey mask; the caller destroys them.
 */
#include "command_bars.h"

#include "win/window_traits.h"

namespace Orvo {

HIMAGELIST toolbar_images(UINT id) {
  return ::ImageList_LoadImageW(WTL::resource_instance(), MAKEINTRESOURCEW(id), 16, 1, RGB(0xC0, 0xC0, 0xC0),
                                IMAGE_BITMAP, LR_CREATEDIBSECTION);
}

}  // namespace Orvo
