#include "process_state.h"

#include <objbase.h>
#include <oleauto.h>

#include "OrvoImpl_h.h"
#include "com/error.h"
#include "com/ptr.h"
#include "core/fresh_amplifier.h"

namespace stand_in {

settings default_settings() {
  settings first;
  const std::string text = fresh_state_string();
  // Each `char` of the narrow string becomes one `wchar_t`.
  first.state.assign(text.begin(), text.end());
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(L"Orvo Stand-in Server");
  first.properties.push_back({L"Server", held_variant(name)});
  // `held_variant` copies the VARIANT with VariantCopy, so the local one must still be cleared
  // here.
  VariantClear(&name);
  return first;
}

process_state& process() {
  // The object is built on the first call, and that is when `default_settings` runs.
  static process_state state;
  return state;
}

counted::counted() noexcept {
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  ++p.objects;
}

counted::~counted() {
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  --p.objects;
}

void log_call(const std::wstring& line) {
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  p.call_log.push_back(line);
}

// The failure is copied while the lock is held, and the error information is set only after the
// lock is released. Building the `std::wstring` key or the copy may throw, which is reported as
// E_OUTOFMEMORY.
HRESULT requested_failure(const wchar_t* method, REFIID iid) noexcept {
  failure wanted;
  try {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    const auto found = p.current.failures.find(method);
    if (found != p.current.failures.end()) wanted = found->second;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // A method with no entry keeps the default code S_OK.
  if (SUCCEEDED(wanted.code)) return S_OK;
  if (wanted.description.empty()) {
    // This clears error information left over from an earlier call.
    SetErrorInfo(0, nullptr);
    return wanted.code;
  }
  return orvo::com::set_error(wanted.code, L"OrvoServer.OrvoAmplifier", wanted.description, iid);
}

HRESULT make_state(const std::wstring& text, IDispatch** out) noexcept {
  *out = nullptr;
  orvo::com::ptr<IPersistStreamInit> persist;
  HRESULT hr =
      CoCreateInstance(CLSID_AmplifierState, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, persist.put_void());
  if (FAILED(hr)) return hr;
  orvo::com::ptr<IStream> stream;
  hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  if (FAILED(hr)) return hr;
  // The state's stream form: the text with its terminating NUL.
  hr = stream->Write(text.c_str(), static_cast<ULONG>((text.size() + 1) * sizeof(wchar_t)), nullptr);
  LARGE_INTEGER start{};
  // Write leaves the stream position at the end, so Load would read nothing unless the stream is
  // rewound first.
  if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (SUCCEEDED(hr)) hr = persist->Load(stream.get());
  if (FAILED(hr)) return hr;
  return persist->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

const wchar_t* const event_names[7] = {L"OnInitialize",   L"OnChange", L"OnEmptyChange", L"OnImpedance",
                                       L"OnImpedanceEnd", L"OnError",  L"OnReset"};

bool known_event(const std::wstring& name) {
  // The name must match exactly, including case.
  for (const wchar_t* event : event_names)
    if (name == event) return true;
  return false;
}

}  // namespace stand_in
