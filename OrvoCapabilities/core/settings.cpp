/*
 * Builds the per-setting views of an amplifier model and converts their value codes to and from
 * record bytes, names and texts. A setting points at one descriptor record and a coder that picks
 * the encoding. Gain and filter codes go through the encoders in core/encoding, and notch codes
 * touch only their bits of byte 3. Plain list settings store one byte, and settings over built-in
 * lists store nothing. range_setting covers the numeric settings, each with fixed limits and fixed
 * record bytes. The make_ functions choose the record, caption, coder and byte for each setting.
 */
#include "core/settings.h"

#include <cmath>

namespace orvo::caps {
namespace {
// Channel byte 3 bits that belong to the notch.
constexpr std::uint8_t notch_bits = 0x05;

// Upper-cases ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Little-endian: bytes 0x34, 0x12 read as 0x1234, and put_u16 writes them back in that order.
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void put_u16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Amplifier record bytes.
constexpr std::size_t amp_lower_threshold = 0, amp_upper_threshold = 2, amp_impedance_resolution = 4,
                      amp_deblock_duration = 5, amp_deblock_type = 7, amp_serial_no = 8;
}  // namespace

// Trims every byte up to and including space, control characters too, before upper-casing. For
// example, "  notch\n" becomes "NOTCH".
std::string normalise_name(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return upper(text.substr(first, last - first));
}

// Only a pointer to record is kept, so the record must outlive the setting unless keep shares
// ownership of it.
setting::setting(const TRangeRecord& record, std::string caption, coder how, std::size_t byte,
                 std::shared_ptr<const TRangeRecord> keep)
    : m_record(&record), m_keep(std::move(keep)), m_caption(std::move(caption)), m_coder(how), m_byte(byte) {}

std::int32_t setting::encode(std::int32_t code, std::uint8_t* record, bool write) const {
  const auto& r = *m_record;
  switch (m_coder) {
    case coder::none:
      // Settings over built-in lists have no record bytes, so the code is accepted as given.
      return code;
    case coder::gain:
      return encode_gain(r.gain_search, code, record);
    case coder::low_cut:
      return encode_low_cut(r.low_cut, r.values, code, record, write);
    case coder::high_cut:
      return encode_high_cut(r.high_cut, r.values, code, record, write);
    case coder::notch:
      // Only the notch bits change: the other bits of byte 3 select filter
      // sub-ranges.
      if (write)
        record[byte_flags] = static_cast<std::uint8_t>((record[byte_flags] & ~notch_bits) |
                                                       (static_cast<std::uint8_t>(code) & notch_bits));
      return code;
    case coder::channel_byte:
    case coder::amplifier_byte:
      // Only the low byte of the code is stored, so 300 stores 44, and the code is returned
      // unchanged.
      if (write) record[m_byte] = static_cast<std::uint8_t>(code);
      return code;
  }
  return code;
}

std::int32_t setting::nearest(std::int32_t code) const {
  // The gain encoder gives back the code it was given: no search for that.
  if (m_coder == coder::gain) return code;
  // A zeroed buffer sized for the larger amplifier record stands in for the record. With write
  // false, the remaining coders leave it untouched, and only the returned code matters.
  std::uint8_t scratch[amplifier_record_size] = {};
  return encode(code, scratch, false);
}

void setting::write(std::int32_t code, std::uint8_t* record) const {
  // A null record writes nothing.
  if (record) encode(code, record, true);
}

std::int32_t setting::read(const std::uint8_t* record) const {
  // A null record reads as 0, and so does a setting over a built-in list.
  if (!record) return 0;
  const auto& r = *m_record;
  switch (m_coder) {
    case coder::none:
      return 0;
    case coder::gain:
      return decode_gain(r.gain, record);
    case coder::low_cut:
      return decode_low_cut(r.low_cut, record);
    case coder::high_cut:
      return decode_high_cut(r.high_cut, record);
    case coder::notch:
      return record[byte_flags] & notch_bits;
    case coder::channel_byte:
    case coder::amplifier_byte:
      return record[m_byte];
  }
  return 0;
}

std::string setting::format(std::int32_t code) const {
  // The choice follows the record's type, not the coder. Only low-cut and high-cut records get
  // decimal texts, and every other code is a plain integer.
  switch (m_record->type()) {
    case type_low_cut:
      return format_low_cut(code);
    case type_high_cut:
      return format_high_cut(code);
    default:
      return std::to_string(code);
  }
}

std::optional<std::string> setting::text_of(std::int32_t code) const {
  // Generated lists format any code, listed or not. Named lists give the first entry with that
  // code, or nothing.
  if (generated()) return format(code);
  for (const auto& e : m_record->list.entries)
    if (e.code == code) return e.name;
  return std::nullopt;
}

std::int32_t setting::lookup(std::string_view text) const {
  // Matching ignores ASCII case: the wanted text is trimmed and upper-cased, and entry names are
  // only upper-cased. The first match wins, and -1 means no entry matched.
  const std::string wanted = normalise_name(text);
  for (const auto& e : m_record->list.entries)
    if (upper(e.name) == wanted) return e.code;
  return -1;
}

std::int32_t setting::value_at(std::int32_t index) const {
  // Out-of-range indexes, negative ones included, give -1.
  if (index < 0 || index >= count()) return -1;
  const auto i = static_cast<std::size_t>(index);
  return generated() ? m_record->values[i] : m_record->list.entries[i].code;
}

std::optional<std::string> setting::name_at(std::int32_t index) const {
  if (index < 0 || index >= count()) return std::nullopt;
  const auto i = static_cast<std::size_t>(index);
  return generated() ? format(m_record->values[i]) : m_record->list.entries[i].name;
}

setting make_channel_setting(const amplifier_records& model, channel_setting which) {
  // Each slot read here must hold a loaded record.
  auto rec = [&](amplifier_slot slot) -> const TRangeRecord& { return *model.records[slot]; };
  switch (which) {
    case channel_setting::input_mode:
      return setting(rec(slot_input_mode), rec(slot_input_mode).list.name, coder::channel_byte, byte_input_mode);
    case channel_setting::gain:
      // Gain, low-cut and high-cut have fixed captions. The list settings take their caption from
      // the descriptor's list name.
      return setting(rec(slot_gain), "Gain", coder::gain);
    case channel_setting::low_cut:
      return setting(rec(slot_low_cut), "LowCut (Hz)", coder::low_cut);
    case channel_setting::high_cut:
      return setting(rec(slot_high_cut), "HighCut (Hz)", coder::high_cut);
    case channel_setting::notch:
      return setting(rec(slot_notch), rec(slot_notch).list.name, coder::notch);
    case channel_setting::input_connections:
      // Input connections, and any value outside the listed cases, fall through to the final
      // return.
      break;
  }
  const auto& connections = rec(slot_input_connections);
  return setting(connections, connections.list.name, coder::channel_byte, byte_input_connections);
}

setting make_amplifier_setting(const amplifier_records& model, amplifier_setting which,
                               std::shared_ptr<const TRangeRecord> built_in) {
  switch (which) {
    case amplifier_setting::deblock_type: {
      const auto& r = *model.records[slot_deblock_type];
      return setting(r, r.list.name, coder::amplifier_byte, amp_deblock_type);
    }
    case amplifier_setting::impedance_resolution: {
      const auto& r = *model.records[slot_impedance_resolution];
      return setting(r, r.list.name, coder::amplifier_byte, amp_impedance_resolution);
    }
    default: {
      const TRangeRecord& r = *built_in;
      // Moving built_in into the setting keeps the list alive as long as the setting. r still
      // refers to the same object after the move.
      return setting(r, r.list.name, coder::none, 0, std::move(built_in));
    }
  }
}

range_setting range_setting::of(range_kind kind) {
  switch (kind) {
    case range_kind::channel_group:
      return {kind, "Group", 0, 255, 17};
    case range_kind::deblock_duration:
      return {kind, "Deblock Duration (ms)", 0, 32767, 2};
    case range_kind::lower_threshold:
      return {kind, "Lower Threshold", 0, 65535, 2};
    case range_kind::upper_threshold:
      return {kind, "Upper Threshold", 0, 65535, 2};
    case range_kind::serial_no:
      break;
  }
  // An unlisted kind falls through to the serial number range.
  return {range_kind::serial_no, "Serial No", 0, 255, 2};
}

std::int32_t range_setting::clamp(std::int32_t code) const noexcept {
  // Example for deblock duration: -5 gives 0 and 40000 gives 32767.
  return code < min ? min : code > max ? max : code;
}

void range_setting::write(std::int32_t code, std::uint8_t* record) const noexcept {
  if (!record) return;
  // No clamping happens here: each kind stores the low bits of the code as given.
  const auto v = static_cast<std::uint32_t>(code);
  switch (kind) {
    case range_kind::channel_group:
      record[byte_group] = static_cast<std::uint8_t>(v);
      break;
    case range_kind::deblock_duration:
      put_u16(record + amp_deblock_duration, v & 0xFFFFu);
      break;
    case range_kind::lower_threshold:
      // Thresholds are stored halved: 1001 stores 500, which reads back as 1000, so odd values
      // lose their low bit.
      put_u16(record + amp_lower_threshold, (v & 0xFFFFu) >> 1);
      break;
    case range_kind::upper_threshold:
      put_u16(record + amp_upper_threshold, (v & 0xFFFFu) >> 1);
      break;
    case range_kind::serial_no:
      record[amp_serial_no] = static_cast<std::uint8_t>(v);
      break;
  }
}

std::int32_t range_setting::read(const std::uint8_t* record) const noexcept {
  if (!record) return 0;
  switch (kind) {
    case range_kind::channel_group:
      return record[byte_group];
    case range_kind::deblock_duration:
      return u16_at(record + amp_deblock_duration);
    case range_kind::lower_threshold:
      return u16_at(record + amp_lower_threshold) * 2;
    case range_kind::upper_threshold:
      return u16_at(record + amp_upper_threshold) * 2;
    case range_kind::serial_no:
      return record[amp_serial_no];
  }
  return 0;
}

}  // namespace orvo::caps
