// What the stand-in's impedance check measures: which amplifier a check of
// an object runs on, and the readings it reports at each step, which wander
// through the whole scale so that every zone of an electrode's level bar is
// seen.
#pragma once

#include <array>
#include <cstdint>

namespace stand_in {

// The object ID of the amplifier a check of `object` runs on: the
// amplifier of an amplifier, channel or electrode node; the first amplifier
// for the state (0), the system (-1) or anything without an amplifier.
std::int32_t checked_amplifier(std::int32_t object);

// The 16 readings of one step of a check (electrode i of the amplifier:
// channel i / 2, positive when i is even), each a value of the scale, never
// "off" (0xFF) or "error" (0xFE); the next step changes every one.
std::array<std::uint8_t, 16> impedance_readings(unsigned step);

}  // namespace stand_in
