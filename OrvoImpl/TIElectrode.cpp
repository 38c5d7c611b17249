/*
 * Holds one electrode of a channel. The constructor reads its in-use bit, input mode, thresholds
 * and resolution from the amplifier image once, and Update writes only the in-use bit back. For
 * the two reference input modes, switching one electrode on walks up to its amplifier node and
 * switches off every other electrode of the same polarity and mode.
 */
#include "TIElectrode.h"

#include "TIAmplifierState.h"

namespace orvo::impl {

namespace {
constexpr std::size_t InputModeByte = 6;
constexpr std::size_t ConnectionsByte = 8;
constexpr std::size_t ResolutionOffset = 76;
constexpr LONG PosRef = 0x23;
constexpr LONG NegRef = 0x32;

// Reads a little-endian 16-bit value: bytes 0x34, 0x12 give 0x1234.
LONG U16At(const std::uint8_t* image, std::size_t offset) { return image[offset] | image[offset + 1] << 8; }
}  // namespace

TIElectrode::TIElectrode(TCOMInterfacedObject* parent, ObjectID id, std::wstring name, const TAmplifierMemory* memory)
    : TIIDentifier(parent, id, std::move(name)), m_mask(ElementOf(id) == 1 ? PositiveMask : NegativeMask) {
  if (!memory) return;  // the test box's electrodes keep their in-use flag only
  const std::uint8_t* image = memory->Data();
  const std::uint8_t* channel = image + ChannelOf(id) * TMemory::ChannelRecordSize;
  m_in_use = (channel[ConnectionsByte] & m_mask) != 0;
  m_input_mode = channel[InputModeByte];
  // Thresholds are twice the stored 16-bit value (0x1234 gives 0x2468). Resolution is the byte
  // times 200, so 5 gives 1000.
  m_lower = U16At(image, TMemory::LowerThresholdOffset) * 2;
  m_upper = U16At(image, TMemory::UpperThresholdOffset) * 2;
  m_resolution = image[ResolutionOffset] * 200;
}

STDMETHODIMP TIElectrode::get_InUse(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = m_in_use ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP TIElectrode::put_InUse(VARIANT_BOOL value) {
  return Call([&] {
    PutInUse(value != VARIANT_FALSE);
    return S_OK;
  });
}

STDMETHODIMP TIElectrode::get_LowerThreshold(LONG* value) {
  if (!value) return E_POINTER;
  *value = m_lower;
  return S_OK;
}

STDMETHODIMP TIElectrode::get_UpperThreshold(LONG* value) {
  if (!value) return E_POINTER;
  *value = m_upper;
  return S_OK;
}

STDMETHODIMP TIElectrode::get_Resolution(LONG* value) {
  if (!value) return E_POINTER;
  *value = m_resolution;
  return S_OK;
}

HRESULT TIElectrode::HandOut(TIElectrode* electrode, IElectrode** value) noexcept {
  if (!value) return E_POINTER;
  *value = electrode;
  if (electrode) electrode->AddRef();
  return S_OK;
}

void TIElectrode::PutInUse(bool in_use) {
  if (m_input_mode != PosRef && m_input_mode != NegRef) {
    m_in_use = in_use;
    return;
  }
  // For a reference mode, a request to switch off returns here and leaves the flag as it was.
  if (!in_use) return;
  m_in_use = true;
  // The amplifier holds the channel's Channels collection, which holds the
  // channel (found through the holders: IDs repeat from the 257th
  // amplifier on).
  TCOMInterfacedObject* amplifier = Parent() && Parent()->Parent() ? Parent()->Parent()->Parent() : nullptr;
  // Without three holders ending at an amplifier node, only this electrode's flag changes.
  if (!amplifier || KindOf(amplifier->ID()) != KindAmplifier) return;
  std::vector<_IElectrodeState*> others;
  ElectrodesOf(amplifier, IsPositive(), others);
  for (_IElectrodeState* other : others)
    if (other != static_cast<_IElectrodeState*>(this) && other->GetInputMode() == m_input_mode) other->SetInUse(false);
}

void TIElectrode::Update(TAmplifierMemory* memory, TestBoxRec*) {
  std::uint8_t& connections = memory->Data()[ChannelOf(ID()) * TMemory::ChannelRecordSize + ConnectionsByte];
  // Only this electrode's bit is set or cleared; the other bits of the connections byte are kept.
  connections = static_cast<std::uint8_t>(m_in_use ? connections | m_mask : connections & ~m_mask);
}

}  // namespace orvo::impl
