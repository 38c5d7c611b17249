// TITB_Property: a setting of the test box, kept in the state's test-box
// record. A list setting (output channel, attenuator, signal selects) shows
// the text at its position in a fixed list and takes only texts of that
// list; an input select shows and takes a set of channels 1 to 8 ("1,3");
// the group is always 0, read-only, and ignores puts.
//
// All amplifiers show the state's one test box: their settings read and
// write the one TTestBoxSettings of the tree, so a put through any of them
// is seen through all at once, and Update writes a list setting's table
// code whatever byte the record was read from.
#pragma once

#include "TIProperty.h"
#include "core/test_box.h"

#include <memory>

namespace orvo::impl {

class TITB_Property : public TIProperty {
 public:
  enum TKind { List, InputSelect, Group };

  // A setting over TestBoxRec byte `byte` (unused by the group).
  TITB_Property(TCOMInterfacedObject* parent, ObjectID id, std::wstring name, TKind kind, std::size_t byte,
                std::shared_ptr<TTestBoxSettings> settings);

  void Update(TAmplifierMemory* memory, TestBoxRec* test_box) override;
  void Apply(TCOMInterfacedObject*) override {}

 protected:
  void GetValue(VARIANT* value) override;
  void CheckWritable() override {}
  void PutValue(const std::wstring& text) override;
  bool IsReadOnly() override { return m_kind == Group; }
  LONG RangeID() override { return 0; }
  LONG Count() override;
  void Item(LONG index, VARIANT* value) override;

 private:
  TKind m_kind;
  const TTestBoxList* m_list;
  std::size_t m_byte;
  std::shared_ptr<TTestBoxSettings> m_settings;
};

}  // namespace orvo::impl
