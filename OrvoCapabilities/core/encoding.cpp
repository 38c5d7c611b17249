/*
 * Generates the legal value lists of gain, low-cut and high-cut descriptors and converts between
 * value codes and the bytes of a channel record. Gains come from four stage factors. A listed gain
 * comes from every allowed stage combination. Encoding either takes the fixed stage set of a
 * switch code (below 100) or asks a gain_search_table, built once per descriptor, for the nearest
 * reachable gain. Filter frequencies become one register byte plus sub-range select bits in byte
 * 3, tried sub-range by sub-range until the register fits. All rounding goes through round_even,
 * and texts are formatted and parsed with "." as the point, whatever the locale.
 */
#include "core/encoding.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace orvo::caps {
namespace {

// The limits are held as doubles so that rounded doubles and 64-bit sums can be range-checked
// without a narrowing cast.
constexpr double i32_min = std::numeric_limits<std::int32_t>::min();
constexpr double i32_max = std::numeric_limits<std::int32_t>::max();

// Clamps a 64-bit sum into the 32-bit range; for example, 3000000000 becomes 2147483647.
std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Position of the single set bit of b, or -1 when b has not exactly one.
int one_hot(unsigned b) {
  // b & (b - 1) clears the lowest set bit, so it is nonzero when two or more bits are set; for
  // example, 6 gives -1 and 8 gives 3.
  if (b == 0 || (b & (b - 1)) != 0) return -1;
  int n = 0;
  while (!(b & 1u)) {
    b >>= 1;
    ++n;
  }
  return n;
}

// A filter register for a frequency x in the sub-range's units:
// round(x * 256 * coefficient) when it fits in the register byte.
std::optional<std::uint8_t> filter_register(float x, const TFilterSubRange& s) {
  // Example with coefficient 1: 0.5 Hz gives 0.5 * 256 = 128. 1.0 Hz gives 256, which does not
  // fit, so the caller moves on to another sub-range.
  auto r = round_even(static_cast<double>(x) * 256.0 * static_cast<double>(s.coefficient));
  if (!r || *r < 0 || *r > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*r);
}

// round(register / 256 / coefficient * unit), 0 when not a number in range.
std::int32_t filter_value(std::uint8_t reg, const TFilterSubRange& s, double unit) {
  // The inverse of filter_register. With coefficient 1 and unit 100000, register 128 gives 128 /
  // 256 * 100000 = 50000, that is 0.5 Hz in low-cut codes.
  auto v = round_even(static_cast<double>(reg) / 256.0 / static_cast<double>(s.coefficient) * unit);
  return v ? *v : 0;
}

// Integer part, then "." and the remainder with `digits` digits when the
// remainder is positive, trailing zeros removed.
std::string format_fixed(std::int32_t code, std::int32_t unit, int digits) {
  // Example for a high-cut code: 1005 with unit 1000 and 3 digits gives "1", and the remainder 5
  // is padded to "005", giving "1.005". 1500 gives "1.5" once the zeros are stripped, and 2000
  // gives just "2".
  std::string text = std::to_string(code / unit);
  const std::int32_t rest = code % unit;
  if (rest > 0) {
    std::string frac = std::to_string(rest);
    // Left padding keeps the remainder's place value. A positive remainder is below unit, so it
    // never has more digits than digits.
    frac.insert(0, static_cast<std::size_t>(digits) - frac.size(), '0');
    while (frac.back() == '0') frac.pop_back();
    text += '.';
    text += frac;
  }
  return text;
}

}  // namespace

std::optional<std::int32_t> round_even(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // The default rounding mode rounds halves to even.
  const double r = std::nearbyint(v);
  // The check runs after rounding, so 2147483647.4 still rounds into range while 2147483647.6 does
  // not.
  if (r < i32_min || r > i32_max) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

void insert_unique(value_list& list, std::int32_t code) {
  // lower_bound finds the first element not below code, which is where code belongs to keep the
  // list ascending. An equal element there means code is already present.
  auto at = std::lower_bound(list.begin(), list.end(), code);
  if (at == list.end() || *at != code) list.insert(at, code);
}

std::int32_t nearest_listed(const value_list& list, std::int32_t code) {
  std::int32_t best = code;
  // Distances are 64-bit, so the gap between extreme 32-bit values cannot overflow. The strict <
  // keeps the first of equally distant entries.
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (std::int32_t v : list) {
    if (v == code) return v;
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(v) - code);
    if (distance < best_distance) {
      best_distance = distance;
      best = v;
    }
  }
  return best;
}

// Forms the product of the four stage factors and the descriptor scale in double. The result is
// nullopt when it is not finite or lies outside 32 bits.
std::optional<std::int32_t> gain_of(const TGainDescriptor& d, const gain_stages& s) {
  return round_even(static_cast<double>(d.A[static_cast<std::size_t>(s.a)]) * d.B[static_cast<std::size_t>(s.b)] *
                    d.C[static_cast<std::size_t>(s.c)] * d.D[static_cast<std::size_t>(s.d)] * d.scale);
}

// The loop order is D, B, A, C. insert_unique keeps the list sorted and free of duplicates, so the
// order does not change the result.
value_list gain_list(const TGainDescriptor& d) {
  value_list list;
  list.reserve(20);
  for (int dd = 0; dd < 2; ++dd)
    for (int b = 0; b < 7; ++b)
      for (int a = 0; a < 8; ++a)
        for (int c = 0; c < 8; ++c) {
          const double A = d.A[static_cast<std::size_t>(a)], B = d.B[static_cast<std::size_t>(b)],
                       C = d.C[static_cast<std::size_t>(c)];
          // Example: A = 1 and B = 2 give A / B = 0.5, which is kept. With C = 20, 3 / 80 = 0.0375
          // is below 0.04, so that combination is skipped.
          if (3.0 * A / (2.0 * B * C) < 0.04 || A / B < 0.4) continue;
          if (auto g = gain_of(d, {a, b, c, dd})) insert_unique(list, *g);
        }
  return list;
}

std::optional<value_list> low_cut_list(const TLowCutDescriptor& d) {
  // A zero divisor would be divided by below, so the whole list is refused.
  if (d.divisor == 0) return std::nullopt;
  value_list list;
  list.reserve(20);
  // Each sub-range contributes 251 candidates, start + k * step for k = 0 to 250. Each is divided
  // by the divisor with truncation toward zero, and values outside 32 bits are dropped.
  for (std::int64_t k = 0; k <= 250; ++k)
    for (const auto& s : d.ranges) {
      const std::int64_t v = (s.start + k * s.step) / d.divisor;
      if (v >= i32_min && v <= i32_max) insert_unique(list, static_cast<std::int32_t>(v));
    }
  return list;
}

value_list high_cut_list(const THighCutDescriptor& d) {
  value_list list;
  list.reserve(20);
  // Works like the low-cut list, but with 250 steps (k = 0 to 249) and no divisor.
  for (std::int64_t k = 0; k <= 249; ++k)
    for (const auto& s : d.ranges) {
      const std::int64_t v = s.start + k * s.step;
      if (v >= i32_min && v <= i32_max) insert_unique(list, static_cast<std::int32_t>(v));
    }
  return list;
}

namespace {
enum stage_name { stage_a, stage_b, stage_c, stage_d };

// The switch codes and the one stage switch each closes.
struct switch_row {
  std::int32_t code;
  stage_name stage;
  int index;
};
constexpr switch_row switch_rows[] = {
    {1, stage_d, 1},  {3, stage_a, 1},  {4, stage_c, 1},  {5, stage_c, 2},  {6, stage_a, 2},  {7, stage_b, 1},
    {8, stage_a, 3},  {9, stage_c, 3},  {10, stage_b, 2}, {11, stage_a, 4}, {12, stage_c, 4}, {13, stage_a, 5},
    {14, stage_c, 5}, {15, stage_b, 3}, {16, stage_a, 6}, {17, stage_a, 7}, {18, stage_b, 4}, {19, stage_c, 6},
    {20, stage_b, 5}, {21, stage_c, 7}, {22, stage_b, 6},
};
// Codes from here on (and 0, 2 and negative codes) leave every stage at 0.
constexpr std::int32_t switch_code_end = 23;

// Built at compile time. Every code starts with all stages at 0 and each row sets one stage's
// index, so codes missing from the rows keep the all-zero set.
constexpr std::array<gain_stages, switch_code_end> switch_table() {
  std::array<gain_stages, switch_code_end> table{};
  for (const switch_row& row : switch_rows) {
    gain_stages& s = table[static_cast<std::size_t>(row.code)];
    (row.stage == stage_a ? s.a : row.stage == stage_b ? s.b : row.stage == stage_c ? s.c : s.d) = row.index;
  }
  return table;
}
constexpr std::array<gain_stages, switch_code_end> switch_stages = switch_table();
}  // namespace

gain_stages gain_switch(std::int32_t code) {
  // Code 0, negative codes and codes from 23 up index nothing and return the default all-zero
  // stage set.
  return code > 0 && code < switch_code_end ? switch_stages[static_cast<std::size_t>(code)] : gain_stages{};
}

// order numbers every combination in the same a, b, dd, c order as the search, including
// combinations whose gain does not convert. Skipped (a, b) pairs take no numbers.
gain_search_table::gain_search_table(const TGainDescriptor& d) {
  int order = 0;
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 7; ++b) {
      if (static_cast<double>(d.A[static_cast<std::size_t>(a)]) / d.B[static_cast<std::size_t>(b)] < 0.4) continue;
      for (int dd = 0; dd < 2; ++dd)
        for (int c = 0; c < 8; ++c, ++order) {
          const gain_stages s{a, b, c, dd};
          if (auto g = gain_of(d, s)) m_entries.push_back({*g, order, s});
        }
    }
  // By gain, and of equal gains the last searched first, which is kept.
  std::sort(m_entries.begin(), m_entries.end(),
            [](const entry& x, const entry& y) { return x.gain != y.gain ? x.gain < y.gain : x.order > y.order; });
  // std::unique keeps the first of each run of equal gains, which the sort placed as the one with
  // the highest order.
  m_entries.erase(
      std::unique(m_entries.begin(), m_entries.end(), [](const entry& x, const entry& y) { return x.gain == y.gain; }),
      m_entries.end());
}

gain_stages gain_search_table::nearest(std::int32_t code) const noexcept {
  // An empty table, where no gain is reachable, gives the all-zero stage set.
  if (m_entries.empty()) return {};
  // above is the first entry whose gain is at least code. The nearest gain is either that entry or
  // the one just before it.
  const auto above = std::lower_bound(m_entries.begin(), m_entries.end(), code,
                                      [](const entry& e, std::int32_t v) { return e.gain < v; });
  // Covers a code at or below the smallest gain, including an exact match on the first entry.
  if (above == m_entries.begin()) return above->stages;
  const auto below = std::prev(above);
  if (above == m_entries.end()) return below->stages;
  // Example: with gains 200 and 300, code 260 gives down 60 and up 40, so 300 wins. At code 250
  // both distances are 50, and the entry searched later wins.
  const std::int64_t down = std::int64_t{code} - below->gain, up = std::int64_t{above->gain} - code;
  if (down != up) return down < up ? below->stages : above->stages;
  return below->order > above->order ? below->stages : above->stages;
}

std::int32_t encode_gain(const gain_search_table& search, std::int32_t code, std::uint8_t* channel) {
  // Codes below first_gain are switch codes and bypass the search. The code itself is returned,
  // not the gain the stages produce.
  const gain_stages s = code < first_gain ? gain_switch(code) : search.nearest(code);
  // Each stage becomes a one-hot byte. For example, a = 2, b = 1, c = 0, d = 1 gives byte_gain_a
  // 0x04, byte_gain_b 0x02 | 0x80 = 0x82 and byte_gain_c 0x01.
  channel[byte_gain_a] = static_cast<std::uint8_t>(1u << s.a);
  channel[byte_gain_b] = static_cast<std::uint8_t>((1u << s.b) | (static_cast<unsigned>(s.d) << 7));
  channel[byte_gain_c] = static_cast<std::uint8_t>(1u << s.c);
  return code;
}

std::int32_t decode_gain(const TGainDescriptor& d, const std::uint8_t* channel) {
  gain_stages s;
  // Bit 7 of byte 1 carries stage D. It is masked off before the one-hot test of stage B.
  s.d = channel[byte_gain_b] >> 7;
  s.a = one_hot(channel[byte_gain_a]);
  s.b = one_hot(channel[byte_gain_b] & 0x7Fu);
  s.c = one_hot(channel[byte_gain_c]);
  // A byte without exactly one set bit, such as 0x00 or 0x06, selects no stage and gives
  // gain_decode_failure.
  if (s.a < 0 || s.b < 0 || s.c < 0) return gain_decode_failure;
  auto g = gain_of(d, s);
  return g ? *g : gain_decode_failure;
}

std::int32_t encode_low_cut(const TLowCutDescriptor& d, const value_list& list, std::int32_t code,
                            std::uint8_t* channel, bool write) {
  if (write) {
    // The code is in 0.00001 Hz, so 150000 becomes 1.5 Hz.
    const float x = static_cast<float>(code / 100000.0);
    // All three select bits are cleared first, so at most one sub-range ends up selected. If no
    // register fits, all stay clear and byte_low_cut keeps its old value.
    channel[byte_flags] &= static_cast<std::uint8_t>(~(d.ranges[0].mask | d.ranges[1].mask | d.ranges[2].mask));
    for (const auto& s : d.ranges)
      if (auto r = filter_register(x, s)) {
        channel[byte_low_cut] = *r;
        channel[byte_flags] |= s.mask;
        break;
      }
  }
  // The listed value is returned even when write is false.
  return nearest_listed(list, code);
}

std::int32_t decode_low_cut(const TLowCutDescriptor& d, const std::uint8_t* channel) {
  // Only the select bits are kept, and they must equal one sub-range's mask exactly. Any other
  // combination decodes as 0.
  const std::uint8_t m = channel[byte_flags] & (d.ranges[0].mask | d.ranges[1].mask | d.ranges[2].mask);
  for (const auto& s : d.ranges)
    if (s.mask == m) return filter_value(channel[byte_low_cut], s, 100000.0);
  return 0;
}

std::int32_t encode_high_cut(const THighCutDescriptor& d, const value_list& list, std::int32_t code,
                             std::uint8_t* channel, bool write) {
  // The code is snapped to the list first, so the register always encodes a listed frequency.
  const std::int32_t n = nearest_listed(list, code);
  if (write) {
    // The code is in 0.001 Hz, so 1500 becomes 1.5 Hz.
    const float x = static_cast<float>(n / 1000.0);
    channel[byte_flags] &= static_cast<std::uint8_t>(~(d.ranges[0].mask | d.ranges[1].mask));
    if (auto r0 = filter_register(x, d.ranges[0])) {
      channel[byte_high_cut] = *r0;
      channel[byte_flags] |= d.ranges[0].mask;
    } else {
      // Sub-range 1 takes every frequency sub-range 0 cannot hold.
      if (auto r1 = round_even(static_cast<double>(x) * 256.0 * static_cast<double>(d.ranges[1].coefficient)))
        channel[byte_high_cut] = static_cast<std::uint8_t>(*r1);
      // The select bit is set whether or not the register converts. When it does not convert,
      // byte_high_cut keeps its old value.
      channel[byte_flags] |= d.ranges[1].mask;
    }
  }
  return n;
}

std::int32_t decode_high_cut(const THighCutDescriptor& d, const std::uint8_t* channel) {
  const std::uint8_t m = channel[byte_flags] & (d.ranges[0].mask | d.ranges[1].mask);
  for (const auto& s : d.ranges)
    if (s.mask == m) return filter_value(channel[byte_high_cut], s, 1000.0);
  return 0;
}

// Low-cut codes have five decimals: 150000 formats as "1.5" and 100000 as "1".
std::string format_low_cut(std::int32_t code) { return format_fixed(code, 100000, 5); }
std::string format_high_cut(std::int32_t code) { return format_fixed(code, 1000, 3); }

std::int32_t parse_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // Only one sign is accepted, so "+-5" fails the digit check and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A blank or sign-only text gives 0.
  if (i == text.size()) return 0;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    v = v * 10 + (text[i] - '0');
    // 2^31 itself is let through so that "-2147483648" parses. "2147483648" is then rejected by
    // the range check below.
    if (v > std::int64_t{1} << 31) return 0;
  }
  if (negative) v = -v;
  return v < i32_min || v > i32_max ? 0 : static_cast<std::int32_t>(v);
}

std::int32_t low_cut_from_text(std::string_view text) {
  const std::size_t point = text.find('.');
  // npos passes the whole text as the integer part. Example: "12.345" gives 12 * 100000 +
  // parse_decimal("34500") = 1234500. Decimals past the fifth are cut off, not rounded.
  std::int64_t code = std::int64_t{parse_decimal(text.substr(0, point))} * 100000;
  if (point != std::string_view::npos) {
    std::string frac(text.substr(point + 1, 5));
    frac.resize(5, '0');
    code += parse_decimal(frac);
  }
  return saturate(code);
}

std::int32_t high_cut_from_number(double hz) {
  // Example: 1.5 Hz gives 1500, and 0.0005 Hz gives 0.5, which rounds to 0 with halves to even.
  const double v = hz * 1000.0;
  if (std::isnan(v)) return 0;
  // Saturation is decided before rounding. Any v strictly between the limits rounds to a value
  // within them, so the round_even result below always holds a value.
  if (v <= i32_min) return std::numeric_limits<std::int32_t>::min();
  if (v >= i32_max) return std::numeric_limits<std::int32_t>::max();
  return *round_even(v);
}

std::optional<double> plain_decimal(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Up to 18 significant digits are kept exactly; later ones only move the
  // decimal exponent (before the point) or are dropped (after it).
  std::uint64_t digits = 0;
  // kept counts significant digits, excluding leading zeros. exponent is the power of ten applied
  // to digits at the end. seen counts every digit so that a text with no digits is refused.
  int kept = 0, exponent = 0, seen = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++seen;
    if (kept < 18) {
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      if (digits != 0) ++kept;
      // Each kept digit after the point shifts the value one decimal place: "12.5" gives digits
      // 125 and exponent -1, so 125 / 10 = 12.5.
      if (point) --exponent;
    } else if (!point) {
      ++exponent;
    }
  }
  // Empty text, a lone sign or a lone "." has no digits.
  if (seen == 0) return std::nullopt;
  // With up to 15 significant digits and 22 decimals both operands are
  // exact, so the one division gives the nearest double to the text.
  double power = 1;
  for (int i = 0; i < std::abs(exponent); ++i) power *= 10;
  const double value = exponent < 0 ? static_cast<double>(digits) / power : static_cast<double>(digits) * power;
  return negative ? -value : value;
}

}  // namespace orvo::caps
