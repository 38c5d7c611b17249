#include "control.h"

#include <oleauto.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "amplifier.h"
#include "com/error.h"
#include "process_state.h"

namespace stand_in {

namespace {

const wchar_t* const source = L"OrvoStandIn.Control";

// A null BSTR gives an empty string, since SysStringLen of null is 0. The length comes from
// SysStringLen, so embedded null characters are kept.
std::wstring text_of(BSTR value) { return std::wstring(value ? value : L"", SysStringLen(value)); }

// Runs `change` on the settings under the process lock.
template <class F>
HRESULT change_settings(F&& change) noexcept {
  // The change reports no failure of its own: the lambda returns S_OK after it.
  return orvo::com::guard(source, IID_IStandInControl, [&] {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    change(p.current);
    return S_OK;
  });
}

// The live amplifier object (or null), held while `held` lives.
CStandInAmplifier* live_amplifier(orvo::com::ptr<IOrvoAmplifier>& held) {
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  // The reference is taken while the lock is held, so reading p.amplifier and holding it are one
  // step. The caller then uses the object after this function's lock is released, kept alive by
  // `held`.
  if (p.amplifier) held = orvo::com::ptr<IOrvoAmplifier>(static_cast<IOrvoAmplifier*>(p.amplifier));
  return p.amplifier;
}

// Runs `fire` on the live amplifier object; without one the call fails.
template <class F>
HRESULT with_amplifier(F&& fire) noexcept {
  return orvo::com::guard(source, IID_IStandInControl, [&]() -> HRESULT {
    orvo::com::ptr<IOrvoAmplifier> held;
    CStandInAmplifier* amplifier = live_amplifier(held);
    // No amplifier object alive, e.g. before a client has created one: the Fire methods and Storm
    // fail with E_UNEXPECTED.
    if (!amplifier)
      return orvo::com::set_error(E_UNEXPECTED, source, L"No amplifier server object is alive", IID_IStandInControl);
    return fire(*amplifier);
  });
}

}  // namespace

STDMETHODIMP CStandInControl::FireInitialize(LONG success, BSTR message) {
  return with_amplifier([&](CStandInAmplifier& a) {
    a.fire_initialize(success, text_of(message));
    return S_OK;
  });
}
STDMETHODIMP CStandInControl::FireChange(LONG type) {
  // The LONG is narrowed to VARTYPE's 16 bits before it reaches the amplifier.
  return with_amplifier([&](CStandInAmplifier& a) { return a.fire_change(static_cast<VARTYPE>(type)); });
}
STDMETHODIMP CStandInControl::FireImpedance(LONG id, VARIANT values) {
  return with_amplifier([&](CStandInAmplifier& a) {
    a.fire_impedance(id, values);
    return S_OK;
  });
}
STDMETHODIMP CStandInControl::FireImpedanceEnd() {
  return with_amplifier([&](CStandInAmplifier& a) {
    a.fire_impedance_end();
    return S_OK;
  });
}
STDMETHODIMP CStandInControl::FireError(LONG code, BSTR description) {
  return with_amplifier([&](CStandInAmplifier& a) {
    a.fire_error(code, text_of(description));
    return S_OK;
  });
}
STDMETHODIMP CStandInControl::FireReset() {
  return with_amplifier([&](CStandInAmplifier& a) {
    a.fire_reset();
    return S_OK;
  });
}

STDMETHODIMP CStandInControl::get_State(BSTR* value) {
  if (!value) return E_POINTER;
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  *value = SysAllocStringLen(p.current.state.data(), static_cast<UINT>(p.current.state.size()));
  return *value ? S_OK : E_OUTOFMEMORY;
}
STDMETHODIMP CStandInControl::put_State(BSTR value) {
  return change_settings([&](settings& s) { s.state = text_of(value); });
}
STDMETHODIMP CStandInControl::put_SupportsErrorInfo(VARIANT_BOOL value) {
  return change_settings([&](settings& s) { s.supports_error_info = value != VARIANT_FALSE; });
}
STDMETHODIMP CStandInControl::put_OffersAmplifier2(VARIANT_BOOL value) {
  return change_settings([&](settings& s) { s.offers_amplifier2 = value != VARIANT_FALSE; });
}
STDMETHODIMP CStandInControl::put_Applied(VARIANT_BOOL value) {
  return change_settings([&](settings& s) { s.applied = value != VARIANT_FALSE; });
}
STDMETHODIMP CStandInControl::put_EventsInsideCalls(VARIANT_BOOL value) {
  return change_settings([&](settings& s) { s.events_inside_calls = value != VARIANT_FALSE; });
}
STDMETHODIMP CStandInControl::FireInside(BSTR call, BSTR event, VARIANT argument, VARIANT_BOOL every) {
  // The name is checked before the settings are touched, so an unknown event leaves the inside
  // list as it was.
  if (!known_event(text_of(event)))
    return orvo::com::set_error(E_INVALIDARG, source, L"No event of that name", IID_IStandInControl);
  return change_settings([&](settings& s) {
    // Entries are appended, so the same call and event can be listed more than once.
    s.inside.push_back({text_of(call), text_of(event), held_variant(argument), every != VARIANT_FALSE});
  });
}
STDMETHODIMP CStandInControl::Storm(LONG count, LONG pace, BSTR events) {
  std::vector<std::wstring> names;
  const std::wstring list = text_of(events);
  // Splits on spaces, skipping runs of them. For L" Reset  Error": at=1, end=6 gives "Reset"; then
  // at=8, end=13 gives "Error". One unknown name fails the whole call before any storm starts.
  for (std::size_t at = list.find_first_not_of(L' '); at != std::wstring::npos; at = list.find_first_not_of(L' ', at)) {
    const std::size_t end = std::min(list.find(L' ', at), list.size());
    names.push_back(list.substr(at, end - at));
    if (!known_event(names.back()))
      return orvo::com::set_error(E_INVALIDARG, source, L"No event of that name", IID_IStandInControl);
    at = end;
  }
  // An empty or all-space list means every name in event_names.
  if (names.empty()) names.assign(std::begin(event_names), std::end(event_names));
  return with_amplifier([&](CStandInAmplifier& a) { return a.start_storm(count, pace, std::move(names)); });
}
STDMETHODIMP CStandInControl::get_StormLeft(LONG* value) {
  if (!value) return E_POINTER;
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  *value = p.amplifier ? p.amplifier->storm_left() : 0;
  return S_OK;
}
STDMETHODIMP CStandInControl::AddProperty(BSTR name, VARIANT value) {
  return change_settings([&](settings& s) { s.properties.push_back({text_of(name), held_variant(value)}); });
}
STDMETHODIMP CStandInControl::ClearProperties() {
  return change_settings([&](settings& s) { s.properties.clear(); });
}
STDMETHODIMP CStandInControl::FailMethod(BSTR method, LONG code, BSTR description) {
  return change_settings([&](settings& s) {
    // A success code (0 or above) removes the method's entry. A failure code adds it or replaces
    // an earlier one, e.g. E_FAIL with its description.
    if (SUCCEEDED(code))
      s.failures.erase(text_of(method));
    else
      s.failures[text_of(method)] = failure{code, text_of(description)};
  });
}
STDMETHODIMP CStandInControl::Defaults() {
  return orvo::com::guard(source, IID_IStandInControl, [&] {
    orvo::com::ptr<IOrvoAmplifier> held;
    // Any running storm is stopped first, outside the process lock.
    if (CStandInAmplifier* amplifier = live_amplifier(held)) amplifier->stop_storm();
    // The default settings are built before the lock is taken; only the swap happens under it.
    settings first = default_settings();
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    p.current = std::move(first);
    // Defaults also empties the call log, not only the settings.
    p.call_log.clear();
    return S_OK;
  });
}

STDMETHODIMP CStandInControl::get_CallLog(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return orvo::com::guard(source, IID_IStandInControl, [&] {
    std::wstring text;
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    // Each entry ends with a newline; an empty log gives an empty string.
    for (const std::wstring& line : p.call_log) text += line + L"\n";
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
  });
}
STDMETHODIMP CStandInControl::get_ObjectCount(LONG* value) {
  if (!value) return E_POINTER;
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  *value = p.objects;
  return S_OK;
}
STDMETHODIMP CStandInControl::get_SinkCount(LONG* value) {
  if (!value) return E_POINTER;
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  *value = p.amplifier ? static_cast<LONG>(p.amplifier->sink_count()) : 0;
  return S_OK;
}
STDMETHODIMP CStandInControl::get_ProcessId(LONG* value) {
  if (!value) return E_POINTER;
  *value = static_cast<LONG>(GetCurrentProcessId());
  return S_OK;
}

}  // namespace stand_in
