/*
 * Carries one setting as a raw code and maps it to and from text through its capabilities object.
 * A put converts the text, stores the code and then offers this property to the root state's Apply
 * so that linked properties take the code. The static helpers decode and encode the setting inside
 * a copy of an image record, so subclasses can read and store values without disturbing the
 * record's other bytes.
 */
#include "TIProperty.h"

#include "TIAmplifierState.h"
#include "TIEnumVARIANT.h"

namespace orvo::impl {

TIProperty::TIProperty(TCOMInterfacedObject* parent, ObjectID id, std::wstring name, ICapabilities* capabilities,
                       LONG raw, bool read_only, bool linkable)
    : TIIDentifier(parent, id, std::move(name)),
      m_capabilities(capabilities),
      m_raw(raw),
      m_read_only(read_only),
      m_linkable(linkable) {
  // Without capabilities no enumerator is fetched, and Count gives 0.
  if (m_capabilities) m_capabilities->GetEnumerator(m_enumerator.put());
}

std::wstring TIProperty::Caption(ICapabilities* capabilities) {
  comet::variant_t caption;
  capabilities->GetName(caption.out());
  std::wstring text;
  // The conversion's result is not checked, so a name that is not text leaves no error.
  VariantText(caption.get(), text);
  return text;
}

ICapabilities* TIProperty::Delivered(const com::ptr<ICapabilities>& capabilities) {
  if (!capabilities) RaiseError(L"Amplifier not registered", L"Populate");
  return capabilities.get();
}

STDMETHODIMP TIProperty::get_Value(VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  return Call([&] {
    GetValue(value);
    return S_OK;
  });
}

STDMETHODIMP TIProperty::put_Value(VARIANT value) {
  // The Variant is read as text before the lock is taken: an object in it
  // is called for its value.
  return CallUnlocked([&] {
    // Writability is checked first, so a read-only property fails before the Variant is read. An
    // empty value then succeeds with no change, and only PutValue runs under the lock.
    CheckWritable();
    comet::variant_t plain;
    if (FAILED(VariantValue(value, *plain.out()))) RaiseError(L"Invalid property value", L"Set_Value");
    if (plain.get().vt == VT_EMPTY) return S_OK;
    std::wstring text;
    if (!VariantText(plain.get(), text)) RaiseError(L"Invalid property value", L"Set_Value");
    com::scoped_lock hold(TreeLock());
    PutValue(text);
    return S_OK;
  });
}

STDMETHODIMP TIProperty::get_IsReadOnly(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  return Call([&] {
    *value = IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

STDMETHODIMP TIProperty::get_RangeID(LONG* value) {
  if (!value) return E_POINTER;
  return Call([&] {
    *value = RangeID();
    return S_OK;
  });
}

STDMETHODIMP TIProperty::get_Count(LONG* value) {
  if (!value) return E_POINTER;
  return Call([&] {
    *value = Count();
    return S_OK;
  });
}

STDMETHODIMP TIProperty::get_Item(LONG index, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  return Call([&] {
    Item(index, value);
    return S_OK;
  });
}

STDMETHODIMP TIProperty::get__NewEnum(IUnknown** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Call([&] {
    NewEnum(value);
    return S_OK;
  });
}

void TIProperty::Apply(TCOMInterfacedObject* changed) {
  if (!m_linkable || changed == this) return;
  // Kind and element must both match, so a change reaches only the same setting on other nodes.
  if (KindOf(changed->ID()) != KindOf(ID()) || ElementOf(changed->ID()) != ElementOf(ID())) return;
  if (auto* raw = dynamic_cast<_IRawValue*>(changed)) m_raw = raw->GetRawValue();
}

void TIProperty::GetValue(VARIANT* value) { m_capabilities->FromValue(m_raw, value); }

void TIProperty::CheckWritable() {
  if (IsReadOnly()) RaiseError(L"Property readonly", L"Set_Value");
}

void TIProperty::PutValue(const std::wstring& text) {
  const LONG code = m_capabilities->ToValue(comet::variant_t(text).get());
  // A negative code from ToValue means the text names no legal value, and the raw value stays
  // unchanged.
  if (code < 0) RaiseError(L"Invalid property value", L"Set_Value");
  m_raw = code;
  // Linking runs after the new code is stored, so linked properties read it through GetRawValue.
  RunGroupLink();
}

LONG TIProperty::RangeID() { return m_capabilities->GetRangeID(); }

LONG TIProperty::Count() { return m_enumerator ? m_enumerator->GetCount() : 0; }

void TIProperty::Item(LONG index, VARIANT* value) {
  // Indexes run from 0 to Count() - 1; with no enumerator every index fails.
  if (index < 0 || index >= Count()) RaiseError(L"Property Capabilitiy index out of bounds", L"Get_Item");
  m_enumerator->GetName(index, value);
}

void TIProperty::NewEnum(IUnknown** value) {
  std::vector<VARIANT> names;
  const auto clear = [&] {
    for (VARIANT& name : names) VariantClear(&name);
  };
  // If Item raises, the names filled so far are cleared before the failure is passed on.
  try {
    const LONG count = Count();
    names.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      names.emplace_back();
      VariantInit(&names.back());
      Item(i, &names.back());
    }
  } catch (...) {
    clear();
    throw;
  }
  const HRESULT hr = MakeEnumerator(names, value);
  clear();
  // A failing enumerator build is reported as out of memory; the names were already cleared either
  // way.
  if (FAILED(hr)) throw std::bad_alloc();
}

LONG TIProperty::ReadRecordValue(ICapabilities* capabilities, const TAmplifierMemory& memory, std::size_t offset,
                                 std::size_t size) {
  // offset and size are narrowed to bytes, and size must not exceed AmplifierRecordSize, the
  // buffer's length.
  BYTE record[TMemory::AmplifierRecordSize] = {};
  memory.Read(static_cast<std::uint8_t>(offset), record, static_cast<std::uint8_t>(size));
  return capabilities->NearestValue(capabilities->ReadValue(record));
}

void TIProperty::WriteRecordValue(ICapabilities* capabilities, LONG raw, TAmplifierMemory& memory, std::size_t offset,
                                  std::size_t size) {
  BYTE record[TMemory::AmplifierRecordSize] = {};
  // The record is read before it is encoded, so bytes the setting does not use are written back as
  // they were.
  memory.Read(static_cast<std::uint8_t>(offset), record, static_cast<std::uint8_t>(size));
  capabilities->WriteValue(capabilities->NearestValue(raw), record);
  memory.Write(static_cast<std::uint8_t>(offset), record, static_cast<std::uint8_t>(size));
}

void TIProperty::RunGroupLink() {
  // No link runs when the tree's top is not a state.
  if (auto* state = dynamic_cast<TIAmplifierState*>(Root())) state->Apply(this);
}

}  // namespace orvo::impl
