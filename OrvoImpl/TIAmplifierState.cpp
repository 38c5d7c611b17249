/*
 * Implements the amplifier state: a collection of register images (m_memory) and a node tree built
 * from it on demand by Tree. Methods that replace the images drop the tree first. Methods that
 * read the images out (StateString, GetMemory, MarshalInterface) first have the tree write its
 * values back. The state persists through IPersistStreamInit as a zero-terminated UTF-16 state
 * string, and marshals by value through IMarshal as raw amplifier records. Load is refused once
 * InitNew has run, and InitNew once a Load has started. Work on a caller's stream or a foreign
 * object is done outside the tree lock.
 */
#include "TIAmplifierState.h"

#include <oleauto.h>

#include <string>

#include "ByteStreamOnIStream.h"
#include "TIAmplifier.h"
#include "TICollection_Amplifiers.h"
#include "TICollection_Functions.h"
#include "TIProperty.h"
#include "com/error.h"
#include "core/errors.h"
#include "core/little_endian.h"
#include "core/state_string.h"

namespace orvo::impl {

namespace {
// A state string is read from a stream in steps of this many bytes.
constexpr ULONG LoadStep = 200;

// Finds the current offset by seeking zero bytes from it.
HRESULT StreamPosition(IStream* stream, ULARGE_INTEGER& position) {
  LARGE_INTEGER zero{};
  return stream->Seek(zero, STREAM_SEEK_CUR, &position);
}

HRESULT SeekTo(IStream* stream, ULONGLONG position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

// Reads a zero-terminated UTF-16 text and leaves the stream just past the
// terminator; without a terminator the stream goes back to where it was
// and the result is false.
bool ReadTerminatedText(IStream* stream, std::wstring& text) {
  // Remembered so every failure can put the stream back here.
  ULARGE_INTEGER start;
  if (FAILED(StreamPosition(stream, start))) return false;
  std::string bytes;
  BYTE buffer[LoadStep];
  for (;;) {
    ULONG read = 0;
    // A failed read counts as the end of the stream.
    if (FAILED(stream->Read(buffer, LoadStep, &read))) read = 0;
    // A stream that claims more than it was asked for has failed: nothing
    // of it is taken.
    if (read > LoadStep) {
      SeekTo(stream, start.QuadPart);
      return false;
    }
    // Rounded down to an even offset, so a pair is never split across reads; for example, after
    // two full reads the scan resumes at byte 400.
    const std::size_t scanned = bytes.size() & ~std::size_t{1};
    bytes.append(reinterpret_cast<const char*>(buffer), read);
    // Only pairs at even offsets are tested, so a zero high byte followed by the zero low byte of
    // the next unit is not taken for the terminator.
    for (std::size_t i = scanned; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == 0 && bytes[i + 1] == 0) {
        text.resize(i / 2);
        for (std::size_t k = 0; k < text.size(); ++k)
          text[k] = static_cast<wchar_t>(static_cast<BYTE>(bytes[2 * k]) | static_cast<BYTE>(bytes[2 * k + 1]) << 8);
        // For example, a terminator at offset 10 leaves the stream at start + 12.
        return SUCCEEDED(SeekTo(stream, start.QuadPart + i + 2));
      }
    }
    // A short read means the stream ended without a terminator.
    if (read < LoadStep) break;
  }
  SeekTo(stream, start.QuadPart);
  return false;
}

// The text of another state given as Equal's source.
std::wstring SourceStateString(const VARIANT& source) {
  // A string is taken as the state string itself; only CompareStateStrings judges it.
  if (source.vt == VT_BSTR) return FromBSTR(source.bstrVal);
  if (source.vt != VT_DISPATCH && source.vt != VT_UNKNOWN)
    RaiseError(L"Source not an IAmplifierState object or StateString.", L"Equal");
  com::ptr<IAmplifierState> state;
  IUnknown* object = source.vt == VT_DISPATCH ? source.pdispVal : source.punkVal;
  if (!object || FAILED(object->QueryInterface(IID_IAmplifierState, state.put_void())))
    RaiseError(L"Source not an IAmplifierState object.", L"Equal");
  BSTR text = nullptr;
  const HRESULT hr = state->get_AsString(&text);
  // Copied before the result is checked, so the BSTR is freed on both paths.
  std::wstring result = FromBSTR(text);
  SysFreeString(text);
  if (FAILED(hr)) throw com::error(hr, L"The source state gave no state string");
  return result;
}
}  // namespace

// The root node, with ID 0; getObjectByID answers that ID with the state itself.
TIAmplifierState::TIAmplifierState(TCOMInterfacedObject* parent) : TIIDentifier(parent, 0, L"All Amplifiers") {}

TIAmplifierState::~TIAmplifierState() {
  // The tree's nodes may still be held, and called, on other threads.
  com::scoped_lock hold(TreeLock());
  DropTree();
}

void* TIAmplifierState::query_extra(REFIID iid) noexcept {
  // IPersistStreamInit derives from IPersist, so it answers for both.
  if (iid == IID_IPersist) return static_cast<IPersistStreamInit*>(this);
  return nullptr;
}

STDMETHODIMP TIAmplifierState::InterfaceSupportsErrorInfo(REFIID iid) {
  if (iid == IID_IPersistStreamInit || iid == IID_IMarshal) return S_OK;
  return TIIDentifier::InterfaceSupportsErrorInfo(iid);
}

STDMETHODIMP TIAmplifierState::get_Parent(IDispatch** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  // The state is the top of the tree, so its parent is always none, with S_OK.
  return S_OK;
}

STDMETHODIMP TIAmplifierState::get_Amplifiers(ICollection** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Call<IAmplifierState>([&] {
    // Builds the tree on first access; the caller gets its own reference to the collection this
    // node holds.
    ICollection* amplifiers = &Tree();
    amplifiers->AddRef();
    *value = amplifiers;
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::getObjectByID(LONG id, IDispatch** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Call<IAmplifierState>([&] {
    TCOMInterfacedObject* node = this;
    // Any ID other than the state's own is searched for in the amplifier tree, which is built
    // first if needed.
    if (id != ID()) {
      node = Tree().GetObjectByID(id);
      if (!node) RaiseError(L"Orvo Amplifier object does not exist.", L"getObjectByID");
    }
    IDispatch* dispatch = node->NodeDispatch();
    if (!dispatch) RaiseError(L"Internal error.", L"getObjectByID no IDispatch");
    dispatch->AddRef();
    *value = dispatch;
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::get_AsString(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Call<IAmplifierState>([&] {
    *value = comet::bstr_t(StateString()).detach();
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::get_GlobalDeblock(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  return Call<IAmplifierState>([&] {
    *value = m_memory.GlobalDeblock() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::put_GlobalDeblock(VARIANT_BOOL value) {
  return Call<IAmplifierState>([&] {
    // The flag goes into the images, then into each amplifier's Deblock State property, so the
    // tree shows the same value.
    m_memory.SetGlobalDeblock(value ? 1 : 0);
    for (const auto& amplifier : Tree().Children()) {
      // An amplifier of an unknown model has no functions to set.
      auto* functions = static_cast<TIAmplifier*>(amplifier.Node)->Functions();
      if (!functions) continue;
      if (auto* deblock = dynamic_cast<TIProperty*>(functions->ItemNamed(L"Deblock State")))
        deblock->PutText(value ? L"Set" : L"Reset");
    }
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::Clone(IAmplifierState2** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return CallUnlocked([&] {
    BSTR text = nullptr;
    HRESULT hr = get_AsString(&text);
    // A clone is this state's text read back into a new object.
    if (SUCCEEDED(hr)) hr = CreateFromString(text, value);
    SysFreeString(text);
    return hr;
  });
}

STDMETHODIMP TIAmplifierState::Equal(VARIANT source, LONG* value) {
  if (!value) return E_POINTER;
  return CallUnlocked([&] {
    comet::variant_t plain;
    if (FAILED(VariantValue(source, *plain.out())))
      RaiseError(L"Source not an IAmplifierState object or StateString.", L"Equal");
    // The source is asked for its text before this state's lock is taken:
    // it may be another apartment's object, or this state itself.
    const std::wstring other = SourceStateString(plain.get());
    com::scoped_lock hold(TreeLock());
    const std::wstring own = StateString();
    // A negative result is reported as an invalid state string; zero or above goes back to the
    // caller as is.
    const int result = CompareStateStrings<wchar_t>(own, other);
    if (result < 0) RaiseError(L"Invalid state string.", L"Equal");
    *value = result;
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::CreateFromString(BSTR text, IAmplifierState2** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  // Nothing of this state is touched.
  return CallUnlocked([&] {
    com::ptr<IAmplifierState2> state;
    if (FAILED(make(state))) RaiseError(L"Unable to create IAmplifierState2 object", L"CreateFromString");
    com::ptr<IPersistStreamInit> persist;
    if (FAILED(state.query(persist)))
      RaiseError(L"Unable to create IPersistStreamInit from IAmplifierState2 object", L"CreateFromString");
    com::ptr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (FAILED(hr)) return hr;
    // Includes the terminator that ReadTerminatedText looks for: 5 characters give 12 bytes. A
    // null BSTR has length 0, so the two bytes of empty are written.
    const ULONG bytes = (SysStringLen(text) + 1) * sizeof(wchar_t);
    const wchar_t empty[] = L"";
    hr = stream->Write(text ? text : empty, bytes, nullptr);
    // Rewound so Load reads from the first byte.
    if (SUCCEEDED(hr)) hr = SeekTo(stream.get(), 0);
    if (FAILED(hr)) return hr;
    // A text that is no state string gives a state without amplifiers.
    persist->Load(stream.get());
    BSTR check = nullptr;
    // Reading the text back builds the new state's tree; a failure there fails the whole call.
    hr = state->get_AsString(&check);
    SysFreeString(check);
    if (FAILED(hr)) return hr;
    *value = state.detach();
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_AmplifierState;
  return S_OK;
}

STDMETHODIMP TIAmplifierState::IsDirty() {
  com::scoped_lock hold(TreeLock());
  return m_modified ? S_OK : S_FALSE;
}

// The stream is read without the lock (it is the caller's object); the
// state is changed with it.
STDMETHODIMP TIAmplifierState::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return CallUnlocked<IPersistStreamInit>([&] {
    {
      com::scoped_lock hold(TreeLock());
      // Marking m_loaded before the read makes any later InitNew fail, even when this load itself
      // fails.
      if (m_initialized) return E_UNEXPECTED;
      DropTree();
      m_loaded = true;
    }
    std::wstring text;
    if (!ReadTerminatedText(stream, text)) return E_FAIL;
    TStateContent content;
    if (!ReadStateString<wchar_t>(text, content)) return E_FAIL;
    com::scoped_lock hold(TreeLock());
    // Dropped again, because another thread may have built a tree from the old images while the
    // stream was read without the lock.
    DropTree();
    // The global deblock setting in place before the load is kept, whatever the loaded images
    // held.
    const std::int32_t deblock = m_memory.GlobalDeblock();
    m_memory = std::move(content.Amplifiers);
    m_memory.SetGlobalDeblock(deblock);
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::Save(IStream* stream, BOOL clear_dirty) {
  if (!stream) return E_POINTER;
  return CallUnlocked<IPersistStreamInit>([&] {
    std::wstring text;
    {
      com::scoped_lock hold(TreeLock());
      // Only the text is made under the lock; the caller's stream is written without it.
      text = StateString();
    }
    const ULONG bytes = static_cast<ULONG>((text.size() + 1) * sizeof(wchar_t));
    ULONG written = 0;
    HRESULT hr = stream->Write(text.c_str(), bytes, &written);
    if (FAILED(hr)) return hr;
    // A partial write fails the call, and the dirty flag then stays as it was.
    if (written != bytes) return STG_E_WRITEFAULT;
    com::scoped_lock hold(TreeLock());
    if (clear_dirty) m_modified = false;
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  return Call<IPersistStreamInit>([&] {
    // Exactly what Save writes: the text and its terminator, two bytes per character.
    size->QuadPart = (StateString().size() + 1) * sizeof(wchar_t);
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::InitNew() {
  com::scoped_lock hold(TreeLock());
  // Refused once a Load has started, even one that failed.
  if (m_loaded) return E_UNEXPECTED;
  DropTree();
  m_memory = TAmplifierMemoryCollection();
  m_initialized = true;
  return S_OK;
}

STDMETHODIMP TIAmplifierState::GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_AmplifierState;
  return S_OK;
}

STDMETHODIMP TIAmplifierState::GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size) {
  if (!size) return E_POINTER;
  com::scoped_lock hold(TreeLock());
  *size = static_cast<DWORD>(MarshalSize(m_memory.Count()));
  return S_OK;
}

STDMETHODIMP TIAmplifierState::MarshalInterface(IStream* stream, REFIID, void*, DWORD, void*, DWORD) {
  if (!stream) return E_POINTER;
  return CallUnlocked<IMarshal>([&] {
    TBufferSink bytes;
    {
      com::scoped_lock hold(TreeLock());
      // Without a tree, m_memory already holds every value, so nothing is written back.
      if (m_amplifiers) UpdateImages();
      WriteMarshalStream(m_memory, bytes);
    }
    // The caller's stream is written after the lock is let go.
    TStreamSink sink(stream);
    if (!sink.Write(bytes.Bytes().data(), bytes.Bytes().size()))
      throw EStreamError("The stream refused the amplifier records.");
    return S_OK;
  });
}

STDMETHODIMP TIAmplifierState::UnmarshalInterface(IStream* stream, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!stream) return E_POINTER;
  return CallUnlocked<IMarshal>([&] {
    TStreamSource source(stream);
    TAmplifierMemoryCollection memory;
    // A short or damaged stream leaves this state as it was.
    if (!ReadMarshalStream(source, memory)) return E_FAIL;
    {
      com::scoped_lock hold(TreeLock());
      // Dropped so that no node keeps values of the replaced images.
      DropTree();
      m_memory = std::move(memory);
    }
    // The unmarshaled state is this object itself, given as the requested interface.
    return QueryInterface(iid, object);
  });
}

STDMETHODIMP TIAmplifierState::ReleaseMarshalData(IStream* stream) {
  if (!stream) return E_POINTER;
  std::uint8_t head[MarshalHeadSize];
  // The record count is read from the start of the head, then the records are skipped unread: a
  // count of 3 moves the stream 3 × RecordSize bytes past the head.
  if (TStreamSource(stream).Read(head, sizeof head) != sizeof head) return E_FAIL;
  const std::int32_t count = LoadI32(head);
  if (count < 0) return E_FAIL;
  LARGE_INTEGER skip;
  skip.QuadPart = static_cast<LONGLONG>(TAmplifierMemory::RecordSize) * count;
  return stream->Seek(skip, STREAM_SEEK_CUR, nullptr);
}

// Marshaling writes a copy of the images, so there is nothing to disconnect.
STDMETHODIMP TIAmplifierState::DisconnectObject(DWORD) { return S_OK; }

void TIAmplifierState::AssignMemory(const TAmplifierMemoryCollection& memory) {
  com::scoped_lock hold(TreeLock());
  DropTree();
  // The tree is rebuilt from the copied images on its next use.
  m_memory.AssignFrom(memory);
}

void TIAmplifierState::LoadMemory(TByteSource& source, std::int32_t global_deblock, const TestBoxRec& test_box) {
  TAmplifierMemoryCollection memory;
  // The stream is read before the lock is taken; only the exchange of images happens under it.
  memory.LoadFromStream(source);
  memory.SetGlobalDeblock(global_deblock);
  memory.TestBox() = test_box;
  com::scoped_lock hold(TreeLock());
  DropTree();
  m_memory = std::move(memory);
}

TAmplifierMemoryCollection& TIAmplifierState::GetMemory() {
  com::scoped_lock hold(TreeLock());
  // The tree's values are written back first, so the images given are current.
  UpdateImages();
  return m_memory;
}

void TIAmplifierState::GetElectrodes(std::uint8_t amplifier, bool positive,
                                     std::vector<_IElectrodeState*>& electrodes) {
  electrodes.clear();
  // The ID is packed as in TIAmplifier's constructor; an amplifier index with no node leaves the
  // list empty.
  if (TCOMInterfacedObject* node = Tree().GetObjectByID(PackObjectID(KindAmplifier, 0, amplifier, 0)))
    ElectrodesOf(node, positive, electrodes);
}

void ElectrodesOf(TCOMInterfacedObject* amplifier, bool positive, std::vector<_IElectrodeState*>& electrodes) {
  electrodes.clear();
  // The amplifier's channels, then each channel's children.
  std::vector<TCOMInterfacedObject*> pending{amplifier};
  while (!pending.empty()) {
    TCOMInterfacedObject* current = pending.back();
    pending.pop_back();
    // An electrode is recognised by its interface, not by its depth in the tree.
    if (auto* electrode = dynamic_cast<_IElectrodeState*>(current)) {
      if (electrode->IsPositive() == positive) electrodes.push_back(electrode);
      continue;
    }
    for (const auto& child : current->Children()) pending.push_back(child.Node);
  }
}

TICollection_Amplifiers& TIAmplifierState::Tree() {
  if (!m_amplifiers) {
    // Held as a child of the state that is not an item.
    auto* amplifiers = AddChild<TICollection_Amplifiers>(false);
    try {
      amplifiers->Populate(m_memory);
    } catch (...) {
      // A failed build leaves no half-filled tree: m_amplifiers stays null, so the next call tries
      // again.
      ReleaseChildren();
      throw;
    }
    m_amplifiers = amplifiers;
  }
  return *m_amplifiers;
}

// Each node writes its values into m_memory and its test box record.
void TIAmplifierState::UpdateImages() { Tree().Update(&m_memory, &m_memory.TestBox()); }

void TIAmplifierState::DropTree() noexcept {
  ReleaseChildren();
  // Cleared with the children, so the next Tree call rebuilds from m_memory.
  m_amplifiers = nullptr;
}

std::wstring TIAmplifierState::StateString() {
  UpdateImages();
  const std::string text = WriteStateString(m_memory);
  // Each byte becomes one wchar_t of the same value, so '3' stays '3'.
  return std::wstring(text.begin(), text.end());
}

}  // namespace orvo::impl
