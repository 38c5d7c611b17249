// The states the wine benchmarks measure: 16 amplifiers of the six default
// models in turn. SixteenAmplifierImages() fills their images with random
// bytes (the same every run), in which almost no gain, filter or list byte
// decodes; LegalImages() turns such images into what users really send:
// every setting that offers a list holds one of its legal values, chosen at
// random, and the state is written out once through its tree.
#pragma once

#include <objbase.h>
#include <oleauto.h>

#include <cstdint>
#include <random>

#include "OrvoImpl_h.h"
#include "core/amplifier_memory_collection.h"
#include "core/byte_stream.h"

namespace orvo::impl {

inline TAmplifierMemoryCollection SixteenAmplifierImages() {
  const std::uint8_t models[] = {0, 1, 10, 11, 20, 30};
  TAmplifierMemoryCollection images;
  std::mt19937 rng(16);
  for (std::uint8_t i = 0; i < 16; ++i) {
    TMemory image;
    for (std::size_t b = 0; b < TMemory::Size; ++b) image.Data()[b] = static_cast<std::uint8_t>(rng());
    images.Add(i, models[i % 6], image);
  }
  return images;
}

namespace bench_detail {

// The items of a collection, each given to visit as IDispatch.
template <class F>
void ForEachItem(ICollection* collection, F&& visit) {
  LONG count = 0;
  if (!collection || FAILED(collection->get_Count(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    VARIANT index;
    V_VT(&index) = VT_I4;
    V_I4(&index) = i;
    IDispatch* item = nullptr;
    if (collection->get_Item(index, &item) == S_OK && item) {
      visit(item);
      item->Release();
    }
  }
}

template <class I>
I* Query(IUnknown* object) {
  I* out = nullptr;
  object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&out));
  return out;
}

// Every writable property of the collection that offers a list takes the
// list entry at a random position.
inline void ChooseFromLists(ICollection* properties, std::mt19937& rng) {
  ForEachItem(properties, [&](IDispatch* item) {
    IProperty* property = Query<IProperty>(item);
    if (!property) return;
    VARIANT_BOOL read_only = VARIANT_TRUE;
    LONG count = 0;
    property->get_IsReadOnly(&read_only);
    property->get_Count(&count);
    if (!read_only && count > 0) {
      VARIANT text;
      VariantInit(&text);
      if (SUCCEEDED(property->get_Item(static_cast<LONG>(rng() % static_cast<unsigned>(count)), &text)))
        property->put_Value(text);
      VariantClear(&text);
    }
    property->Release();
  });
}

// The images a state writes out (IMarshal, so that the amplifier IDs stay).
inline bool WrittenImages(IAmplifierState* state, TAmplifierMemoryCollection& images) {
  IMarshal* marshal = Query<IMarshal>(state);
  IStream* stream = nullptr;
  bool ok = marshal && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
            SUCCEEDED(marshal->MarshalInterface(stream, IID_IAmplifierState, state, MSHCTX_INPROC, nullptr, 0));
  if (ok) {
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
    TBufferSource source(bytes, GlobalSize(memory));
    ok = ReadMarshalStream(source, images);
    GlobalUnlock(memory);
  }
  if (stream) stream->Release();
  if (marshal) marshal->Release();
  return ok;
}

}  // namespace bench_detail

// `images` with legal settings: loaded into `blank` (a new, empty state),
// every channel's and amplifier's list settings set to legal values drawn
// at random (the same every run), and written out. Empty when the state
// could not be loaded or written.
inline TAmplifierMemoryCollection LegalImages(IAmplifierState* blank, const TAmplifierMemoryCollection& images) {
  using namespace bench_detail;
  TAmplifierMemoryCollection legal;
  TBufferSink marshalled;
  WriteMarshalStream(images, marshalled);
  IMarshal* marshal = Query<IMarshal>(blank);
  IStream* stream = nullptr;
  IAmplifierState* state = nullptr;
  if (marshal && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
    stream->Write(marshalled.Bytes().data(), static_cast<ULONG>(marshalled.Bytes().size()), nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    marshal->UnmarshalInterface(stream, IID_IAmplifierState, reinterpret_cast<void**>(&state));
  }
  if (state) {
    std::mt19937 rng(44);
    ICollection* amplifiers = nullptr;
    state->get_Amplifiers(&amplifiers);
    ForEachItem(amplifiers, [&](IDispatch* item) {
      IAmplifier* amplifier = Query<IAmplifier>(item);
      if (!amplifier) return;
      ICollection *channels = nullptr, *functions = nullptr;
      amplifier->get_Channels(&channels);
      ForEachItem(channels, [&](IDispatch* channel) {
        if (ICollection* properties = Query<ICollection>(channel)) {
          ChooseFromLists(properties, rng);
          properties->Release();
        }
      });
      amplifier->get_Functions(&functions);
      ChooseFromLists(functions, rng);
      if (channels) channels->Release();
      if (functions) functions->Release();
      amplifier->Release();
    });
    if (amplifiers) amplifiers->Release();
    if (!WrittenImages(state, legal)) legal.Clear();
    state->Release();
  }
  if (stream) stream->Release();
  if (marshal) marshal->Release();
  return legal;
}

}  // namespace orvo::impl
