// The table of open port engines: shared by name in any letter case,
// counted uses, attach-only, 32 slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/active_servers.h"

namespace {
struct engine {
  std::string name;
};
using table = rasper::active_servers<engine>;

// Owns every engine it makes, so the pointers handed to the table stay valid for the whole test; a
// nonzero fail_with makes it report that code and return null instead.
struct opener {
  std::vector<std::unique_ptr<engine>> made;
  std::int32_t fail_with = 0;
  engine* operator()(const std::string& name, std::int32_t& error) {
    if (fail_with) {
      error = fail_with;
      return nullptr;
    }
    made.push_back(std::make_unique<engine>(engine{name}));
    return made.back().get();
  }
};
}  // namespace

TEST(ActiveServers, PortNamesCompareWithoutRegardToCase) {
  EXPECT_TRUE(rasper::same_port_name("com5", "COM5"));
  EXPECT_FALSE(rasper::same_port_name("COM5", "COM51"));
  EXPECT_FALSE(rasper::same_port_name("COM5", "COM6"));
}

TEST(ActiveServers, APortNameMeansItsDeviceWithoutPrefixBlanksOrColonAndOpensAsADevicePath) {
  // ' \\.\com5: ' loses its leading blank, then the prefix, then the trailing blank and colon, and
  // is upper-cased to COM5.
  for (const char* name : {"COM5", "com5", "\\\\.\\COM5", "COM5:", "COM5 ", " \\\\.\\com5: "})
    EXPECT_EQ(rasper::device_name(name), "COM5") << name;
  EXPECT_EQ(rasper::device_name("COM51"), "COM51");
  // The name holds a NUL at index 4 among six bytes, so it is refused.
  EXPECT_EQ(rasper::device_name(std::string("COM5\0X", 6)), std::nullopt);
  // The blanks and the colon are all trimmed away, leaving nothing, so there is no device.
  EXPECT_EQ(rasper::device_name(" : "), std::nullopt);
  EXPECT_EQ(rasper::device_path("COM12"), "\\\\.\\COM12");
}

TEST(ActiveServers, TwoNamesInDifferentCaseShareOneEngineThatLeavesWithItsLastUse) {
  table t;
  opener open;
  // com5 opens with one use; COM5 then matches it and raises the uses to 2 without calling the
  // opener again.
  const auto first = t.find_or_open("com5", false, std::ref(open));
  const auto second = t.find_or_open("COM5", false, std::ref(open));
  EXPECT_EQ(first.what, table::status::opened);
  EXPECT_EQ(second.what, table::status::found);
  EXPECT_EQ(first.engine, second.engine);
  EXPECT_EQ(open.made.size(), 1u);
  EXPECT_EQ(t.uses(first.engine), 2u);
  // The first release leaves one use; the second empties the slot, so an attach-only search
  // afterwards finds nothing.
  EXPECT_FALSE(t.release(first.engine));
  EXPECT_TRUE(t.release(first.engine));
  EXPECT_EQ(t.find_or_open("COM5", true, std::ref(open)).what, table::status::not_open);
}

TEST(ActiveServers, AttachOnlyFindsOnlyAnOpenEngine) {
  table t;
  opener open;
  EXPECT_EQ(t.find_or_open("COM5", true, std::ref(open)).what, table::status::not_open);
  EXPECT_TRUE(open.made.empty());
  t.find_or_open("COM5", false, std::ref(open));
  EXPECT_EQ(t.find_or_open("com5", true, std::ref(open)).what, table::status::found);
}

TEST(ActiveServers, AFailedOpenTakesNoSlotAndReportsTheOpenersError) {
  table t;
  opener open;
  open.fail_with = 0x80070002;
  // A failing opener leaves no slot taken, so the same name opens once the opener succeeds.
  const auto r = t.find_or_open("COM9", false, std::ref(open));
  EXPECT_EQ(r.what, table::status::failed);
  EXPECT_EQ(r.error, static_cast<std::int32_t>(0x80070002));
  open.fail_with = 0;
  EXPECT_EQ(t.find_or_open("COM9", false, std::ref(open)).what, table::status::opened);
}

TEST(ActiveServers, ThirtyTwoPortsFitAndTheThirtyThirdIsRefused) {
  table t;
  opener open;
  // COM0 to COM31 take every slot.
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(t.find_or_open("COM" + std::to_string(i), false, std::ref(open)).what, table::status::opened);
  const auto full = t.find_or_open("COM99", false, std::ref(open));
  // The name search runs before the free-slot search, so a full table refuses COM99 yet still
  // finds an open name such as com7.
  EXPECT_EQ(full.what, table::status::full);
  // An open port is still found.
  EXPECT_EQ(t.find_or_open("com7", false, std::ref(open)).what, table::status::found);
  // made[3] is COM3's engine with a single use, so this release frees its slot for COM99.
  t.release(open.made[3].get());
  EXPECT_EQ(t.find_or_open("COM99", false, std::ref(open)).what, table::status::opened);
}
