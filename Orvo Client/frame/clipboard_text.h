// Placing Unicode text on the clipboard, through the clipboard seam of
// ui_seams.h: the text and one NUL are written through a COM stream into a
// global block of their own, then the clipboard is opened for `owner`,
// emptied and given the block as CF_UNICODETEXT.
//
//   Orvo::copy_text_to_clipboard(m_hWnd, table.text());
//
// A failed step throws zel::basic_com_error: a refused clipboard call with
// the HRESULT of its Win32 error, a failed write STG_E_MEDIUMFULL. The
// clipboard is closed on the way out, and the block freed unless the
// clipboard took it.
#pragma once

#include <windows.h>

#include <string_view>

namespace Orvo {

void copy_text_to_clipboard(HWND owner, std::wstring_view text);

}  // namespace Orvo
