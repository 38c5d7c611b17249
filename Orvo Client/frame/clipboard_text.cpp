/*
 * Writes the text and a NUL through a COM stream into a new global block, then opens, empties and
 * sets the clipboard through the seam; one guard frees the block unless the clipboard took it,
 * another closes the clipboard if a step throws.
 */
#include "clipboard_text.h"

#include <objbase.h>

#include "com/ptr.h"
#include "ui_seams.h"
#include "zel/com_stream.h"
#include "zel/errors.h"

namespace Orvo {
namespace {

[[noreturn]] void throw_last_error() {
  const DWORD error = ::GetLastError();
  // A zero error would map to a success HRESULT, so ERROR_GEN_FAILURE stands in to keep the throw
  // a failure.
  zel::throw_com_error(HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE));
}

}  // namespace

void copy_text_to_clipboard(HWND owner, std::wstring_view text) {
  orvo::com::ptr<IStream> stream;
  // FALSE: releasing the stream leaves the block alive for the clipboard.
  zel::check_com_result(::CreateStreamOnHGlobal(nullptr, FALSE, stream.put()), static_cast<IStream*>(nullptr));
  HGLOBAL memory = nullptr;
  zel::check_com_result(::GetHGlobalFromStream(stream.get(), &memory), stream.get());
  struct owner_of_memory {
    HGLOBAL memory;
    bool taken = false;
    ~owner_of_memory() {
      if (!taken) ::GlobalFree(memory);
    }
  } block{memory};
  {
    zel::basic_com_ostream<wchar_t> out(stream.get());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out << L'\0';
    out.flush();
    if (!out) zel::throw_com_error(STG_E_MEDIUMFULL);
  }
  stream.reset();
  if (!clipboard(clipboard_step::open, owner, 0, memory)) throw_last_error();
  struct closer {
    HGLOBAL memory;
    bool armed = true;
    ~closer() {
      if (armed) clipboard(clipboard_step::close, nullptr, 0, memory);
    }
  } close_on_the_way_out{memory};
  if (!clipboard(clipboard_step::empty, owner, 0, memory)) throw_last_error();
  if (!clipboard(clipboard_step::set, owner, CF_UNICODETEXT, memory)) throw_last_error();
  // From here the clipboard owns the block, so it must not be freed.
  block.taken = true;
  close_on_the_way_out.armed = false;
  if (!clipboard(clipboard_step::close, owner, 0, memory)) throw_last_error();
}

}  // namespace Orvo
