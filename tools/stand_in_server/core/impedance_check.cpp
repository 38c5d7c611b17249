/*
 * Works out which amplifier a simulated impedance check runs on and the readings each step of that
 * check reports. The readings are computed from the step number alone, so no state is kept between
 * calls.
 */
#include "impedance_check.h"

#include "core/object_id.h"

namespace stand_in {

using namespace orvo::impl;

std::int32_t checked_amplifier(std::int32_t object) {
  const std::uint8_t kind = KindOf(object);
  // The kind alone decides whether the ID carries an amplifier, and -1 is ruled out first whatever
  // KindOf makes of it.
  const bool has_amplifier = object != -1 && (kind == KindAmplifier || kind == KindChannel ||
                                              kind == KindChannelProperty || kind == KindAmplifierProperty ||
                                              kind == KindElectrode || kind == KindChannels || kind == KindFunctions);
  return PackObjectID(KindAmplifier, 0, has_amplifier ? AmplifierOf(object) : 0, 0);
}

std::array<std::uint8_t, 16> impedance_readings(unsigned step) {
  // A triangle wave from 10 to 90 and back, each electrode a little ahead
  // of the one before it.
  constexpr unsigned period = 80;
  std::array<std::uint8_t, 16> readings{};
  for (unsigned i = 0; i < readings.size(); ++i) {
    // Each step moves every electrode 7 places along the 80-place wave, and each electrode starts
    // 17 places ahead of the one before it. Since 7 is odd, `at` and `at + 7` never mirror each
    // other about 0 or 40, so no reading repeats from one step to the next. For example, at step 0
    // electrode 1 reads 44, and at step 1 it reads 58.
    const unsigned at = (step * 7 + i * 17) % period;
    // Rising half: 10 + 2·at gives 10..88. Falling half: 10 + 2·(80 − at) gives 90..12.
    readings[i] = static_cast<std::uint8_t>(10 + 2 * (at < period / 2 ? at : period - at));
  }
  return readings;
}

}  // namespace stand_in
