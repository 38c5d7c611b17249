/*
 * Builds and refreshes the All Amplifiers list. Populate makes one TIAmplifier per image, and all
 * of them share one test-box settings object. Update writes each child back into the image at the
 * same position.
 */
#include "TICollection_Amplifiers.h"

#include "OrvoCapabilitiesDll.h"
#include "com/error.h"
#include "TIAmplifier.h"

namespace orvo::impl {

TICollection_Amplifiers::TICollection_Amplifiers(TCOMInterfacedObject* parent)
    : TICollection(parent, PackObjectID(KindAmplifiers, 0, 0, 0), L"Amplifiers") {}

void TICollection_Amplifiers::Populate(const TAmplifierMemoryCollection& memory) {
  // An empty collection makes no provider and adds no children.
  if (memory.Count() == 0) return;
  com::ptr<ICapsProvider> provider;
  CreateCapsProvider(provider);
  if (!provider) throw com::error(E_FAIL, caps_not_initialized);
  // One test box for all amplifiers.
  const auto test_box = std::make_shared<TTestBoxSettings>(memory.TestBox());
  for (std::size_t i = 0; i < memory.Count(); ++i)
    AddChild<TIAmplifier>(true, i, memory.Item(i))
        ->Populate(provider.get(), memory.Item(i), memory.TestBox(), test_box);
}

void TICollection_Amplifiers::Update(TAmplifierMemoryCollection* memory, TestBoxRec* test_box) {
  // Children and images are paired in order. Any children past the last image are skipped.
  std::size_t i = 0;
  for (const auto& amplifier : Children()) {
    if (i == memory->Count()) break;
    amplifier.Node->Update(&memory->Item(i++), test_box);
  }
}

}  // namespace orvo::impl
