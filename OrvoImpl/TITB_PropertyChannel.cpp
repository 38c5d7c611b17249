/*
 * Builds the test-box channel of one amplifier. It is a collection whose items are a fixed name,
 * six test-box settings and a group, and it also holds two electrodes that are not among those
 * items. Every setting gets the same shared TTestBoxSettings, so the boxes of all amplifiers read
 * and write one store. Until Populate runs, both electrode pointers are null.
 */
#include "TITB_PropertyChannel.h"

#include "TIB_Electrode.h"
#include "TIProperty_SimpleString.h"
#include "TITB_Property.h"

namespace orvo::impl {

// The amplifier position is narrowed to one byte, here and in every child ID, so positions 256
// apart get the same IDs.
TITB_PropertyChannel::TITB_PropertyChannel(TCOMInterfacedObject* parent, std::size_t amplifier)
    : TICollection(parent,
                   PackObjectID(KindAmplifierProperty, ElementTestBoxChannel, static_cast<std::uint8_t>(amplifier),
                                TestBoxChannelIndex),
                   L"TestBox"),
      m_amplifier(static_cast<std::uint8_t>(amplifier)) {}

void TITB_PropertyChannel::Populate(const std::shared_ptr<TTestBoxSettings>& settings) {
  // Every child ID shares this amplifier byte and the test box's channel index; only the kind and
  // the element vary.
  const auto id = [&](std::uint8_t kind, std::uint8_t element) {
    return PackObjectID(kind, element, m_amplifier, TestBoxChannelIndex);
  };
  AddChild<TIProperty_SimpleString>(true, id(KindChannelName, 0), L"Channel Name", L"TestBox");
  const struct {
    const wchar_t* name;
    TITB_Property::TKind kind;
    std::size_t byte;
  } items[] = {
      {L"Output Channel", TITB_Property::List, TestBoxOutputChannel},
      {L"Attenuator", TITB_Property::List, TestBoxAttenuator},
      {L"Pos Sig Sel", TITB_Property::List, TestBoxPositiveSignalSelect},
      {L"Pos IP Sel", TITB_Property::InputSelect, TestBoxPositiveInputSelect},
      {L"Neg Sig Sel", TITB_Property::List, TestBoxNegativeSignalSelect},
      {L"Neg IP Sel", TITB_Property::InputSelect, TestBoxNegativeInputSelect},
  };
  // Elements run from 0 to 5 in table order, so each setting's ID follows from its row.
  std::uint8_t element = 0;
  for (const auto& item : items)
    AddChild<TITB_Property>(true, id(KindTestBoxSetting, element++), item.name, item.kind, item.byte, settings);
  AddChild<TITB_Property>(true, id(KindChannelProperty, ElementGroup), L"Group", TITB_Property::Group, std::size_t{0},
                          settings);
  // Element 1 marks the positive electrode and element 0 the negative one, the same way the tests
  // address the electrodes of ordinary channels.
  m_positive = AddChild<TIB_Electrode>(false, id(KindElectrode, 1));
  m_negative = AddChild<TIB_Electrode>(false, id(KindElectrode, 0));
}

STDMETHODIMP TITB_PropertyChannel::get_PositiveElectrode(IElectrode** value) {
  return TIElectrode::HandOut(m_positive, value);
}

STDMETHODIMP TITB_PropertyChannel::get_NegativeElectrode(IElectrode** value) {
  return TIElectrode::HandOut(m_negative, value);
}

}  // namespace orvo::impl
