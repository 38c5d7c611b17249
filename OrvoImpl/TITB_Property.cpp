/*
 * Shows one byte of the test-box settings. A List byte holds an index into a named list, and an
 * InputSelect byte holds a value shown as formatted text. A Group entry carries no value, is
 * read-only and stores nothing. Update turns the settings byte into the record byte.
 */
#include "TITB_Property.h"

#include "core/tree_text.h"

namespace orvo::impl {

TITB_Property::TITB_Property(TCOMInterfacedObject* parent, ObjectID id, std::wstring name, TKind kind, std::size_t byte,
                             std::shared_ptr<TTestBoxSettings> settings)
    : TIProperty(parent, id, std::move(name), nullptr, 0, kind == Group, false),
      m_kind(kind),
      m_list(TTestBoxSettings::ListOf(byte)),
      m_byte(byte),
      m_settings(std::move(settings)) {}

void TITB_Property::Update(TAmplifierMemory*, TestBoxRec* test_box) {
  if (m_kind == Group) return;
  const std::uint8_t value = (*m_settings)[m_byte];
  (*test_box)[m_byte] = m_kind == List ? m_list->Codes[value] : value;
}

void TITB_Property::GetValue(VARIANT* value) {
  switch (m_kind) {
    case List:
      value->bstrVal = comet::bstr_t(m_list->Names[(*m_settings)[m_byte]]).detach();
      value->vt = VT_BSTR;
      return;
    case InputSelect:
      value->bstrVal = comet::bstr_t(FormatInputSelect((*m_settings)[m_byte])).detach();
      value->vt = VT_BSTR;
      return;
    case Group:
      break;
  }
  value->vt = VT_I4;
  value->lVal = 0;
}

void TITB_Property::PutValue(const std::wstring& text) {
  if (m_kind == Group) return;
  if (m_kind == InputSelect) {
    (*m_settings)[m_byte] = ParseInputSelect(text);
  } else {
    // The stored value is the list index, not the code. An unknown name raises and changes
    // nothing.
    const int index = m_list->Find(text);
    if (index < 0) RaiseError(L"Value passed is not from the allowed properties.", L"Set_Value");
    (*m_settings)[m_byte] = static_cast<std::uint8_t>(index);
  }
}

// Only the List kind offers legal values; for the other kinds Item fails for any index.
LONG TITB_Property::Count() { return m_kind == List ? static_cast<LONG>(m_list->Count) : 0; }

void TITB_Property::Item(LONG index, VARIANT* value) {
  if (index < 0 || index >= Count()) RaiseError(L"Property Capabilitiy index out of bounds", L"Get_Item");
  value->bstrVal = comet::bstr_t(m_list->Names[index]).detach();
  value->vt = VT_BSTR;
}

}  // namespace orvo::impl
