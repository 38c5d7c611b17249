/*
 * Ties protocol records to Windows and to the amplifier state objects. user_stamp pairs the local
 * time with the user's display name, and use_user_display_name installs it as the stamp source.
 * bstr_key_order turns a three-way bstr_t comparison into the property maps' key order.
 * state_equals rebuilds a state object from the stored string and lets that object compare itself
 * with the given state. make_property_map collects the writable properties' values, and
 * make_property_map_excluding prunes that result.
 */
#include "protocol_state.h"

#define SECURITY_WIN32
#include <security.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>

#include "comet/bstr.h"
#include "settings_disk.h"
#include "state_walk.h"

std::wstring get_user_display_name() {
  wchar_t name[MAX_PATH] = {};
  ULONG length = MAX_PATH;
  if (::GetUserNameExW(NameDisplay, name, &length)) return name;
  // A fresh length is used because the failed GetUserNameExW call may have changed length; the
  // same buffer is reused.
  DWORD logon_length = MAX_PATH;
  if (::GetUserNameW(name, &logon_length)) return name;
  return {};
}

namespace {

Orvo::stamp user_stamp() {
  return {boost::posix_time::second_clock::local_time(), to_wide_string(get_user_display_name())};
}

// Builds a three-way result from bstr_t's less-than alone. It gives -1 when a sorts first, 1 when
// b does, and 0 when neither does; for example, "a" against "b" gives -1.
int bstr_compare(const Orvo::wide_string& a, const Orvo::wide_string& b) {
  const comet::bstr_t left(to_wstring(a)), right(to_wstring(b));
  if (left < right) return -1;
  return right < left ? 1 : 0;
}

}  // namespace

void use_user_display_name() { Orvo::set_stamp_source(user_stamp); }

Orvo::key_order bstr_key_order() { return Orvo::key_order{bstr_compare}; }

namespace Orvo {

bool state_equals(const protocol& p, const VARIANT& state) {
  const bool given_empty = (V_VT(&state) == VT_BSTR && ::SysStringLen(V_BSTR(&state)) == 0) ||
                           V_VT(&state) == VT_EMPTY || V_VT(&state) == VT_NULL;
  // Empty counts as a zero-length BSTR, VT_EMPTY or VT_NULL. Only when both sides are empty does
  // this return false without building a state object; an empty stored string against a non-empty
  // state still goes to Equal.
  if (p.m_state_string.empty() && given_empty) return false;
  const comet::com_ptr<IAmplifierState2> factory = create_amplifier_state();
  const comet::com_ptr<IAmplifierState> stored =
      create_state_from_string(factory.get(), comet::bstr_t(to_wstring(p.m_state_string)));
  const auto stored2 = comet::query<IAmplifierState2>(stored);
  LONG result = -1;
  const HRESULT hr = comet::checked(stored2)->Equal(state, &result);
  if (FAILED(hr)) raise_IAmplifierState2(hr, stored2.get());
  // Equal reports 0 for the same state, and any other value means different; a failed call has
  // already raised.
  return result == 0;
}

property_map make_property_map(ICollection* properties) {
  property_map map(bstr_key_order());
  for_each_property(comet::checked(properties), [&](const comet::com_ptr<IProperty>& property) {
    VARIANT_BOOL read_only = VARIANT_TRUE;
    HRESULT hr = comet::checked(property)->get_IsReadOnly(&read_only);
    if (FAILED(hr)) raise_IProperty(hr, property.get());
    // Any value other than VARIANT_FALSE counts as read-only, so only writable properties enter
    // the map.
    if (read_only != VARIANT_FALSE) return;
    // operator[] creates the key before any value is read, so a writable property with no values
    // still appears with an empty list. A repeated name appends to the same list.
    std::vector<wide_string>& values = map.m_map[to_wide_string(get_name(property.get()))];
    for_each_property_value(property.get(), [&](const std::wstring& text) { values.push_back(to_wide_string(text)); });
  });
  return map;
}

property_map make_property_map_excluding(ICollection* properties, const property_map& excluded) {
  property_map map = make_property_map(properties);
  // Keys of excluded that the map lacks are ignored, and a key stays even when all its values are
  // removed. For example, {"Gain": ["1","2","3"]} minus {"Gain": ["2"]} gives ["1","3"].
  for (const auto& [key, hidden] : excluded.m_map) {
    const auto found = map.m_map.find(key);
    if (found == map.m_map.end()) continue;
    auto& values = found->second;
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const wide_string& v) {
                                  return std::find(hidden.begin(), hidden.end(), v) != hidden.end();
                                }),
                 values.end());
  }
  return map;
}

}  // namespace Orvo
