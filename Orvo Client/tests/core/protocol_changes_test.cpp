// Changes to the protocol libraries without windows: names, copies, moves,
// renames, deletes, comments and stores, each written before it counts and
// each followed by its signals.
#include "core/protocol_changes.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using boost::posix_time::time_from_string;
using Orvo::change_result;
using Orvo::library_write;
using Orvo::protocol_place;
using Orvo::wide_string;

// Counts the stamps handed out so far. SetUp resets it, so each test's first stamp is the fixed
// base time and each later stamp is one second on.
int g_ticks = 0;
// Each call returns the base time plus g_ticks seconds and then increments g_ticks, so two stamps
// taken in order always compare strictly greater; the comment and store tests rely on this with
// EXPECT_GT.
Orvo::stamp ticking_stamp() {
  return {time_from_string("2009-03-04 13:05:06") + boost::posix_time::seconds(g_ticks++), u"Editor"};
}

// One m_relocated emission as recorded by the fixture; an empty to is what a delete sends, while
// moves and renames carry the new place.
struct relocation {
  protocol_place from;
  std::optional<protocol_place> to;
  bool operator==(const relocation& o) const { return from == o.from && to == o.to; }
};

// Replaces both library writers and listens on both signals, recording the library of each write
// call in order, the number of m_changed emissions and every relocation, so each test can check
// exactly which side effects a change produced.
class ProtocolChanges : public ::testing::Test {
 protected:
  Orvo::protocol_libraries libraries;
  std::vector<std::string> writes;  // "common" or "user", in order
  // Setting one to false makes that writer answer not_written. The writer still records its call
  // in writes first, so a refused write still shows in the order checks.
  bool common_writable = true, user_writable = true;
  int changed = 0;
  std::vector<relocation> relocations;

  void SetUp() override {
    g_ticks = 0;
    Orvo::set_stamp_source(ticking_stamp);
    // Each writer ignores the change it is given and only logs and answers, so the in-memory
    // libraries alone show what a change did.
    libraries.m_write_common = [this](const Orvo::library_change&) {
      writes.push_back("common");
      return common_writable ? library_write::written : library_write::not_written;
    };
    libraries.m_write_user = [this](const Orvo::library_change&) {
      writes.push_back("user");
      return user_writable ? library_write::written : library_write::not_written;
    };
    libraries.m_changed.connect([this] { ++changed; });
    libraries.m_relocated.connect([this](const protocol_place& from, const std::optional<protocol_place>& to) {
      relocations.push_back({from, to});
    });
  }
  // Clears the stamp source so nothing after this fixture calls ticking_stamp.
  void TearDown() override { Orvo::set_stamp_source(nullptr); }

  // Fills a library through its own operator[] and bypasses both writers; the copy test's
  // expectations (two writes, two changes after one add and two copies) show this setup adds
  // nothing to writes or changed. The state string is derived from the name, so add(true, u"A")
  // holds "STATE A" and records with different names never compare equal.
  Orvo::protocol& add(bool user, const wide_string& name, const wide_string& comment = u"") {
    Orvo::protocol& p = libraries.library(user)[name];
    p.m_comment = comment;
    p.m_state_string = u"STATE " + name;
    return p;
  }
  // Returns the keys in map order, which is sorted: "Copy [1] of A" comes before "Copy of A"
  // because '[' sorts below 'o'.
  std::vector<wide_string> names(bool user) const {
    std::vector<wide_string> out;
    for (const auto& entry : libraries.library(user).m_protocols) out.push_back(entry.first);
    return out;
  }
};

// A name is invalid when it trims to "untitled" in any letter case or to nothing; any other text
// is valid, so "Untitled 2" and " B " pass and trimming removes tabs, CR and LF as well as spaces.
TEST(ProtocolNames, UntitledInAnyCaseAndBlanksAreNotNames) {
  EXPECT_FALSE(Orvo::is_valid_protocol_name(u"UnTiTlEd"));
  EXPECT_FALSE(Orvo::is_valid_protocol_name(u"  untitled\t"));
  EXPECT_FALSE(Orvo::is_valid_protocol_name(u" \t "));
  EXPECT_FALSE(Orvo::is_valid_protocol_name(u""));
  EXPECT_TRUE(Orvo::is_valid_protocol_name(u"Untitled 2"));
  EXPECT_TRUE(Orvo::is_valid_protocol_name(u" B "));
  EXPECT_EQ(Orvo::trim_protocol_name(u" \tSleep study \r\n"), u"Sleep study");
}

// The first copy name is "Copy of A"; while it and the bracketed "[1]" and "[2]" forms are taken,
// the counter moves on to the first free one, "[3]".
TEST(ProtocolNames, CopyNamesCountUpWhileTaken) {
  Orvo::protocols library;
  EXPECT_EQ(Orvo::make_copy_name(library, u"A"), u"Copy of A");
  library[u"Copy of A"];
  library[u"Copy [1] of A"];
  library[u"Copy [2] of A"];
  EXPECT_EQ(Orvo::make_copy_name(library, u"A"), u"Copy [3] of A");
}

// The second copy cannot use "Copy of A" and so becomes "Copy [1] of A". Both copies compare equal
// to the original, stamps included, so copying takes no new stamp. Each copy writes only the user
// library once, and no relocation is sent because the source stays where it was.
TEST_F(ProtocolChanges, CopyingTwiceKeepsTheStampsAndWritesOnlyThatLibrary) {
  const Orvo::protocol original = add(true, u"A", u"note");
  EXPECT_TRUE(Orvo::copy_protocol(libraries, true, u"A"));
  EXPECT_TRUE(Orvo::copy_protocol(libraries, true, u"A"));
  EXPECT_EQ(names(true), (std::vector<wide_string>{u"A", u"Copy [1] of A", u"Copy of A"}));
  EXPECT_EQ(libraries.m_user.m_protocols.at(u"Copy of A"), original);
  EXPECT_EQ(libraries.m_user.m_protocols.at(u"Copy [1] of A"), original);
  EXPECT_EQ(writes, (std::vector<std::string>{"user", "user"}));
  EXPECT_EQ(changed, 2);
  EXPECT_TRUE(relocations.empty());
}

// Common already holds A, so the moved record is stored there under its copy name. The common
// writer is called before the user one, and the single relocation points from (user, A) to
// (common, Copy of A).
TEST_F(ProtocolChanges, MovingOntoATakenNameStoresACopyNameAndWritesTheTargetFirst) {
  const Orvo::protocol moved = add(true, u"A", u"mine");
  add(false, u"A", u"shared");
  EXPECT_TRUE(Orvo::move_protocol(libraries, u"A", true));
  EXPECT_TRUE(names(true).empty());
  EXPECT_EQ(names(false), (std::vector<wide_string>{u"A", u"Copy of A"}));
  EXPECT_EQ(libraries.m_common.m_protocols.at(u"Copy of A"), moved);
  EXPECT_EQ(writes, (std::vector<std::string>{"common", "user"}));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(relocations, (std::vector<relocation>{{{true, u"A"}, protocol_place{false, u"Copy of A"}}}));
}

// The target write fails first, so the user writer is never asked. unwritten_user stays false,
// both libraries are as before and no signal fires.
TEST_F(ProtocolChanges, AMoveTheTargetCannotHoldChangesNothing) {
  const Orvo::protocol moved = add(true, u"A");
  common_writable = false;
  const change_result r = Orvo::move_protocol(libraries, u"A", true);
  EXPECT_EQ(r.status, change_result::not_written);
  EXPECT_FALSE(r.unwritten_user);
  EXPECT_TRUE(libraries.m_common.m_protocols.empty());
  EXPECT_EQ(libraries.m_user.m_protocols.at(u"A"), moved);
  EXPECT_EQ(writes, (std::vector<std::string>{"common"}));
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(relocations.empty());
}

// The common write succeeded, so changed fires once, but the user write failed and A stays in both
// libraries. unwritten_user reports the source that still holds it, and no relocation is sent
// because nothing left the source.
TEST_F(ProtocolChanges, AMoveTheSourceCannotLetGoLeavesTheProtocolInBoth) {
  const Orvo::protocol moved = add(true, u"A");
  user_writable = false;
  const change_result r = Orvo::move_protocol(libraries, u"A", true);
  EXPECT_EQ(r.status, change_result::not_written);
  EXPECT_TRUE(r.unwritten_user);
  EXPECT_EQ(libraries.m_user.m_protocols.at(u"A"), moved);
  EXPECT_EQ(libraries.m_common.m_protocols.at(u"A"), moved);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(relocations.empty());
}

// Against A and B: "UnTiTlEd" is invalid, "   " is blank, "A" is the current name, " B " trims to
// the taken B, and "Missing" renames a source "Gone" that does not exist. Each is refused before
// any writer is called.
TEST_F(ProtocolChanges, RenameRefusesUntitledBlanksTheCurrentATakenOrAMissingName) {
  add(false, u"A");
  add(false, u"B");
  for (const wide_string& name : {u"UnTiTlEd", u"   ", u"A", u" B ", u"Missing"}) {
    const wide_string old_name = name == u"Missing" ? u"Gone" : u"A";
    EXPECT_EQ(Orvo::rename_protocol(libraries, false, old_name, name).status, change_result::refused)
        << std::string(name.begin(), name.end());
  }
  EXPECT_EQ(names(false), (std::vector<wide_string>{u"A", u"B"}));
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(changed, 0);
}

// The new name is trimmed before it is stored and the record itself is unchanged, so a rename
// takes no new stamp. The relocation stays within common, from A to B.
TEST_F(ProtocolChanges, RenameStoresTheTrimmedNameAndTellsWhereTheProtocolWent) {
  const Orvo::protocol record = add(false, u"A");
  EXPECT_TRUE(Orvo::rename_protocol(libraries, false, u"A", u" B "));
  EXPECT_EQ(names(false), (std::vector<wide_string>{u"B"}));
  EXPECT_EQ(libraries.m_common.m_protocols.at(u"B"), record);
  EXPECT_EQ(writes, (std::vector<std::string>{"common"}));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(relocations, (std::vector<relocation>{{{false, u"A"}, protocol_place{false, u"B"}}}));
}

// A delete relocates to no place. Deleting the same name a second time is refused because it is no
// longer there.
TEST_F(ProtocolChanges, DeleteTellsThatTheProtocolIsGone) {
  add(true, u"A");
  EXPECT_TRUE(Orvo::delete_protocol(libraries, true, u"A"));
  EXPECT_TRUE(names(true).empty());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(relocations, (std::vector<relocation>{{{true, u"A"}, std::nullopt}}));
  EXPECT_EQ(Orvo::delete_protocol(libraries, true, u"A").status, change_result::refused);
}

// Setting a comment takes a new modified stamp from the stamp source and keeps the created stamp.
// When the writer then refuses, the record goes back to the last written state, and changed counts
// only the first comment.
TEST_F(ProtocolChanges, ACommentGetsANewModifiedStampAndAnUnwrittenOneIsUndone) {
  const Orvo::protocol before = add(true, u"A", u"old");
  EXPECT_TRUE(Orvo::set_protocol_comment(libraries, true, u"A", u"new"));
  const Orvo::protocol& after = libraries.m_user.m_protocols.at(u"A");
  EXPECT_EQ(after.m_comment, u"new");
  EXPECT_GT(after.m_modified_time, before.m_modified_time);
  EXPECT_EQ(after.m_created_time, before.m_created_time);
  const Orvo::protocol commented = after;
  user_writable = false;
  EXPECT_EQ(Orvo::set_protocol_comment(libraries, true, u"A", u"lost").status, change_result::not_written);
  EXPECT_EQ(libraries.m_user.m_protocols.at(u"A"), commented);
  EXPECT_EQ(changed, 1);
}

// Storing under an existing name replaces the state string but keeps the stored comment "kept"
// instead of the working one. The modified stamp is newer than the working record's, and a blank
// name is refused, so changed stays at 1.
TEST_F(ProtocolChanges, StoreKeepsTheStoredCommentUnderTheTrimmedName) {
  add(false, u"Night", u"kept");
  Orvo::protocol working;
  working.m_state_string = u"WORKING";
  working.m_comment = u"dropped";
  EXPECT_TRUE(Orvo::store_protocol(libraries, false, u" Night ", working));
  const Orvo::protocol& stored = libraries.m_common.m_protocols.at(u"Night");
  EXPECT_EQ(stored.m_state_string, u"WORKING");
  EXPECT_EQ(stored.m_comment, u"kept");
  EXPECT_GT(stored.m_modified_time, working.m_modified_time);
  EXPECT_EQ(Orvo::store_protocol(libraries, false, u"  ", working).status, change_result::refused);
  EXPECT_EQ(changed, 1);
}

// The common writer refuses, so the new protocol is not left in the library and no change is
// signalled.
TEST_F(ProtocolChanges, AStoreThatCannotBeWrittenIsNotSaved) {
  common_writable = false;
  Orvo::protocol working;
  EXPECT_EQ(Orvo::store_protocol(libraries, false, u"New", working).status, change_result::not_written);
  EXPECT_FALSE(libraries.m_common.contains(u"New"));
  EXPECT_EQ(changed, 0);
}

// The writer's exception reaches the caller unchanged, and the user library compares equal to the
// snapshot taken before the copy, so the inserted copy is gone again.
TEST_F(ProtocolChanges, AWriterThatThrowsLeavesTheLibraryAsItWas) {
  add(true, u"A");
  const Orvo::protocols before = libraries.m_user;
  libraries.m_write_user = [](const Orvo::library_change&) -> library_write { throw std::runtime_error("disk"); };
  EXPECT_THROW(Orvo::copy_protocol(libraries, true, u"A"), std::runtime_error);
  EXPECT_EQ(libraries.m_user, before);
  EXPECT_EQ(changed, 0);
}

}  // namespace
