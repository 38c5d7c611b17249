/*
 * Builds the table in two passes over the state. The constructor walks every amplifier's functions
 * and channels to grow the two column maps. text() walks the state again and prints rows against
 * those fixed widths. Both maps are shared by all amplifiers, so every amplifier's block uses the
 * same columns. A value that grows between construction and text() is printed whole past its
 * field.
 */
#include "state_text_table.h"

#include <algorithm>

namespace {

void measure(ICollection* row, state_text_table::columns& columns) {
  for_each_property(row, [&](const comet::com_ptr<IProperty>& property) {
    const std::wstring name = get_name(comet::checked(property));
    auto& width = columns[name];
    // Width only grows: a column named "Gain" (4) with values "10" and "100000" ends at 6.
    width = std::max({width, static_cast<std::uint32_t>(name.length()),
                      static_cast<std::uint32_t>(get_value_text(property.get()).size())});
  });
}

void pad(std::wstring& out, const std::wstring& cell, std::uint32_t width) {
  // A two-space gap: width 6 gives a field of 8, so "Gain" gets four leading spaces; a longer cell
  // is appended without padding.
  const std::size_t field = std::size_t{width} + 2;
  if (cell.size() < field) out.append(field - cell.size(), L' ');
  out += cell;
}

void header_row(std::wstring& out, const state_text_table::columns& columns) {
  for (const auto& [name, width] : columns) pad(out, name, width);
  out += L"\r\n";
}

// The row's cell of each column: the item of that name, or spaces.
void values_row(std::wstring& out, ICollection* row, const state_text_table::columns& columns) {
  for (const auto& [name, width] : columns) {
    VARIANT key;
    key.vt = VT_BSTR;
    key.bstrVal = ::SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    comet::com_ptr<IDispatch> item;
    // Looks the cell up by column name; the key's string is freed before a failure is raised, so
    // the raise does not leak it.
    const HRESULT hr = comet::checked(row)->get_Item(key, item.put());
    ::VariantClear(&key);
    if (FAILED(hr)) raise_ICollection(hr, row);
    // An absent item pads an empty cell, so the field is all spaces and later columns stay
    // aligned.
    pad(out, item ? get_value_text(comet::query<IProperty>(item).get()) : std::wstring(), width);
  }
  out += L"\r\n";
}

}  // namespace

state_text_table::state_text_table(IAmplifierState* state) : m_state(state) {
  for_each_amplifier(state, [&](const comet::com_ptr<IAmplifier>& amplifier) {
    measure(get_functions(comet::checked(amplifier)).get(), m_amplifier_columns);
    for_each_channel_collection(amplifier.get(), [&](const comet::com_ptr<ICollection>& channel) {
      measure(comet::checked(channel), m_channel_columns);
    });
  });
}

std::wstring state_text_table::text() const {
  std::wstring out;
  for_each_amplifier(m_state.get(), [&](const comet::com_ptr<IAmplifier>& amplifier) {
    out += get_name(comet::checked(amplifier));
    out += L"\r\n\r\n";
    header_row(out, m_amplifier_columns);
    values_row(out, get_functions(amplifier.get()).get(), m_amplifier_columns);
    out += L"\r\n";
    header_row(out, m_channel_columns);
    for_each_channel_collection(amplifier.get(), [&](const comet::com_ptr<ICollection>& channel) {
      values_row(out, comet::checked(channel), m_channel_columns);
    });
    out += L"\r\n\r\n";
  });
  return out;
}
