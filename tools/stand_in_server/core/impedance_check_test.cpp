// The stand-in's impedance check: the amplifier it runs on and readings that
// change at every step without ever saying "off" or "error".
#include <gtest/gtest.h>

#include "core/impedance_check.h"
#include "core/object_id.h"

using namespace orvo::impl;
using stand_in::checked_amplifier;
using stand_in::impedance_readings;

TEST(ImpedanceCheck, RunsOnTheAmplifierOfTheCheckedNode) {
  const ObjectID second = PackObjectID(KindAmplifier, 0, 1, 0);
  EXPECT_EQ(checked_amplifier(second), second);
  EXPECT_EQ(checked_amplifier(PackObjectID(KindChannel, 0, 1, 3)), second);
  EXPECT_EQ(checked_amplifier(PackObjectID(KindElectrode, 1, 1, 3)), second);
  EXPECT_EQ(checked_amplifier(0), PackObjectID(KindAmplifier, 0, 0, 0));
  EXPECT_EQ(checked_amplifier(-1), PackObjectID(KindAmplifier, 0, 0, 0));
}

TEST(ImpedanceCheck, EveryReadingChangesAtEveryStepAndStaysOnTheScale) {
  for (unsigned step = 0; step < 200; ++step) {
    const auto now = impedance_readings(step), next = impedance_readings(step + 1);
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_NE(now[i], next[i]) << "electrode " << i << " at step " << step;
      EXPECT_GE(now[i], 10);
      EXPECT_LE(now[i], 90);
    }
  }
}
