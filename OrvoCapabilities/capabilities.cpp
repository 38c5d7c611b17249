/*
 * Implements the capability COM objects over amplifier records. make_amplifier loads an
 * amplifier's records into the process-wide cache under the process lock and wraps them in a
 * TIAmplifierCaps, whose getters hand out setting, range and channel objects. Child objects are
 * made on first request by filled, under the same lock, and cached in per-object slots, so
 * repeated calls hand out the same object; deliver places them in the caller's slot. Calls that
 * convert text, parse values or create objects run inside quietly, which turns any exception into
 * a fallback value. Text is read from VARIANTs in the invariant locale and handed out through the
 * ANSI code page.
 */
#include "capabilities.h"

#include <string>

#include "registry_source.h"

namespace orvo::caps {
namespace {

// Runs f, swallowing any exception: no exception may leave a method.
template <class F, class R>
R quietly(F&& f, R fallback) noexcept {
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}
template <class F>
void quietly(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

// Stores an AddRef'ed pointer in a caller's slot and releases what it held.
template <class I>
void deliver(I** slot, const com::ptr<I>& value) noexcept {
  if (!slot) return;
  I* old = *slot;
  // The old contents are released only after the copy, so a slot that already holds value's object
  // keeps it alive.
  value.copy_to(slot);
  if (old) old->Release();
}

void put_int(VARIANT* slot, LONG value) noexcept {
  if (!slot) return;
  // The slot must hold a valid VARIANT, since it is cleared first, which frees any string it held.
  VariantClear(slot);
  V_VT(slot) = VT_I4;
  V_I4(slot) = value;
}

std::wstring widen(const std::string& text) {
  // An empty text returns early, because MultiByteToWideChar fails on a zero length.
  if (text.empty()) return {};
  // Two passes: the first gets the UTF-16 length, the second fills a string of that size.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The single-byte form of a text; nothing when a character has none.
std::optional<std::string> narrow(const wchar_t* text, UINT length) {
  if (length == 0) return std::string();
  BOOL lossy = FALSE;
  // WC_NO_BEST_FIT_CHARS together with the lossy flag rejects characters the ANSI page lacks,
  // instead of mapping them to a look-alike or a default character.
  const int n =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

void put_text(VARIANT* slot, const std::string& text) noexcept {
  if (!slot) return;
  VariantClear(slot);
  // If widening throws or the allocation fails, the slot stays VT_EMPTY from the clear above.
  quietly([&] {
    const std::wstring wide = widen(text);
    BSTR b = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!b) return;
    V_VT(slot) = VT_BSTR;
    V_BSTR(slot) = b;
  });
}

// A text, or the integer -1 that stands for "no such entry".
void put_text_or_none(VARIANT* slot, const std::optional<std::string>& text) noexcept {
  if (text)
    put_text(slot, *text);
  else
    put_int(slot, -1);
}

// A copy of a VARIANT argument converted to `type`; VT_EMPTY when it does not
// convert. Texts of numbers are read with `locale`.
struct converted {
  converted(const VARIANT& in, VARTYPE type, LCID locale) noexcept {
    VariantInit(&v);
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopyInd dereferences a VT_BYREF argument, so by-reference values convert like direct
    // ones; a failed copy or change leaves v VT_EMPTY, which ok() reads as no result.
    if (FAILED(VariantCopyInd(&copy, const_cast<VARIANT*>(&in))) ||
        FAILED(VariantChangeTypeEx(&v, &copy, locale, 0, type)))
      VariantClear(&v);
    VariantClear(&copy);
  }
  ~converted() { VariantClear(&v); }
  bool ok() const noexcept { return V_VT(&v) != VT_EMPTY; }
  VARIANT v;
};

// The text of a VARIANT with "." as decimal point, as single-byte text.
std::optional<std::string> text_of(const VARIANT& value) {
  // Invariant locale: VT_R8 0.5 becomes "0.5" whatever the user's locale is.
  converted t(value, VT_BSTR, LOCALE_INVARIANT);
  if (!t.ok()) return std::nullopt;
  return narrow(V_BSTR(&t.v), SysStringLen(V_BSTR(&t.v)));
}

// A number through the platform's VARIANT conversion (user locale).
std::optional<double> number_of(const VARIANT& value) {
  // User locale: the text "1,5" reads as 1.5 where the user's decimal separator is a comma.
  converted n(value, VT_R8, LOCALE_USER_DEFAULT);
  if (!n.ok()) return std::nullopt;
  return V_R8(&n.v);
}

bool is_integer_type(VARTYPE t) {
  // VT_TYPEMASK drops the VT_BYREF bit, so a by-reference integer counts too.
  switch (t & VT_TYPEMASK) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

// The object in a slot filled on first use, made under the process's lock
// when missing (none when it cannot be made).
template <class I, class Make>
com::ptr<I> filled(com::ptr<I>& slot, Make make) noexcept {
  // The lock spans both the check and the make, so two threads never both make a slot's object; a
  // make that throws leaves the slot empty, and the next call tries again.
  com::scoped_lock hold(process().lock);
  if (!slot) quietly([&] { make(slot); });
  return slot;
}

void debug_line(const std::wstring& text) { OutputDebugStringW((text + L"\n").c_str()); }

std::wstring debug_text(const VARIANT& value) {
  converted t(value, VT_BSTR, LOCALE_INVARIANT);
  // A value that does not convert is logged as empty text.
  return t.ok() ? std::wstring(V_BSTR(&t.v), SysStringLen(V_BSTR(&t.v))) : std::wstring();
}

}  // namespace

process_state& process() noexcept {
  // Kept until the process ends, past the destruction of statics, so that
  // objects still held at exit keep valid records.
  static process_state* state = new process_state;
  return *state;
}

bool make_amplifier(WORD amplifier_id, com::ptr<IAmplifierCapabilities>& out) noexcept {
  // out is emptied first, so a failure anywhere leaves it empty.
  out.reset();
  return quietly(
      [&] {
        std::optional<amplifier_records> model;
        {
          // The lock covers only the registry read and the shared cache; the model is copied out,
          // and the object is built after the lock is released.
          com::scoped_lock hold(process().lock);
          registry_source source;
          TCapsRegistry registry(source, process().setup);
          model = load_amplifier(process().cache, registry, amplifier_id);
        }
        if (!model) return false;  // "Amplifier not registered"
        return SUCCEEDED(TIAmplifierCaps::make(out, *model));
      },
      false);
}

// Provider ------------------------------------------------------------------

bool32 TICapsProvider::Load(WORD id) {
  return quietly(
      [&] {
        com::scoped_lock hold(process().lock);
        registry_source source;
        TCapsRegistry registry(source, process().setup);
        // Fills the shared cache for id without building an object, using the same registry setup
        // as make_amplifier.
        return process().cache.Load(id, registry) ? bool32_true : bool32_false;
      },
      bool32_false);
}

bool32 TICapsProvider::GetAmplifier(WORD amplifier_id, IUnknown** result) {
  com::ptr<IAmplifierCapabilities> amplifier;
  const bool ok = make_amplifier(amplifier_id, amplifier);
  com::ptr<IUnknown> unknown;
  // The caller receives IUnknown; success needs both a made amplifier and a successful query.
  if (ok) amplifier.query(unknown);
  deliver(result, unknown);
  return ok && unknown ? bool32_true : bool32_false;
}

// Enumerators ---------------------------------------------------------------

LONG TICapsEnumerator::GetCount() { return m_setting.count(); }
LONG TICapsEnumerator::GetValue(LONG index) { return m_setting.value_at(index); }
void TICapsEnumerator::GetName(LONG index, VARIANT* result) {
  // An index with no name gives -1 instead of text.
  quietly([&] { put_text_or_none(result, m_setting.name_at(index)); });
}

// Always an empty string, whatever the index.
void TIEnumerator_EMPTY::GetName(LONG, VARIANT* result) { put_text(result, std::string()); }

// Settings over records -----------------------------------------------------

LONG TICapabilities::GetRangeID() { return m_setting.range_id(); }
void TICapabilities::GetName(VARIANT* result) { put_text(result, m_setting.caption()); }
LONG TICapabilities::NearestValue(LONG value) { return m_setting.nearest(value); }

LONG TICapabilities::parse(const VARIANT& value) const {
  // Chooses the parser by the record's type: one for gains, one for low cuts, and the high-cut
  // path for every other type.
  switch (m_setting.record().type()) {
    case type_gain: {
      // An integer VARIANT is taken as the code itself, so VT_I2 100 gives 100; a value beyond 32
      // bits fails to convert and gives 0.
      if (is_integer_type(V_VT(&value))) {
        converted i(value, VT_I4, LOCALE_INVARIANT);
        return i.ok() ? V_I4(&i.v) : 0;
      }
      // Other non-text values, such as VT_R8, give 0 for gains.
      if ((V_VT(&value) & VT_TYPEMASK) != VT_BSTR) return 0;
      auto text = text_of(value);
      return text ? parse_decimal(*text) : 0;
    }
    case type_low_cut: {
      // Any VARIANT that converts to invariant text is accepted here, numbers included.
      auto text = text_of(value);
      return text ? low_cut_from_text(*text) : 0;
    }
    default: {
      // A plain decimal text is read with "." in every locale, as the
      // formatter writes it; other texts and values go through the
      // platform's conversion in the user's locale.
      std::optional<double> hz;
      if ((V_VT(&value) & VT_TYPEMASK) == VT_BSTR)
        if (auto text = text_of(value)) hz = plain_decimal(*text);
      if (!hz) hz = number_of(value);
      // A value that yields no number at all gives code 0.
      const LONG code = hz ? high_cut_from_number(*hz) : 0;
      // Each computed code is written to the debugger output.
      debug_line(std::to_wstring(code));
      return code;
    }
  }
}

LONG TICapabilities::ToValue(VARIANT value) {
  // Any exception gives -1, the same result as an unknown text.
  return quietly(
      [&]() -> LONG {
        // Generated settings compute the code from the value; listed settings match the value's
        // invariant text against the list, giving -1 when it is absent or is not text.
        if (m_setting.generated()) return parse(value);
        debug_line(L"TICapabilities.ToValue =" + debug_text(value));
        auto text = text_of(value);
        const LONG result = text ? m_setting.lookup(*text) : -1;
        debug_line(L"ToValue Res =" + std::to_wstring(result));
        return result;
      },
      LONG{-1});
}

void TICapabilities::FromValue(LONG value, VARIANT* result) {
  quietly([&] { put_text_or_none(result, m_setting.text_of(value)); });
}

void TICapabilities::WriteValue(LONG value, BYTE* record) { m_setting.write(value, record); }
LONG TICapabilities::ReadValue(BYTE* record) { return m_setting.read(record); }

void TICapabilities::GetEnumerator(ICapsEnumerator** result) {
  // The enumerator is made once per object and shared by later calls.
  deliver(result, filled(m_enumerator, [&](com::ptr<ICapsEnumerator>& p) { TICapsEnumerator::make(p, m_setting); }));
}

// Ranges --------------------------------------------------------------------

LONG TICapabilities_Range::GetRangeID() { return range().range_code; }
void TICapabilities_Range::GetName(VARIANT* result) { put_text(result, range().caption); }
// Out-of-range values are pulled into the range by clamp rather than rejected.
LONG TICapabilities_Range::NearestValue(LONG value) { return range().clamp(value); }
LONG TICapabilities_Range::ToValue(VARIANT value) {
  return quietly(
      [&]() -> LONG {
        // The platform's integer conversion (halves to even); a value that
        // does not convert, one beyond 32 bits included, gives 0.
        converted n(value, VT_I4, LOCALE_USER_DEFAULT);
        return n.ok() ? range().clamp(V_I4(&n.v)) : 0;
      },
      LONG{0});
}
// Range codes are plain numbers, so the text form is the integer itself.
void TICapabilities_Range::FromValue(LONG value, VARIANT* result) { put_int(result, value); }
void TICapabilities_Range::WriteValue(LONG value, BYTE* record) { range().write(value, record); }
LONG TICapabilities_Range::ReadValue(BYTE* record) { return range().read(record); }
void TICapabilities_Range::GetEnumerator(ICapsEnumerator** result) {
  // Ranges have no listed values: each call makes a new empty enumerator, which is not cached.
  com::ptr<ICapsEnumerator> empty;
  TIEnumerator_EMPTY::make(empty);
  deliver(result, empty);
}

// Channel -------------------------------------------------------------------

void TIChannelCapabilities::get(channel_setting which, ICapabilities** result) {
  // The channel_setting value indexes m_slots, so each setting is made once per channel object.
  deliver(result, filled(m_slots[static_cast<int>(which)], [&](com::ptr<ICapabilities>& p) {
            TICapabilities::make(p, make_channel_setting(m_model, which));
          }));
}

void TIChannelCapabilities::GetInputMode(ICapabilities** result) { get(channel_setting::input_mode, result); }
void TIChannelCapabilities::GetGain(ICapabilities** result) { get(channel_setting::gain, result); }
void TIChannelCapabilities::GetLowCut(ICapabilities** result) { get(channel_setting::low_cut, result); }
void TIChannelCapabilities::GetHighCut(ICapabilities** result) { get(channel_setting::high_cut, result); }
void TIChannelCapabilities::GetNotch(ICapabilities** result) { get(channel_setting::notch, result); }
void TIChannelCapabilities::GetInputConnections(ICapabilities** result) {
  get(channel_setting::input_connections, result);
}
void TIChannelCapabilities::GetGroup(ICapabilities** result) {
  // The group has its own slot 6 and needs no model.
  deliver(result, filled(m_slots[6], [](com::ptr<ICapabilities>& p) { TICapabilities_CHANNELGROUP::make(p); }));
}

// Amplifier -----------------------------------------------------------------

TIAmplifierCaps::TIAmplifierCaps(const amplifier_records& model)
    : m_model(model),
      m_deblock_state(built_in_record(defaults::deblock_state())),
      m_impedance_state(built_in_record(defaults::impedance_state())),
      m_highlight(built_in_record(defaults::highlight())) {}

template <class Make>
void TIAmplifierCaps::get(int slot, ICapabilities** result, Make make) {
  deliver(result, filled(m_slots[slot], make));
}

void TIAmplifierCaps::get_list(int slot, amplifier_setting which, ICapabilities** result) {
  get(slot, result, [&](com::ptr<ICapabilities>& p) {
    // Only the three settings that have a built-in record pass one; other list settings get
    // nullptr.
    std::shared_ptr<const TRangeRecord> built_in = which == amplifier_setting::deblock_state     ? m_deblock_state
                                                   : which == amplifier_setting::impedance_state ? m_impedance_state
                                                   : which == amplifier_setting::highlight       ? m_highlight
                                                                                                 : nullptr;
    TICapabilities::make(p, make_amplifier_setting(m_model, which, std::move(built_in)));
  });
}

// Range objects depend only on Kind, not on the model.
template <range_kind Kind>
void TIAmplifierCaps::get_range(int slot, ICapabilities** result) {
  get(slot, result, [](com::ptr<ICapabilities>& p) { range_capabilities<Kind>::make(p); });
}

WORD TIAmplifierCaps::GetAmplifierID() { return m_model.id; }

void TIAmplifierCaps::GetChannel(LONG, IChannelCapabilities** result) {
  // The channel index is not used: every index hands out one shared channel object.
  deliver(result,
          filled(m_channel, [&](com::ptr<IChannelCapabilities>& p) { TIChannelCapabilities::make(p, m_model); }));
}

// Each getter owns a distinct slot number from 0 to 8; two getters sharing one would hand out each
// other's cached object.
void TIAmplifierCaps::GetDeblockState(ICapabilities** result) { get_list(0, amplifier_setting::deblock_state, result); }
void TIAmplifierCaps::GetDeblockType(ICapabilities** result) { get_list(1, amplifier_setting::deblock_type, result); }
void TIAmplifierCaps::GetDeblockDuration(ICapabilities** result) { get_range<range_kind::deblock_duration>(2, result); }
void TIAmplifierCaps::GetImpedanceState(ICapabilities** result) {
  get_list(3, amplifier_setting::impedance_state, result);
}
void TIAmplifierCaps::GetLowerThreshold(ICapabilities** result) { get_range<range_kind::lower_threshold>(4, result); }
void TIAmplifierCaps::GetUpperThreshold(ICapabilities** result) { get_range<range_kind::upper_threshold>(5, result); }
void TIAmplifierCaps::GetImpedanceResolution(ICapabilities** result) {
  get_list(6, amplifier_setting::impedance_resolution, result);
}
void TIAmplifierCaps::GetHighlight(ICapabilities** result) { get_list(7, amplifier_setting::highlight, result); }
void TIAmplifierCaps::GetSerialNo(ICapabilities** result) { get_range<range_kind::serial_no>(8, result); }

}  // namespace orvo::caps
