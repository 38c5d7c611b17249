// Facts about OrvoImpl.dll as a client sees it: the class created through
// its registration, the tree's names and IDs, property values as text,
// the group link, electrodes, the test box, errors with their sources,
// persistence in streams and the state travelling by value into another
// apartment and another process. The rules below the shell (state string,
// records, texts) are tested in the core's own tests.
#include <objbase.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "ECOMException.h"
#include "TICollection.h"
#include "TIProperty_SimpleString.h"
#include "com/error.h"
#include "core/byte_stream.h"
#include "core/object_id.h"
#include "registry/registry_key.h"
#include "state_fixture.h"
#include "testing/com_test.h"
#include "testing/stub_stream.h"

namespace orvo::impl::testing {
namespace {

using com::ptr;

// The user locale's decimal separator the run was started for (empty: any).
std::wstring g_decimal;

// This program, run again as the second process.
std::wstring Self() {
  // With a null module, GetModuleFileNameW gives this executable's path, which the cross-process
  // test runs again with --unmarshal.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Amplifier 1 (index 1) carries serial number 7.
TAmplifierMemoryCollection TwoAmplifiers() {
  auto images = ZeroImages(2);
  // Only this byte differs from the images ZeroImages returns, so the serial number shows up on
  // its own, as in the name "Amplifier 2 ( SN: 7 )".
  images.Item(1).Data()[TMemory::SerialNumberOffset] = 7;
  return images;
}

std::uint8_t& ChannelByte(TAmplifierMemoryCollection& images, std::size_t amplifier, std::size_t channel,
                          std::size_t byte) {
  // Channel records lie back to back in an image, so byte b of channel c sits at c *
  // ChannelRecordSize + b. The returned reference lets a test write the byte before the state is
  // made.
  return images.Item(amplifier).Data()[channel * TMemory::ChannelRecordSize + byte];
}

ptr<IProperty> PropertyNamed(IDispatch* collection, const wchar_t* name) {
  // If the node lacks ICollection, or no item matches the name, the result is an empty pointer
  // rather than a failure; tests use this to check that something is not an item.
  ptr<ICollection> items = ptr<IDispatch>(collection).as<ICollection>();
  VARIANT key;
  V_VT(&key) = VT_BSTR;
  // The name travels as a VT_BSTR key so that get_Item looks it up by name; VariantClear frees the
  // string afterwards.
  V_BSTR(&key) = SysAllocString(name);
  ptr<IDispatch> item;
  if (items) items->get_Item(key, item.put());
  VariantClear(&key);
  return item.as<IProperty>();
}

ptr<IProperty> ChannelProperty(IAmplifierState* state, int amplifier, int channel, const wchar_t* name) {
  ptr<IDispatch> node;
  // Channel nodes are addressed with element 0 plus the amplifier and channel positions; the
  // property is then looked up by name among the channel's items.
  state->getObjectByID(PackObjectID(KindChannel, 0, amplifier, channel), node.put());
  return PropertyNamed(node.get(), name);
}

// The interface the calling thread's error information names.
GUID ErrorInterface() {
  // GetErrorInfo hands over the thread's error object and clears it. When there is none, the
  // value-initialised GUID is returned.
  ptr<IErrorInfo> info;
  GUID iid{};
  if (GetErrorInfo(0, info.put()) == S_OK) info->GetGUID(&iid);
  return iid;
}

// A state made from images by unmarshalling them, so the amplifier IDs stay.
ptr<IAmplifierState2> MarshalledState(const TAmplifierMemoryCollection& images) {
  TBufferSink bytes;
  WriteMarshalStream(images, bytes);
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  stream->Write(bytes.Bytes().data(), static_cast<ULONG>(bytes.Bytes().size()), nullptr);
  LARGE_INTEGER start{};
  // Write leaves the stream at its end, so it must be rewound before UnmarshalInterface reads it.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ptr<IMarshal> blank;
  // EXPECT is used rather than ASSERT because gtest's ASSERT macros return void, and this function
  // returns a value.
  EXPECT_EQ(com::create_instance(CLSID_AmplifierState, blank, CLSCTX_INPROC_SERVER), S_OK);
  ptr<IAmplifierState2> state;
  EXPECT_EQ(blank->UnmarshalInterface(stream.get(), IID_IAmplifierState2, state.put_void()), S_OK);
  return state;
}

class AmplifierStateTest : public ::testing::Test {
 protected:
  // Each test of the fixture gets a new two-amplifier state, so a put made in one test never
  // reaches another.
  ptr<IAmplifierState2> state = MakeState(TwoAmplifiers());
};

// --- the class and its registration -----------------------------------

TEST(AmplifierStateClass, IsRegisteredForBothThreadingModelsWithItsTypeLibraryAndNoProgId) {
  const std::wstring clsid = L"CLSID\\{402CE9D8-B7A6-4B58-9F71-568E38F9EE4C}";
  // The class must register "Both" as its threading model and carry no ProgID key. Its type
  // library, version 1.0, must have the help string "Orvo Implementation".
  const auto server = registry::key::open(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(server.read_string(L"ThreadingModel").value_or(L""), L"Both");
  EXPECT_FALSE(registry::key::exists(HKEY_CLASSES_ROOT, clsid + L"\\ProgID"));
  ptr<ITypeLib> library;
  ASSERT_EQ(LoadRegTypeLib(LIBID_OrvoImpl, 1, 0, 0, library.put()), S_OK);
  BSTR help = nullptr;
  library->GetDocumentation(-1, nullptr, &help, nullptr, nullptr);
  EXPECT_STREQ(help, L"Orvo Implementation");
  SysFreeString(help);
}

TEST(AmplifierStateClass, ScriptsReachEveryInterfaceByNameAndNodesAnswerTheirBases) {
  ptr<IAmplifierState2> state = MakeState(TwoAmplifiers());
  ptr<IDispatch> dispatch = state.as<IDispatch>();
  // In GetIDsOfNames the first name is the member and the later names are its parameters. This
  // call therefore resolves CreateFromString together with its StateString argument; only the
  // member's DISPID, 8, is checked.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"CreateFromString"), const_cast<LPOLESTR>(L"StateString")};
  DISPID ids[2] = {};
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 8);

  ptr<IChannel> channel = Node<IChannel>(state.get(), PackObjectID(KindChannel, 0, 0, 0));
  ASSERT_TRUE(channel);
  EXPECT_TRUE(channel.as<ICollection>());
  EXPECT_TRUE(channel.as<IIdentifier>());
  // Error information must be offered both for the node's own interface and for ICollection, a
  // base it also answers to.
  ptr<ISupportErrorInfo> support = channel.as<ISupportErrorInfo>();
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICollection), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IChannel), S_OK);
}

// --- the tree -------------------------------------------------------------

TEST_F(AmplifierStateTest, ObjectsAreFoundByTheirIds) {
  ptr<IDispatch> itself;
  // ID 0 stands for the state itself. Identity is compared through IUnknown, the one pointer COM
  // guarantees to match for the same object.
  ASSERT_EQ(state->getObjectByID(0, itself.put()), S_OK);
  EXPECT_EQ(itself.as<IUnknown>().get(), state.as<IUnknown>().get());

  ptr<IIdentifier> channel = Node<IIdentifier>(state.get(), 0x03010002);
  EXPECT_EQ(NameOf(channel.get()), L"Channel 4");
  // Electrode names count channels across amplifiers: amplifier 1, channel 5 gives 1 * 8 + 5 + 1 =
  // 14. Its parent channel, by contrast, is named by its position within the amplifier, "Channel
  // 6".
  ptr<IIdentifier> electrode = Node<IIdentifier>(state.get(), PackObjectID(KindElectrode, 1, 1, 5));
  EXPECT_EQ(NameOf(electrode.get()), L"Ch14 P");
  ptr<IDispatch> parent;
  ASSERT_EQ(electrode->get_Parent(parent.put()), S_OK);
  EXPECT_EQ(NameOf(parent.as<IIdentifier>().get()), L"Channel 6");

  ptr<IDispatch> none;
  // An unknown ID fails with E_FAIL, leaves the out pointer empty and sets error information
  // naming getObjectByID. The call is repeated so that ErrorInterface reads the error object of a
  // fresh failure.
  EXPECT_EQ(state->getObjectByID(0x7F7F7F7F, none.put()), E_FAIL);
  EXPECT_FALSE(none);
  EXPECT_EQ(ErrorInfo(), L"Orvo Amplifier object does not exist.|OrvoImpl [getObjectByID]");
  EXPECT_EQ(state->getObjectByID(0x7F7F7F7F, none.put()), E_FAIL);
  EXPECT_EQ(ErrorInterface(), IID_IAmplifierState);
}

TEST_F(AmplifierStateTest, NodesAreNamedByPositionAndSerialNumber) {
  EXPECT_EQ(NameOf(state.get()), L"All Amplifiers");
  EXPECT_EQ(NameOf(Node<IIdentifier>(state.get(), PackObjectID(KindAmplifier, 0, 1, 0)).get()),
            L"Amplifier 2 ( SN: 7 )");
  ptr<IChannel> channel = Node<IChannel>(state.get(), PackObjectID(KindChannel, 0, 1, 5));
  EXPECT_EQ(NameOf(channel.get()), L"Channel 6");
  // The channel-name property uses the running number across amplifiers, 14, not the node's own
  // "Channel 6".
  EXPECT_EQ(ValueOf(PropertyNamed(channel.get(), L"Channel Name").get()), L"Channel 14");
  ptr<IElectrode> positive, negative;
  channel->get_PositiveElectrode(positive.put());
  channel->get_NegativeElectrode(negative.put());
  EXPECT_EQ(NameOf(positive.get()), L"Ch14 P");
  EXPECT_EQ(NameOf(negative.get()), L"Ch14 N");
}

TEST_F(AmplifierStateTest, ItemFindsNamesTrimmedAndCaseBlindAndAMissGivesSFalseWithoutObject) {
  ptr<IDispatch> channel = Node<IDispatch>(state.get(), PackObjectID(KindChannel, 0, 0, 0));
  // Lookup ignores surrounding blanks and case: " gain " finds the item named "Gain".
  EXPECT_EQ(NameOf(PropertyNamed(channel.get(), L" gain ").get()), L"Gain");

  ptr<ICollection> items = channel.as<ICollection>();
  LONG count = 0;
  items->get_Count(&count);
  EXPECT_EQ(count, 8);
  VARIANT index;
  V_VT(&index) = VT_I4;
  // A channel has 8 items, at positions 0 to 7, so position 8 is one past the end. This miss
  // returns S_FALSE rather than E_FAIL, yet it still sets error information.
  V_I4(&index) = 8;
  ptr<IDispatch> none;
  EXPECT_EQ(items->get_Item(index, none.put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(ErrorInfo(), L"Can not get object -> index not correct|OrvoImpl [Get_Item]");
  EXPECT_EQ(items->get_Item(index, none.put()), S_FALSE);
  EXPECT_EQ(ErrorInterface(), IID_ICollection);
  // A null out pointer is refused with E_POINTER.
  EXPECT_EQ(items->get_Item(index, nullptr), E_POINTER);
}

TEST_F(AmplifierStateTest, ElectrodesAreChildrenOfTheirChannelButNotItems) {
  ptr<IDispatch> channel = Node<IDispatch>(state.get(), PackObjectID(KindChannel, 0, 0, 0));
  // Electrodes hang below the channel but are not found by name among its items.
  EXPECT_FALSE(PropertyNamed(channel.get(), L"Ch1 P"));
  ptr<IUnknown> enumerator;
  ASSERT_EQ(channel.as<ICollection>()->get__NewEnum(enumerator.put()), S_OK);
  VARIANT items[10];
  ULONG fetched = 0;
  // Asking for 10 elements when only 8 items exist returns S_FALSE with fetched set to 8, as
  // IEnumVARIANT::Next does for a short batch; the electrodes are not enumerated.
  EXPECT_EQ(enumerator.as<IEnumVARIANT>()->Next(10, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 8u);
  for (ULONG i = 0; i < fetched; ++i) VariantClear(&items[i]);
}

// A collection whose items change after enumerators were taken.
class TChangingCollection : public TICollection<TChangingCollection, com::dispatch<ICollection, IIdentifier>> {
 public:
  TChangingCollection() : TICollection(nullptr, 0, L"Changing") {}
  void Add(const wchar_t* name) {
    // IDs count up from 1 with the item count, so each added item gets its own ID.
    AddChild<TIProperty_SimpleString>(true, static_cast<ObjectID>(ItemCount() + 1), name, L"");
  }
  // Items dropped here stay reachable through enumerators taken earlier, as the tests below show.
  void Clear() { ReleaseChildren(); }
};

// The names an enumerator yields from where it stands.
std::wstring NamesLeft(IEnumVARIANT* items) {
  std::wstring names;
  VARIANT item;
  ULONG fetched = 0;
  // Elements are fetched one at a time until the first result other than S_OK. An enumerator
  // already at its end yields an empty string; otherwise the result looks like "A;B;".
  while (items->Next(1, &item, &fetched) == S_OK) {
    BSTR name = nullptr;
    ptr<IDispatch>(V_DISPATCH(&item)).as<IIdentifier>()->get_Name(&name);
    names += std::wstring(name) + L";";
    SysFreeString(name);
    VariantClear(&item);
  }
  return names;
}

ptr<IEnumVARIANT> NewEnum(ICollection* collection) {
  ptr<IUnknown> unknown;
  EXPECT_EQ(collection->get__NewEnum(unknown.put()), S_OK);
  return unknown.as<IEnumVARIANT>();
}

TEST(CollectionEnumerators, SeeTheItemsOfWhenTheyWereTakenAndANewOneSeesTheChangedItems) {
  ptr<ICollection> collection;
  ASSERT_EQ(TChangingCollection::create(nullptr, IID_ICollection, collection.put_void()), S_OK);
  auto* changing = static_cast<TChangingCollection*>(collection.get());
  changing->Add(L"A");
  // This enumerator is taken while only A exists; the later addition and the Clear do not change
  // what it yields.
  ptr<IEnumVARIANT> first = NewEnum(collection.get());
  EXPECT_EQ(NamesLeft(NewEnum(collection.get()).get()), L"A;");
  changing->Add(L"B");
  EXPECT_EQ(NamesLeft(NewEnum(collection.get()).get()), L"A;B;");
  changing->Clear();
  EXPECT_EQ(NamesLeft(NewEnum(collection.get()).get()), L"");
  // The first enumerator still holds the item that was let go.
  EXPECT_EQ(NamesLeft(first.get()), L"A;");
}

TEST(CollectionEnumerators, OneStillHeldWalksOnItsOwnAndOneTakenAfterAllWereLetGoStartsAtTheFirstItem) {
  ptr<ICollection> collection;
  ASSERT_EQ(TChangingCollection::create(nullptr, IID_ICollection, collection.put_void()), S_OK);
  auto* changing = static_cast<TChangingCollection*>(collection.get());
  changing->Add(L"A");
  changing->Add(L"B");
  {
    ptr<IEnumVARIANT> first = NewEnum(collection.get());
    VARIANT item;
    // Moving the first enumerator one step must not move the second one, taken afterwards: the
    // second starts at A, while the first goes on from B.
    ASSERT_EQ(first->Next(1, &item, nullptr), S_OK);
    VariantClear(&item);
    ptr<IEnumVARIANT> second = NewEnum(collection.get());
    EXPECT_EQ(NamesLeft(second.get()), L"A;B;");
    EXPECT_EQ(NamesLeft(first.get()), L"B;");
  }
  // Once every enumerator is released, new ones again start at the first item, both times.
  EXPECT_EQ(NamesLeft(NewEnum(collection.get()).get()), L"A;B;");
  EXPECT_EQ(NamesLeft(NewEnum(collection.get()).get()), L"A;B;");
}

TEST_F(AmplifierStateTest, AModelTheProviderDoesNotKnowHasNoChannelsButKeepsItsImage) {
  auto images = ZeroImages(3);  // the third amplifier's ID, 2, is not registered
  // A byte and the highlight are set on the unregistered amplifier to show they survive the round
  // trip through AsString, even though it has no channels or functions.
  images.Item(2).Data()[5] = 0x5A;
  images.Item(2).SetHighlight(1);
  ptr<IAmplifierState2> three = MakeState(images);
  ptr<IAmplifier> unknown = Node<IAmplifier>(three.get(), PackObjectID(KindAmplifier, 0, 2, 0));
  ASSERT_TRUE(unknown);
  ptr<ICollection> none;
  // Both collection getters of an unregistered model fail with E_FAIL and say so in the error
  // text.
  EXPECT_EQ(unknown->get_Channels(none.put()), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Amplifier not registered|OrvoImpl [Channels]");
  EXPECT_EQ(unknown->get_Functions(none.put()), E_FAIL);
  const auto written = ImagesOf(AsString(three.get()));
  EXPECT_EQ(written.Item(2).Data()[5], 0x5A);
  EXPECT_EQ(written.Item(2).Highlight(), 1);
}

// --- properties -------------------------------------------------------------

TEST_F(AmplifierStateTest, ANotchTakesInAndRefusesATextItDoesNotList) {
  ptr<IProperty> notch = ChannelProperty(state.get(), 0, 0, L"50Hz Notch");
  // "In" sets bits 0 and 2 of channel byte 3, so masking with 5 must give 5; the other bits of
  // that byte are not checked.
  ASSERT_EQ(PutValue(notch.get(), L"In"), S_OK);
  auto written = ImagesOf(AsString(state.get()));
  EXPECT_EQ(ChannelByte(written, 0, 0, 3) & 5, 5);
  // A text outside the list fails, and the earlier "In" still stands.
  EXPECT_EQ(PutValue(notch.get(), L"Maybe"), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Invalid property value|OrvoImpl [Set_Value]");
  EXPECT_EQ(ValueOf(notch.get()), L"In");
}

TEST_F(AmplifierStateTest, ReadOnlyPropertiesRefuseEveryValueWithTheirOwnText) {
  ptr<IProperty> deblock = ChannelProperty(state.get(), 0, 0, L"Deblock State");
  VARIANT empty;
  VariantInit(&empty);
  // Read-only is checked before the value is converted. Both an empty VARIANT and a type with no
  // conversion get the read-only text rather than the invalid-value text.
  EXPECT_EQ(deblock->put_Value(empty), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Property readonly|OrvoImpl [Set_Value]");
  VARIANT unknown_type;
  V_VT(&unknown_type) = 0x7F;  // no Variant type: it does not convert
  EXPECT_EQ(deblock->put_Value(unknown_type), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Property readonly|OrvoImpl [Set_Value]");

  ptr<IProperty> name = ChannelProperty(state.get(), 0, 0, L"Channel Name");
  // The channel name refuses puts with wording that differs from Deblock State's. It offers no
  // list, so even position 0 is out of bounds.
  EXPECT_EQ(PutValue(name.get(), L"Mine"), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Property is read only|OrvoImpl [Set_Value]");
  VARIANT item;
  EXPECT_EQ(name->get_Item(0, &item), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Index out of bounds|OrvoImpl [Get_Item]");
}

TEST_F(AmplifierStateTest, AnEmptyValueChangesNothingAndAValueThatIsNoTextFails) {
  ptr<IProperty> gain = ChannelProperty(state.get(), 0, 0, L"Gain");
  ASSERT_EQ(PutValue(gain.get(), L"1200"), S_OK);
  VARIANT value;
  VariantInit(&value);
  // An empty VARIANT is accepted with S_OK and leaves the gain at 1200.
  EXPECT_EQ(gain->put_Value(value), S_OK);
  EXPECT_EQ(ValueOf(gain.get()), L"1200");
  // The state pointer is stored without AddRef, and this VARIANT is never cleared, so no reference
  // is released that was not taken.
  V_VT(&value) = VT_UNKNOWN;
  V_UNKNOWN(&value) = state.get();
  // An interface pointer cannot become text, so the put fails and the gain keeps 1200.
  EXPECT_EQ(gain->put_Value(value), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Invalid property value|OrvoImpl [Set_Value]");
  EXPECT_EQ(ValueOf(gain.get()), L"1200");
}

TEST_F(AmplifierStateTest, ANumberGivenAsValueIsReadWithThePointWhateverTheLocale) {
  wchar_t decimal[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
  // When the run was started with decimal=..., the user locale must really use that separator, so
  // the test shows that parsing does not depend on it. With none given, any locale is accepted.
  if (!g_decimal.empty()) {
    EXPECT_EQ(decimal, g_decimal);
  }
  ptr<IProperty> low_cut = ChannelProperty(state.get(), 0, 0, L"LowCut (Hz)");
  VARIANT value;
  V_VT(&value) = VT_R8;
  // A VT_R8 of 0.1 must read back as "0.1" with a point, even where the locale's separator is a
  // comma.
  V_R8(&value) = 0.1;
  ASSERT_EQ(low_cut->put_Value(value), S_OK);
  EXPECT_EQ(ValueOf(low_cut.get()), L"0.1");
}

TEST_F(AmplifierStateTest, AGainThatIsNoIntegerStoresZero) {
  ptr<IProperty> gain = ChannelProperty(state.get(), 0, 0, L"Gain");
  // The put still succeeds, but a text that is not a whole number is stored as gain 0.
  ASSERT_EQ(PutValue(gain.get(), L"1.5"), S_OK);
  EXPECT_EQ(ValueOf(gain.get()), L"0");
}

TEST_F(AmplifierStateTest, ALegalValueIndexOutsideTheListFails) {
  ptr<IProperty> gain = ChannelProperty(state.get(), 0, 0, L"Gain");
  LONG count = 0;
  gain->get_Count(&count);
  VARIANT text;
  // Positions run from 0 to count - 1, so both count itself and -1 are out of bounds and fail with
  // E_FAIL.
  EXPECT_EQ(gain->get_Item(count, &text), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Property Capabilitiy index out of bounds|OrvoImpl [Get_Item]");
  EXPECT_EQ(gain->get_Item(-1, &text), E_FAIL);
  // A null out pointer for Value gives E_POINTER.
  EXPECT_EQ(gain->get_Value(nullptr), E_POINTER);
}

TEST_F(AmplifierStateTest, AGainsValuesAreWalkedInBatchesOf32) {
  ptr<IProperty> gain = ChannelProperty(state.get(), 0, 0, L"Gain");
  LONG count = 0;
  gain->get_Count(&count);
  // More than 64 values guarantee at least three batches of 32, so the enumerator must resume
  // correctly between calls.
  ASSERT_GT(count, 64);
  ptr<IUnknown> unknown;
  ASSERT_EQ(gain->get__NewEnum(unknown.put()), S_OK);
  ptr<IEnumVARIANT> values = unknown.as<IEnumVARIANT>();
  LONG seen = 0;
  for (;;) {
    VARIANT batch[32];
    ULONG fetched = 0;
    const HRESULT hr = values->Next(32, batch, &fetched);
    for (ULONG i = 0; i < fetched; ++i, ++seen) {
      VARIANT expected;
      gain->get_Item(seen, &expected);
      // Each batch element is compared with get_Item at the same running position. The invariant
      // locale keeps the comparison free of the user's locale.
      EXPECT_EQ(VarCmp(&batch[i], &expected, LOCALE_INVARIANT, 0), static_cast<HRESULT>(VARCMP_EQ)) << seen;
      VariantClear(&expected);
      VariantClear(&batch[i]);
    }
    // S_FALSE marks the last, short batch, whose fetched elements were already checked above; any
    // other result except S_OK fails the test.
    if (hr == S_FALSE) break;
    ASSERT_EQ(hr, S_OK);
  }
  EXPECT_EQ(seen, count);
}

TEST_F(AmplifierStateTest, ChannelsOfOneGroupFollowEachOtherAcrossAmplifiers) {
  auto images = TwoAmplifiers();
  // Channel byte 7 holds the group. Channels 1 and 3 of amplifier 0 and channel 2 of amplifier 1
  // are put in group 4; channel 2 of amplifier 0 is left out.
  ChannelByte(images, 0, 1, 7) = 4;
  ChannelByte(images, 0, 3, 7) = 4;
  ChannelByte(images, 1, 2, 7) = 4;
  ptr<IAmplifierState2> linked = MakeState(images);
  // A gain put on one member reaches the other two, even across amplifiers, but not channel 2 of
  // amplifier 0, which is outside the group.
  ASSERT_EQ(PutValue(ChannelProperty(linked.get(), 0, 1, L"Gain").get(), L"1200"), S_OK);
  EXPECT_EQ(ValueOf(ChannelProperty(linked.get(), 0, 3, L"Gain").get()), L"1200");
  EXPECT_EQ(ValueOf(ChannelProperty(linked.get(), 1, 2, L"Gain").get()), L"1200");
  EXPECT_NE(ValueOf(ChannelProperty(linked.get(), 0, 2, L"Gain").get()), L"1200");

  // Changing the group itself is not passed on: the other members keep group 4.
  ASSERT_EQ(PutValue(ChannelProperty(linked.get(), 0, 1, L"Group").get(), L"9"), S_OK);
  EXPECT_EQ(ValueOf(ChannelProperty(linked.get(), 0, 3, L"Group").get()), L"4");
  EXPECT_EQ(ValueOf(ChannelProperty(linked.get(), 1, 2, L"Group").get()), L"4");
}

TEST_F(AmplifierStateTest, GlobalDeblockSetsEveryAmplifiersDeblockState) {
  // One put on the state sets the Deblock State of every amplifier's functions, shown as "Set",
  // and reaches the images' deblock byte; amplifier 1's byte is checked.
  ASSERT_EQ(state->put_GlobalDeblock(VARIANT_TRUE), S_OK);
  VARIANT_BOOL on = VARIANT_FALSE;
  state->get_GlobalDeblock(&on);
  EXPECT_EQ(on, VARIANT_TRUE);
  for (int amplifier = 0; amplifier < 2; ++amplifier) {
    ptr<IDispatch> functions = Node<IDispatch>(state.get(), PackObjectID(KindFunctions, 0, amplifier, 0));
    EXPECT_EQ(ValueOf(PropertyNamed(functions.get(), L"Deblock State").get()), L"Set");
  }
  EXPECT_EQ(ImagesOf(AsString(state.get())).Item(1).DeblockState(), 1);
}

// --- electrodes ---------------------------------------------------------------

TEST_F(AmplifierStateTest, OnePositiveReferenceElectrodePerModeOnAnAmplifier) {
  auto images = TwoAmplifiers();
  for (int channel : {0, 1, 2}) {
    ChannelByte(images, 0, channel, 6) = 0x23;  // "Pos Ref"
    ChannelByte(images, 0, channel, 8) = 3;     // both electrodes in use
  }
  // Channel 3 keeps only its positive electrode in use and is not set to "Pos Ref", as a control
  // that the put below must leave alone.
  ChannelByte(images, 0, 3, 8) = 1;
  ptr<IAmplifierState2> reference = MakeState(images);
  const auto electrode = [&](int channel, bool positive) {
    return Node<IElectrode>(reference.get(), PackObjectID(KindElectrode, positive, 0, channel));
  };
  // Turning on the positive electrode of channel 0 turns off the positive electrodes of the other
  // "Pos Ref" channels, 1 and 2, and leaves the negatives and channel 3 as they were.
  ASSERT_EQ(electrode(0, true)->put_InUse(VARIANT_TRUE), S_OK);
  VARIANT_BOOL in_use = VARIANT_FALSE;
  for (int channel : {1, 2}) {
    electrode(channel, true)->get_InUse(&in_use);
    EXPECT_EQ(in_use, VARIANT_FALSE) << channel;
  }
  electrode(0, false)->get_InUse(&in_use);
  EXPECT_EQ(in_use, VARIANT_TRUE);
  electrode(3, true)->get_InUse(&in_use);
  EXPECT_EQ(in_use, VARIANT_TRUE);
  // Turning it off again is accepted with S_OK, yet the electrode stays in use.
  ASSERT_EQ(electrode(0, true)->put_InUse(VARIANT_FALSE), S_OK);
  electrode(0, true)->get_InUse(&in_use);
  EXPECT_EQ(in_use, VARIANT_TRUE);
  auto written = ImagesOf(AsString(reference.get()));
  // Byte 8 holds the in-use bits, positive in bit 0 and negative in bit 1: channel 1's value of 3
  // loses bit 0 and is written as 2.
  EXPECT_EQ(ChannelByte(written, 0, 1, 8), 2);
}

TEST_F(AmplifierStateTest, AnElectrodeShowsTheAmplifiersThresholdsAndResolution) {
  auto images = TwoAmplifiers();
  // Bytes 72 and 73 form 500 with the low byte first (0xF4 + 0x01 * 256); the electrode reports a
  // lower threshold of twice that, 1000.
  images.Item(0).Data()[72] = 0xF4;  // 500: half the lower threshold
  images.Item(0).Data()[73] = 0x01;
  // A byte 76 of 4 is read as a resolution of 800.
  images.Item(0).Data()[76] = 4;
  ptr<IElectrode> electrode = Node<IElectrode>(MakeState(images).get(), PackObjectID(KindElectrode, 0, 0, 2));
  LONG value = 0;
  electrode->get_LowerThreshold(&value);
  EXPECT_EQ(value, 1000);
  electrode->get_Resolution(&value);
  EXPECT_EQ(value, 800);
}

// --- the test box -----------------------------------------------------------

TEST_F(AmplifierStateTest, TheTestBoxIsANinthChannelOfFixedListsAndChannelSets) {
  auto images = TwoAmplifiers();
  // Byte 0 of 1 makes the box appear. The bytes that follow are output channel 0x0C (lowest set
  // bit 2, "CH 3"), attenuator 0x04 (position 3, "X0.01"), positive signal 0x08, positive input
  // 0x05 (bits 0 and 2, "1,3"), negative signal 0x33 and negative input 0x00.
  images.TestBox() = {1, 0x0C, 0x04, 0x08, 0x05, 0x33, 0x00};
  ptr<IAmplifierState2> boxed = MakeState(images);
  // The box is reached through the amplifier-property kind, element 8 and channel index 8, here
  // for amplifier 0.
  ptr<IDispatch> box = Node<IDispatch>(boxed.get(), PackObjectID(KindAmplifierProperty, 8, 0, 8));
  ASSERT_TRUE(box);
  EXPECT_EQ(NameOf(box.as<IIdentifier>().get()), L"TestBox");
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Channel Name").get()), L"TestBox");
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Output Channel").get()), L"CH 3");
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Attenuator").get()), L"X0.01");
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Pos IP Sel").get()), L"1,3");
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Neg Sig Sel").get()), L"Sig");  // 0x33 is no code
  EXPECT_EQ(ValueOf(PropertyNamed(box.get(), L"Group").get()), L"0");

  // A text that is not in the attenuator list is refused with the test box's own wording.
  EXPECT_EQ(PutValue(PropertyNamed(box.get(), L"Attenuator").get(), L"X2"), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Value passed is not from the allowed properties.|OrvoImpl [Set_Value]");
  // The group answers a put with S_OK rather than refusing it.
  EXPECT_EQ(PutValue(PropertyNamed(box.get(), L"Group").get(), L"3"), S_OK);
  // Blanks around the parts are dropped, and parts that are not channels 1 to 8 ("x", "9" and the
  // empty tail) are skipped. Channels 2 and 8 remain: 0x02 | 0x80 = 0x82.
  ASSERT_EQ(PutValue(PropertyNamed(box.get(), L"Neg IP Sel").get(), L" 2, 8 ,x,9,"), S_OK);
  // The name is found trimmed and case-blind, and "gnd" matches "GND", the eighth entry, whose
  // code is 0x80.
  ASSERT_EQ(PutValue(PropertyNamed(box.get(), L" pos sig sel").get(), L"gnd"), S_OK);
  const TestBoxRec written = ImagesOf(AsString(boxed.get())).TestBox();
  EXPECT_EQ(written[6], 0x82);
  EXPECT_EQ(written[3], 0x80);
  EXPECT_EQ(written[1], 0x04);  // "CH 3", read from 0x0C, written as its code
}

TEST_F(AmplifierStateTest, EveryAmplifierShowsTheOneTestBoxAndTheLastPutWins) {
  auto images = TwoAmplifiers();
  images.TestBox() = {1, 0x0C, 0x04, 0x08, 0x05, 0x33, 0x00};
  ptr<IAmplifierState2> boxed = MakeState(images);
  const auto box = [&](int amplifier) {
    return Node<IDispatch>(boxed.get(), PackObjectID(KindAmplifierProperty, 8, amplifier, 8));
  };
  // A put through amplifier 1's box is read at once through amplifier 0's, because both share one
  // settings store.
  ASSERT_EQ(PutValue(PropertyNamed(box(1).get(), L"Attenuator").get(), L"X0.1"), S_OK);
  EXPECT_EQ(ValueOf(PropertyNamed(box(0).get(), L"Attenuator").get()), L"X0.1");
  ASSERT_EQ(PutValue(PropertyNamed(box(0).get(), L"Attenuator").get(), L"X1"), S_OK);
  VARIANT empty;
  VariantInit(&empty);
  // Empty values are accepted with S_OK and change neither setting: the input select still reads
  // "1,3" and writes 0x05, and the output channel still writes 0x04.
  EXPECT_EQ(PropertyNamed(box(1).get(), L"Pos IP Sel")->put_Value(empty), S_OK);
  EXPECT_EQ(PropertyNamed(box(1).get(), L"Output Channel")->put_Value(empty), S_OK);
  EXPECT_EQ(ValueOf(PropertyNamed(box(0).get(), L"Pos IP Sel").get()), L"1,3");
  const TestBoxRec written = ImagesOf(AsString(boxed.get())).TestBox();
  // The record holds the last put, "X1" made through amplifier 0.
  EXPECT_EQ(written[2], 0x01);  // "X1"
  EXPECT_EQ(written[1], 0x04);
  EXPECT_EQ(written[4], 0x05);
  EXPECT_EQ(ValueOf(PropertyNamed(box(1).get(), L"Attenuator").get()), L"X1");
}

// --- errors at the boundary ---------------------------------------------------

TEST(AmplifierStateErrors, AFailureOfTheModelCarriesItsPlaceAndAnyOtherIsUnexpectedWithoutSource) {
  const ECOMException failure(L"Invalid state string.", L"Equal", E_FAIL);
  // The message joins the text, the library name with the source in brackets, and the code in hex.
  EXPECT_STREQ(failure.what(), "Invalid state string. OrvoImpl [Equal] 0x80004005");
  try {
    throw com::error(E_FAIL, L"CapsProvidier library not initialized");
  } catch (...) {
    // An error of another type is reported as E_UNEXPECTED. Its error object names the interface
    // passed in and carries the error's text with an empty source after the bar.
    EXPECT_EQ(ReportException(IID_ICollection), E_UNEXPECTED);
  }
  ptr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  GUID iid{};
  info->GetGUID(&iid);
  EXPECT_EQ(iid, IID_ICollection);
  // The error object is put back on the thread, which GetErrorInfo above cleared, so that
  // ErrorInfo has it to read.
  SetErrorInfo(0, info.get());
  EXPECT_EQ(ErrorInfo(), L"CapsProvidier library not initialized|");
}

TEST_F(AmplifierStateTest, TheUnimplementedComElectrodeFailsAndTheStateHasNoParent) {
  ptr<IAmplifier> amplifier = Node<IAmplifier>(state.get(), PackObjectID(KindAmplifier, 0, 0, 0));
  ptr<IDispatch> none;
  // ComElectrode fails with E_FAIL and a not-implemented text.
  EXPECT_EQ(amplifier->get_ComElectrode(none.put()), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Property not implemented|OrvoImpl [ComElectrode]");
  // The root has no parent: get_Parent succeeds and hands back an empty pointer.
  EXPECT_EQ(state->get_Parent(none.put()), S_OK);
  EXPECT_FALSE(none);
}

TEST_F(AmplifierStateTest, ANodeHeldAfterItsStateLetTheTreeGoHasNoHolder) {
  ptr<IIdentifier> channel = Node<IIdentifier>(state.get(), PackObjectID(KindChannel, 0, 0, 0));
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  // Loading an empty stream fails. Afterwards the channel held across the call keeps its name, but
  // get_Parent fails because the tree above it is gone.
  EXPECT_EQ(state.as<IPersistStreamInit>()->Load(stream.get()), E_FAIL);  // no text; the tree is gone
  ptr<IDispatch> parent;
  EXPECT_EQ(channel->get_Parent(parent.put()), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Internal object not assiged.|OrvoImpl [Get_Parent]");
  EXPECT_EQ(NameOf(channel.get()), L"Channel 1");
}

// --- comparing, cloning, creating ---------------------------------------------

TEST_F(AmplifierStateTest, CloneAndEqualCompareStatesWithoutTheSerialNumber) {
  ptr<IAmplifierState2> copy;
  // A clone writes the same text as its source.
  ASSERT_EQ(state->Clone(copy.put()), S_OK);
  EXPECT_EQ(AsString(copy.get()), AsString(state.get()));

  auto images = ImagesOf(AsString(state.get()));
  // Only the serial number differs, and Equal treats the two states as equal, reporting 0. The
  // initial -5 shows whether result was written at all.
  images.Item(1).Data()[TMemory::SerialNumberOffset] = 99;
  VARIANT other;
  V_VT(&other) = VT_BSTR;
  V_BSTR(&other) = SysAllocString(StateString(images).c_str());
  LONG result = -5;
  EXPECT_EQ(state->Equal(other, &result), S_OK);
  EXPECT_EQ(result, 0);
  VariantClear(&other);

  V_VT(&other) = VT_DISPATCH;
  // detach hands the new state's reference to the VARIANT, which VariantClear releases. A state
  // with one amplifier differs, so Equal reports 1.
  V_DISPATCH(&other) = MakeState(ZeroImages(1)).detach();
  EXPECT_EQ(state->Equal(other, &result), S_OK);
  EXPECT_EQ(result, 1);
  VariantClear(&other);
}

TEST_F(AmplifierStateTest, EqualRefusesWhatIsNoStateWithItsOwnTexts) {
  LONG result = 0;
  VARIANT source;
  V_VT(&source) = VT_BSTR;
  V_BSTR(&source) = SysAllocString(L"not a state");
  // A string that does not parse as a state is refused with the invalid-state-string text.
  EXPECT_EQ(state->Equal(source, &result), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Invalid state string.|OrvoImpl [Equal]");
  VariantClear(&source);
  // VariantClear above freed the BSTR, so overwriting the VARIANT with an integer leaks nothing; a
  // type that is neither string nor dispatch gets its own text.
  V_VT(&source) = VT_I4;
  V_I4(&source) = 3;
  EXPECT_EQ(state->Equal(source, &result), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Source not an IAmplifierState object or StateString.|OrvoImpl [Equal]");
  V_VT(&source) = VT_DISPATCH;
  // A channel node is a dispatch but not a state, and it gets a third, shorter text.
  V_DISPATCH(&source) = Node<IDispatch>(state.get(), PackObjectID(KindChannel, 0, 0, 0)).detach();
  EXPECT_EQ(state->Equal(source, &result), E_FAIL);
  EXPECT_EQ(ErrorInfo(), L"Source not an IAmplifierState object.|OrvoImpl [Equal]");
  VariantClear(&source);
}

TEST(AmplifierStateCreation, ATextThatIsNoStateGivesAnEmptyStateThatDiffersFromEveryOther) {
  // A text that is not a state still gives a state object, one with no amplifiers.
  ptr<IAmplifierState2> empty = MakeState(L"");
  ASSERT_TRUE(empty);
  ptr<ICollection> amplifiers;
  empty->get_Amplifiers(amplifiers.put());
  LONG count = -1;
  amplifiers->get_Count(&count);
  EXPECT_EQ(count, 0);
  VARIANT other;
  V_VT(&other) = VT_BSTR;
  V_BSTR(&other) = SysAllocString(AsString(empty.get()).c_str());
  LONG result = -5;
  // Equal reports 1, different, even when given the empty state's own text.
  EXPECT_EQ(empty->Equal(other, &result), S_OK);
  EXPECT_EQ(result, 1);
  VariantClear(&other);
}

// --- persistence -----------------------------------------------------------

ptr<IPersistStreamInit> NewPersist() {
  ptr<IPersistStreamInit> persist;
  // The object is created through the registration, as a client would do it, and asked directly
  // for IPersistStreamInit.
  EXPECT_EQ(com::create_instance(CLSID_AmplifierState, persist, CLSCTX_INPROC_SERVER), S_OK);
  return persist;
}

ptr<IStream> StreamOf(const std::wstring& text, bool terminated) {
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  // When terminated is set, the null after the text is written too: "ab" gives (2 + 1) * 2 = 6
  // bytes, and 4 bytes without it.
  stream->Write(text.c_str(), static_cast<ULONG>((text.size() + terminated) * sizeof(wchar_t)), nullptr);
  LARGE_INTEGER start{};
  // The stream is rewound so that Load reads from the first character.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

ULONGLONG PositionOf(IStream* stream) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  // A zero move from the current position reports where the stream stands without moving it.
  stream->Seek(zero, STREAM_SEEK_CUR, &at);
  return at.QuadPart;
}

TEST(AmplifierStatePersistence, LoadAndInitNewExcludeEachOther) {
  ptr<IPersistStreamInit> loaded = NewPersist();
  // After Load, a state refuses InitNew with E_UNEXPECTED; after InitNew, it refuses Load, so each
  // object is initialised only once.
  EXPECT_EQ(loaded->Load(StreamOf(StateString(ZeroImages(1)), true).get()), S_OK);
  EXPECT_EQ(loaded->InitNew(), E_UNEXPECTED);
  ptr<IPersistStreamInit> fresh = NewPersist();
  EXPECT_EQ(fresh->InitNew(), S_OK);
  EXPECT_EQ(fresh->Load(StreamOf(StateString(ZeroImages(1)), true).get()), E_UNEXPECTED);
  CLSID clsid{};
  // GetClassID reports the class the object was created as.
  fresh->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_AmplifierState);
}

TEST(AmplifierStatePersistence, ATextWithoutTerminatorFailsAndLeavesTheStreamWhereItWas) {
  ptr<IPersistStreamInit> persist = NewPersist();
  const std::wstring text = StateString(ZeroImages(3));  // longer than one 200-byte step
  ptr<IStream> stream = StreamOf(text, false);
  // Without a terminator the text never ends, so Load fails and puts the stream back where it
  // started, at 0 here.
  EXPECT_EQ(persist->Load(stream.get()), E_FAIL);
  EXPECT_EQ(PositionOf(stream.get()), 0u);
}

TEST(AmplifierStatePersistence, StatesSavedOneAfterAnotherLoadBackInOrder) {
  ptr<IAmplifierState2> first = MakeState(TwoAmplifiers());
  ptr<IAmplifierState2> second = MakeState(ZeroImages(1));
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  ULARGE_INTEGER size{};
  first.as<IPersistStreamInit>()->GetSizeMax(&size);
  // Save writes exactly GetSizeMax's number of bytes for the first state, so the second state is
  // saved right after it.
  ASSERT_EQ(first.as<IPersistStreamInit>()->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(PositionOf(stream.get()), size.QuadPart);
  ASSERT_EQ(second.as<IPersistStreamInit>()->Save(stream.get(), TRUE), S_OK);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ptr<IPersistStreamInit> a = NewPersist(), b = NewPersist();
  // Each Load reads up to its own text's terminator, so the second object picks up the second
  // state. A state that was just loaded is not dirty.
  ASSERT_EQ(a->Load(stream.get()), S_OK);
  ASSERT_EQ(b->Load(stream.get()), S_OK);
  EXPECT_EQ(AsString(a.as<IAmplifierState>().get()), AsString(first.get()));
  EXPECT_EQ(AsString(b.as<IAmplifierState>().get()), AsString(second.get()));
  EXPECT_EQ(a->IsDirty(), S_FALSE);
}

// A stream whose Read claims more bytes than it was asked for.
class TClaimingStream : public orvo::testing::stub_stream<TClaimingStream> {
 public:
  STDMETHODIMP Read(void*, ULONG, ULONG* read) override {
    // Read reports far more bytes than any buffer Load could pass, and it writes none.
    if (read) *read = 0x7FFFFFF0;
    return S_OK;
  }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* position) override {
    // Seek claims position 0 for any request.
    if (position) position->QuadPart = 0;
    return S_OK;
  }
};

TEST(AmplifierStatePersistence, AStreamThatClaimsMoreThanItWasAskedForIsAReadFault) {
  ptr<IStream> stream;
  ASSERT_EQ(TClaimingStream::make(stream), S_OK);
  // Load must treat the impossible byte count as a read fault and fail.
  EXPECT_EQ(NewPersist()->Load(stream.get()), E_FAIL);
}

// --- many threads of the multithreaded apartment ---------------------------------

// Runs body(thread) on `threads` threads of the multithreaded apartment,
// started together.
template <class F>
void OnThreads(int threads, F body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&, t] {
      // Each thread joins the multithreaded apartment itself, counts in, and waits until all
      // threads have, so the bodies start as nearly together as possible.
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();
      body(t);
      CoUninitialize();
    });
  // Joining every thread keeps the captured locals alive until the last body ends.
  for (std::thread& thread : running) thread.join();
}

LONG AmplifierCount(IAmplifierState* state) {
  ptr<ICollection> amplifiers;
  LONG count = -1;
  // -1 marks a failed get_Amplifiers, so it can never match the expected count.
  if (SUCCEEDED(state->get_Amplifiers(amplifiers.put()))) amplifiers->get_Count(&count);
  return count;
}

TEST(AmplifierStateThreads, ThreadsAskingAFreshlyLoadedStateForItsAmplifiersAllSeeThemAll) {
  const std::wstring text = StateString(ZeroImages(12));
  // Both 16 and 2 threads are tried, each on 200 freshly loaded states. Every thread must see all
  // 12 amplifiers of a state that is first touched from several threads at once.
  for (int threads : {16, 2})
    for (int round = 0; round < 200; ++round) {
      ptr<IPersistStreamInit> persist = NewPersist();
      ASSERT_EQ(persist->Load(StreamOf(text, true).get()), S_OK);
      ptr<IAmplifierState> state = persist.as<IAmplifierState>();
      std::vector<LONG> counts(static_cast<std::size_t>(threads));
      OnThreads(threads, [&](int t) { counts[static_cast<std::size_t>(t)] = AmplifierCount(state.get()); });
      ASSERT_EQ(counts, std::vector<LONG>(counts.size(), 12)) << threads << " threads, round " << round;
    }
}

TEST(AmplifierStateThreads, OneThreadLoadsWhileFifteenRead) {
  // A text that reads back as itself.
  const std::wstring text = AsString(MakeState(ZeroImages(12)).get());
  for (int round = 0; round < 10; ++round) {
    ptr<IPersistStreamInit> persist = NewPersist();
    ASSERT_EQ(persist->Load(StreamOf(text, true).get()), S_OK);
    ptr<IAmplifierState> state = persist.as<IAmplifierState>();
    std::atomic<bool> loading{true};
    std::atomic<int> wrong{0};
    OnThreads(16, [&](int t) {
      if (t == 0) {
        // Thread 0 reloads the same text 20 times, ignoring the result, and then ends the readers'
        // loop.
        for (int load = 0; load < 20; ++load) persist->Load(StreamOf(text, true).get());
        loading = false;
        return;
      }
      while (loading) {
        BSTR written = nullptr;
        // A reader counts a miss whenever it sees a count other than 12, a failing AsString, or a
        // text that differs from the one being loaded.
        if (AmplifierCount(state.get()) != 12 || FAILED(state->get_AsString(&written)) || written != text) ++wrong;
        SysFreeString(written);
      }
    });
    ASSERT_EQ(wrong.load(), 0) << "round " << round;
  }
}

// --- more than 256 amplifiers ---------------------------------------------------

TEST(AmplifierStateIds, APutOnThe257thAmplifierLinksThroughItsOwnChannelsGroup) {
  // Every amplifier of model 0; amplifier 0's channels 0 and 1 in group 5,
  // amplifier 256's channel 0 (whose IDs repeat amplifier 0's) in group 0.
  TAmplifierMemoryCollection images;
  for (int i = 0; i < 257; ++i) images.Add(0xFF, 0, TMemory());
  images.Item(0).Data()[0 * TMemory::ChannelRecordSize + 7] = 5;
  images.Item(0).Data()[1 * TMemory::ChannelRecordSize + 7] = 5;
  ptr<IAmplifierState2> state = MarshalledState(images);
  ptr<ICollection> amplifiers;
  ASSERT_EQ(state->get_Amplifiers(amplifiers.put()), S_OK);
  VARIANT index;
  V_VT(&index) = VT_I4;
  // Position 256 is reached through the collection, because its packed ID would name amplifier 0.
  V_I4(&index) = 256;
  ptr<IDispatch> last;
  ASSERT_EQ(amplifiers->get_Item(index, last.put()), S_OK);
  ptr<ICollection> channels;
  ASSERT_EQ(last.as<IAmplifier>()->get_Channels(channels.put()), S_OK);
  V_I4(&index) = 0;
  ptr<IDispatch> channel;
  ASSERT_EQ(channels->get_Item(index, channel.put()), S_OK);
  const std::wstring before = ValueOf(ChannelProperty(state.get(), 0, 1, L"Gain").get());
  // The new gain is chosen to differ from the current gain of amplifier 0, channel 1, so a link
  // made through the repeated IDs would change what is read back.
  ASSERT_EQ(PutValue(PropertyNamed(channel.get(), L"Gain").get(), before == L"1200" ? L"2400" : L"1200"), S_OK);
  EXPECT_EQ(ValueOf(ChannelProperty(state.get(), 0, 1, L"Gain").get()), before);
}

// --- by value into another apartment and another process ----------------------

TEST_F(AmplifierStateTest, AStateCrossesIntoAnotherApartmentAsACopy) {
  ASSERT_EQ(PutValue(ChannelProperty(state.get(), 0, 0, L"Gain").get(), L"1200"), S_OK);
  const std::wstring expected = AsString(state.get());
  ptr<IStream> stream;
  // The stream gives up its reference with detach, because CoGetInterfaceAndReleaseStream releases
  // it in the other apartment.
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IAmplifierState2, state.get(), stream.put()), S_OK);
  IStream* raw = stream.detach();
  orvo::testing::in_sta([&] {
    ptr<IAmplifierState2> copy;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(raw, IID_IAmplifierState2, copy.put_void()), S_OK);
    // The copy in the other apartment writes the same text, including the gain put beforehand.
    EXPECT_EQ(AsString(copy.get()), expected);
  });
}

TEST_F(AmplifierStateTest, AStateCrossesIntoAnotherProcessAsACopy) {
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  // MSHCTX_LOCAL asks for marshalling to another process on the same machine.
  ASSERT_EQ(
      CoMarshalInterface(stream.get(), IID_IAmplifierState2, state.get(), MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL),
      S_OK);
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream.get(), &memory);
  // Only the bytes written, up to the stream's position, are saved; the memory block can be
  // larger.
  const std::string data(static_cast<const char*>(GlobalLock(memory)),
                         static_cast<std::size_t>(PositionOf(stream.get())));
  GlobalUnlock(memory);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string in = std::string(folder) + "orvoimpl_marshalled.bin",
                    out = std::string(folder) + "orvoimpl_unmarshalled.txt";
  std::ofstream(in, std::ios::binary) << data;
  // A result file left by an earlier run is removed, so a second process that writes nothing
  // cannot pass.
  std::remove(out.c_str());
  const std::wstring line = L"\"" + Self() + L"\" --unmarshal \"" + std::wstring(in.begin(), in.end()) + L"\" \"" +
                            std::wstring(out.begin(), out.end()) + L"\"";
  // The child is this program in --unmarshal mode; it must exit with 0 and write the state's text
  // as one line.
  ASSERT_EQ(orvo::testing::run_program(line), 0);
  std::wifstream result(out);
  std::wstring text;
  std::getline(result, text);
  EXPECT_EQ(text, AsString(state.get()));
}

TEST_F(AmplifierStateTest, AShortMarshalStreamLoadsNothing) {
  ptr<IMarshal> marshal = state.as<IMarshal>();
  ptr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  ASSERT_EQ(marshal->MarshalInterface(stream.get(), IID_IAmplifierState2, state.get(), MSHCTX_INPROC, nullptr, 0),
            S_OK);
  ULARGE_INTEGER size{};
  // Cutting off the last byte leaves the stream one byte short of a whole state.
  size.QuadPart = PositionOf(stream.get()) - 1;
  stream->SetSize(size);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ptr<IAmplifierState2> other = MakeState(ZeroImages(1));
  const std::wstring before = AsString(other.get());
  ptr<IUnknown> none;
  // The short stream fails, hands out no object and leaves the receiving state as it was.
  EXPECT_EQ(other.as<IMarshal>()->UnmarshalInterface(stream.get(), IID_IUnknown, none.put_void()), E_FAIL);
  EXPECT_FALSE(none);
  EXPECT_EQ(AsString(other.get()), before);
}

// The second process: unmarshals the state from a file and writes its text.
int Unmarshal(const char* in, const char* out) {
  // Exit codes: 2 when COM does not start, 3 when unmarshalling or AsString fails, 0 when the text
  // was written.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  std::ifstream file(in, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int code = 3;
  {
    ptr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    stream->Write(data.data(), static_cast<ULONG>(data.size()), nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ptr<IAmplifierState> state;
    if (SUCCEEDED(CoUnmarshalInterface(stream.get(), IID_IAmplifierState, state.put_void()))) {
      BSTR text = nullptr;
      if (SUCCEEDED(state->get_AsString(&text))) {
        std::wofstream(out) << text << L"\n";
        code = 0;
      }
      SysFreeString(text);
    }
  }
  CoUninitialize();
  return code;
}

}  // namespace
}  // namespace orvo::impl::testing

int main(int argc, char** argv) {
  using namespace orvo::impl::testing;
  // The --unmarshal form with exactly three arguments runs as the second process and skips gtest
  // entirely.
  if (argc == 4 && std::string(argv[1]) == "--unmarshal") return Unmarshal(argv[2], argv[3]);
  // InitGoogleTest removes the flags it knows from argv, so the checks below see only the library
  // path and the optional decimal= argument.
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) return 2;
  if (argc > 2 && std::string(argv[2]).rfind("decimal=", 0) == 0)
    for (const char* c = argv[2] + 8; *c; ++c) g_decimal += static_cast<wchar_t>(*c);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
  // The capabilities library named by the first argument is set up before any test runs.
  UseCapabilitiesLibrary(argv[1]);
  const int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
