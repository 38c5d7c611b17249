// The three data files over an in-memory disk: start and exit orders, log
// lines, ".old" and ".unread" copies, failed writes and the change slots.
#include "core/record_archive.h"
#include "core/settings_files.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using Orvo::failure_code;
using Orvo::wide_string;
// Short name for the writer result most tests expect.
constexpr Orvo::library_write written = Orvo::library_write::written;

// Keeps every file in a map from path to bytes. Its flags let a test make reads, writes, copies,
// creations or folder lookups fail on demand.
class memory_disk : public Orvo::settings_disk {
 public:
  std::map<wide_string, std::string> files;
  // A path in held_open reads as failed with the reason "in use". A path in folders makes
  // create_file report the name as taken even though no file is there.
  std::set<wide_string> held_open, folders;  // paths that cannot be opened, or are folders
  std::optional<std::string> builtin;
  // Leaves the first half of the content at the path and returns false, so a test can tell when
  // partial output is left behind. AFailedWriteChangesNeitherTheFileNorOld expects the whole map
  // unchanged afterwards.
  bool fail_write = false;  // writes half the content, then fails
  bool fail_copy = false;
  bool fail_create = false;
  bool folder_throws = false;
  // Counts every read_file call, including failed ones; the -b test expects zero.
  int reads = 0;

  // Both folder lookups go through folder(), so folder_throws makes each of them throw.
  wide_string user_data_folder() override { return folder(u"U:"); }
  wide_string common_data_folder() override { return folder(u"C:"); }
  wide_string product_file(const wide_string& base, const wide_string& name) override {
    return base + u"\\Quarnell\\Orvo\\" + name;
  }
  // A missing file returns a default-built file_content. A held-open file returns failed with a
  // reason, even when the map has bytes for it.
  Orvo::file_content read_file(const wide_string& path) override {
    ++reads;
    Orvo::file_content content;
    const auto found = files.find(path);
    if (held_open.count(path)) {
      content.status = Orvo::file_content::failed;
      content.reason = u"in use";
    } else if (found != files.end()) {
      content.status = Orvo::file_content::read;
      content.bytes = found->second;
    }
    return content;
  }
  bool write_file(const wide_string& path, const std::string& content) override {
    files[path] = fail_write ? content.substr(0, content.size() / 2) : content;
    return !fail_write;
  }
  // Checks taken before fail_create, so an occupied name is reported as taken even while creation
  // is set to fail. The numbered copies aside depend on this order.
  creation create_file(const wide_string& path, const std::string& content) override {
    if (files.count(path) || folders.count(path)) return creation::taken;
    if (fail_create) return creation::failed;
    files[path] = content;
    return creation::created;
  }
  // Fails when fail_copy is set or the source does not exist, and otherwise overwrites the target.
  bool copy_file(const wide_string& from, const wide_string& to) override {
    if (fail_copy || !files.count(from)) return false;
    files[to] = files[from];
    return true;
  }
  // Moves the bytes to the target and drops the source. files.at throws std::out_of_range if the
  // source is missing.
  bool replace_file(const wide_string& from, const wide_string& to) override {
    files[to] = files.at(from);
    files.erase(from);
    return true;
  }
  void remove_file(const wide_string& path) override { files.erase(path); }
  wide_string last_error() override { return u"disk full"; }
  std::optional<std::string> builtin_session() override { return builtin; }

 private:
  wide_string folder(const wide_string& base) {
    if (folder_throws) throw std::runtime_error("get_folder_path");
    return base;
  }
};

// These paths are what product_file builds from the two folders, and log lines are compared
// against them.
const wide_string options = u"U:\\Quarnell\\Orvo\\options.xml";
const wide_string user_file = u"U:\\Quarnell\\Orvo\\protocols.xml";
const wide_string common_file = u"C:\\Quarnell\\Orvo\\protocols.xml";

using log_line = std::tuple<wide_string, int, std::int32_t>;

std::string library_text(const Orvo::protocols& library) {
  std::ostringstream out;
  Orvo::write_library(out, library);
  return out.str();
}

std::string session_text(const Orvo::session_data& session) {
  std::ostringstream out;
  Orvo::write_session(out, session);
  return out.str();
}

// files is declared last because members are built in declaration order, so the session,
// libraries, disk and lines it refers to already exist when it is constructed.
class SettingsFiles : public ::testing::Test {
 protected:
  memory_disk disk;
  Orvo::session_data session;
  Orvo::protocol_libraries libraries;
  std::vector<log_line> lines;
  Orvo::settings_files files{session, libraries, disk, [this](const wide_string& text, int level, std::int32_t code) {
                               lines.emplace_back(text, level, code);
                             }};

  // Sets two values that differ from the defaults, so a test can tell that the built-in session
  // was used.
  Orvo::session_data builtin_session() {
    Orvo::session_data s;
    s.m_wndSplitHorPos = 458;
    s.m_protocol_manager_splitter_pos = 114;
    return s;
  }
};

// With no files on disk the user session fails and the built-in one is used. Each library then
// fails to load, common before user.
TEST_F(SettingsFiles, FirstRunLogsTheBuiltInSessionAndEmptyLibraries) {
  disk.builtin = session_text(builtin_session());
  files.start(false);
  const std::vector<log_line> expected = {
      {u"Opening user session data: " + options, 1, 0},
      {u"Failed to open user session data", 2, failure_code},
      {u"Opening in-built session data", 1, 0},
      {u"Failed to load protocol data: " + common_file, 2, failure_code},
      {u"Failed to load protocol data: " + user_file, 2, failure_code},
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(session.m_loaded);
  EXPECT_EQ(session.m_wndSplitHorPos, 458);
}

// Before the usual lines of a failed read, an Error says in words what is
// wrong with the file and where it is kept.
TEST_F(SettingsFiles, ADamagedSessionIsKeptAsideAndWithoutABuiltInSessionTheDefaultsStand) {
  // The first 300 bytes of a valid session, so the reader runs out of input inside the record.
  const std::string cut = session_text(builtin_session()).substr(0, 300);
  disk.files[options] = cut;
  // builtin is not set, so the built-in read also fails and the session stays at its defaults. The
  // damaged file is copied to ".unread" byte for byte.
  files.LoadSessionData();
  const std::vector<log_line> expected = {
      {u"Opening user session data: " + options, 1, 0},
      {options + u" is damaged (it ends early); kept as " + options + u".unread", 3, failure_code},
      {u"Failed to open user session data", 2, failure_code},
      {u"Opening in-built session data", 1, 0},
      {u"Failed to load ANY session data", 2, failure_code}};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(session, Orvo::session_data{});
  EXPECT_EQ(disk.files[options + u".unread"], cut);
}

TEST_F(SettingsFiles, ReadFilesFillTheSessionAndBothLibrariesAndFireTheSignal) {
  Orvo::session_data stored = builtin_session();
  stored.m_last_protocol_name = u"P";
  disk.files[options] = session_text(stored);
  Orvo::protocols common, user;
  common[u"Shared"].m_comment = u"c";
  user[u"Mine"].m_comment = u"u";
  disk.files[common_file] = library_text(common);
  disk.files[user_file] = library_text(user);
  int fired = 0;
  libraries.m_changed.connect([&] { ++fired; });
  files.start(false);
  EXPECT_EQ(session.m_last_protocol_name, u"P");
  EXPECT_EQ(libraries.m_common, common);
  EXPECT_EQ(libraries.m_user, user);
  // Each successful library read fires m_changed once, so two reads give 2.
  EXPECT_EQ(fired, 2);
  const std::vector<log_line> expected = {{u"Opening user session data: " + options, 1, 0},
                                          {u"Opened protocol data: " + common_file, 1, 0},
                                          {u"Opened protocol data: " + user_file, 1, 0}};
  EXPECT_EQ(lines, expected);
}

TEST_F(SettingsFiles, TwoSavesLeaveTheFirstInOld) {
  files.start(false);
  // Puts a session file in place and loads it, so the saves below start from a file that was read.
  disk.files[options] = session_text(session);  // as if read at start
  files.LoadSessionData();
  session.m_wndSplitPos = 1;
  files.SaveSessionData();
  const std::string first = disk.files[options];
  session.m_wndSplitPos = 2;
  files.SaveSessionData();
  // The second save moves the first saved file to ".old", and no ".new" file is left behind.
  EXPECT_EQ(disk.files[options + u".old"], first);
  EXPECT_NE(disk.files[options], first);
  EXPECT_FALSE(disk.files.count(options + u".new"));
}

// A failed copy to ".old" adds no log line and creates no ".old"; the save goes on.
TEST_F(SettingsFiles, AFailedCopyToOldIsSilent) {
  disk.files[options] = session_text(session);
  files.LoadSessionData();
  lines.clear();
  disk.fail_copy = true;
  files.SaveSessionData();
  EXPECT_EQ(lines, (std::vector<log_line>{{u"Saving user session data: " + options, 1, 0}}));
  EXPECT_FALSE(disk.files.count(options + u".old"));
}

TEST_F(SettingsFiles, AFailedWriteChangesNeitherTheFileNorOld) {
  libraries.m_user[u"A"];
  disk.files[user_file] = library_text(libraries.m_user);
  // Loads the user library from the file so the later saves start from a file that was read.
  files.LoadProtocols(u"U:", libraries.m_user);
  libraries.m_user[u"B"];
  files.SaveUserProtocols();
  const auto before = disk.files;
  libraries.m_user[u"C"];
  disk.fail_write = true;
  lines.clear();
  // The failed save leaves every file, ".old" included, as the snapshot had them, and logs a
  // single line.
  files.SaveUserProtocols();
  EXPECT_EQ(disk.files, before);
  EXPECT_EQ(lines, (std::vector<log_line>{{u"Failed to save protocol data: " + user_file, 3, failure_code}}));
}

// Every folder lookup throws, so each step logs its failure with an empty path and the run
// continues. exit saves both libraries before the session.
TEST_F(SettingsFiles, FolderFailuresAreLoggedAndTheRunGoesOn) {
  disk.folder_throws = true;
  files.start(false);
  files.exit();
  const std::vector<log_line> expected = {
      {u"Failed to open user session data", 2, failure_code}, {u"Opening in-built session data", 1, 0},
      {u"Failed to load ANY session data", 2, failure_code},  {u"Failed to load protocol data: ", 2, failure_code},
      {u"Failed to load protocol data: ", 2, failure_code},   {u"Failed to save protocol data: ", 3, failure_code},
      {u"Failed to save protocol data: ", 3, failure_code},   {u"Failed to save session data", 3, failure_code},
  };
  EXPECT_EQ(lines, expected);
}

// With -b no file is read, the session stays unloaded and only the warning is logged. On exit each
// existing file is first kept as ".unread" and then written over, no ".old" is made, and the
// session is marked loaded.
TEST_F(SettingsFiles, SwitchBReadsNothingAndKeepsTheOldFilesAsUnread) {
  disk.files[options] = "old session";
  disk.files[common_file] = "old common";
  disk.files[user_file] = "old user";
  files.start(true);
  EXPECT_EQ(disk.reads, 0);
  EXPECT_FALSE(session.m_loaded);
  EXPECT_EQ(lines, (std::vector<log_line>{{u"Not loading data files due to command line option -b. Existing data "
                                           u"files will be overwitten.",
                                           2, 0}}));
  files.exit();
  EXPECT_EQ(disk.files[common_file + u".unread"], "old common");
  EXPECT_EQ(disk.files[user_file + u".unread"], "old user");
  EXPECT_EQ(disk.files[options + u".unread"], "old session");
  EXPECT_EQ(disk.files[common_file], library_text(Orvo::protocols{}));
  EXPECT_EQ(disk.files[options], session_text(session));
  EXPECT_FALSE(disk.files.count(options + u".old"));
  EXPECT_TRUE(session.m_loaded);
  // lines[1] is the first line after the -b warning, so the common library is kept aside before
  // the others.
  EXPECT_EQ(std::get<0>(lines[1]), u"Kept previous data file as: " + common_file + u".unread");
}

// The writers are empty until start installs them. The user writer saves the changed user library
// and logs once, while the common writer answers written without touching the file or making an
// ".old", because the common library did not change.
TEST_F(SettingsFiles, WritersComeAtStartWriteOnlyAChangedLibraryAndGoWithTheFiles) {
  EXPECT_FALSE(libraries.m_write_user);
  disk.files[common_file] = library_text(libraries.m_common);
  disk.files[user_file] = library_text(Orvo::protocols{});
  files.start(false);
  const auto common_before = disk.files[common_file];
  libraries.m_user[u"New"];
  lines.clear();
  EXPECT_EQ(libraries.m_write_user({}), written);
  EXPECT_EQ(libraries.m_write_common({}), written);
  EXPECT_EQ(lines, (std::vector<log_line>{{u"Saved protocol data: " + user_file, 1, 0}}));
  EXPECT_EQ(disk.files[common_file], common_before);
  EXPECT_FALSE(disk.files.count(common_file + u".old"));
  disk.fail_write = true;
  libraries.m_user[u"Another"];
  EXPECT_EQ(libraries.m_write_user({}), Orvo::library_write::not_written);
  {
    // A second settings_files started and destroyed here leaves m_write_common empty, so
    // destroying a settings_files removes the writers from the shared libraries.
    Orvo::settings_files other(session, libraries, disk, {});
    other.start(true);
  }
  EXPECT_FALSE(libraries.m_write_common);
}

// While the library comes from a read that failed part-way its ".old"
// keeps the last complete generation, which is also kept aside for later runs.
TEST_F(SettingsFiles, APartialLibraryKeepsItsLastCompleteCopy) {
  // The size in B's record is raised to 2000000000, so the read stops at B and keeps A. The ".old"
  // file already on disk holds the complete text.
  Orvo::protocols stored;
  stored[u"A"];
  stored[u"B"].m_state_string = u"XY";
  const std::string complete = library_text(stored);
  std::string text = complete;
  text.replace(text.rfind("<size>2</size>"), 14, "<size>2000000000</size>");
  disk.files[user_file] = text;
  disk.files[user_file + u".old"] = complete;
  files.start(false);
  EXPECT_TRUE(libraries.m_user.contains(u"A"));
  EXPECT_FALSE(libraries.m_user.contains(u"B"));
  const std::vector<log_line> last = {
      {user_file + u" is damaged (a text size in it is larger than the file); kept as " + user_file +
           u".unread; the last complete copy is kept as " + user_file + u".complete",
       3, failure_code},
      {u"Failed to load protocol data: " + user_file, 2, failure_code}};
  EXPECT_EQ(std::vector<log_line>(lines.end() - 2, lines.end()), last);
  libraries.m_user[u"C"];
  // The saves keep ".old" at the last complete copy instead of the partial library, and the
  // damaged file stays in ".unread" with the complete copy in ".complete".
  EXPECT_EQ(files.SaveUserProtocols(), written);
  libraries.m_user[u"D"];
  EXPECT_EQ(files.SaveUserProtocols(), written);
  EXPECT_EQ(disk.files[user_file + u".unread"], text);
  EXPECT_EQ(disk.files[user_file + u".old"], complete);
  EXPECT_EQ(disk.files[user_file + u".complete"], complete);
}

// A file held open by another program is never written over; a change is
// refused as unread until the file can be read, then made to what it holds.
TEST_F(SettingsFiles, ALibraryThatCannotBeOpenedIsLeftAloneUntilItCanBeRead) {
  // The held-open file is never written over. A change through the writer is answered not_read,
  // and exit returns the message naming the last good copies.
  Orvo::protocols stored;
  stored[u"Kept"];
  disk.files[user_file] = library_text(stored);
  disk.held_open.insert(user_file);
  files.start(false);
  const std::vector<log_line> last = {
      {user_file + u" could not be read (in use); it is not written over until it can be read", 3, failure_code},
      {u"Failed to load protocol data: " + user_file, 2, failure_code}};
  EXPECT_EQ(std::vector<log_line>(lines.end() - 2, lines.end()), last);
  // Returns whether New was inserted. Once the file can be read, the change is applied to the
  // library read from the file, which lacks New, so it returns true.
  const auto add = [](Orvo::protocols& l) { return l.m_protocols.emplace(u"New", Orvo::protocol{}).second; };
  libraries.m_user[u"New"];
  EXPECT_EQ(libraries.m_write_user(add), Orvo::library_write::not_read);
  EXPECT_EQ(files.exit(), std::vector<wide_string>{user_file + u": its last good copies are the file as it was and " +
                                                   user_file + u".old"});
  EXPECT_EQ(disk.files[user_file], library_text(stored));
  disk.held_open.clear();
  // After the file is released, the write reads "Kept" back from the file, applies the change on
  // top, writes the result and keeps the old bytes as ".old".
  EXPECT_EQ(libraries.m_write_user(add), written);
  EXPECT_TRUE(libraries.m_user.contains(u"Kept"));
  EXPECT_TRUE(libraries.m_user.contains(u"New"));
  EXPECT_EQ(disk.files[user_file], library_text(libraries.m_user));
  EXPECT_EQ(disk.files[user_file + u".old"], library_text(stored));
}

// A second client wrote the library since this run read it: the change is
// made to what the file holds, or refused when it cannot be.
TEST_F(SettingsFiles, ALibraryChangedOnDiskTakesThisRunsChangeOnTopOfIt) {
  // The file holds an empty library at start, and another writer then adds "Theirs" to it on disk.
  disk.files[user_file] = library_text(Orvo::protocols{});
  files.start(false);
  Orvo::protocols other;
  other[u"Theirs"];
  disk.files[user_file] = library_text(other);
  libraries.m_user[u"Mine"];
  // The comma expression inserts "Mine" and then yields true, meaning the change applied.
  EXPECT_EQ(libraries.m_write_user([](Orvo::protocols& l) { return l[u"Mine"], true; }), written);
  EXPECT_TRUE(libraries.m_user.contains(u"Theirs"));
  EXPECT_EQ(disk.files[user_file], library_text(libraries.m_user));
  other[u"Mine"];
  other.m_protocols.erase(u"Theirs");
  disk.files[user_file] = library_text(other);
  const auto rename_theirs = [](Orvo::protocols& l) { return l.contains(u"Theirs"); };
  // The file now lacks "Theirs", so the change returns false, the write answers not_written, and
  // exit leaves the other writer's file as it is.
  EXPECT_EQ(libraries.m_write_user(rename_theirs), Orvo::library_write::not_written);
  files.exit();
  EXPECT_EQ(disk.files[user_file], library_text(other));
}

// Copies aside never overwrite one another, and one that cannot be made
// stops the write.
TEST_F(SettingsFiles, CopiesAsideAreNumberedAndOneThatFailsStopsTheWrite) {
  // A folder occupies ".unread", so the first copy aside goes to ".unread.2". The second run keeps
  // that copy and uses ".unread.3" for the empty library the first save wrote.
  disk.files[user_file] = "first";
  disk.folders.insert(user_file + u".unread");
  files.start(true);
  files.SaveUserProtocols();
  EXPECT_EQ(disk.files[user_file + u".unread.2"], "first");
  Orvo::settings_files again(session, libraries, disk, {});
  again.start(true);
  again.SaveUserProtocols();
  EXPECT_EQ(disk.files[user_file + u".unread.2"], "first");
  EXPECT_EQ(disk.files[user_file + u".unread.3"], library_text(Orvo::protocols{}));
  disk.files[user_file] = "last";
  // With creation failing, no copy aside can be made, so the save answers not_written and the file
  // keeps "last".
  disk.fail_create = true;
  Orvo::settings_files full(session, libraries, disk, {});
  full.start(true);
  EXPECT_EQ(full.SaveUserProtocols(), Orvo::library_write::not_written);
  EXPECT_EQ(disk.files[user_file], "last");
}

// A record of a newer class version is read, noted, and kept aside before
// its file is written.
TEST_F(SettingsFiles, ANewerRecordIsKeptAsideWithAWarning) {
  // Raises the session record's first class version from 0 to 1. The load warns with code 0 and
  // keeps the file as ".newer" byte for byte.
  std::string text = session_text(builtin_session());
  text.replace(text.find("version=\"0\""), 11, "version=\"1\"");
  disk.files[options] = text;
  files.LoadSessionData();
  EXPECT_EQ(lines.back(), log_line(options + u" holds records of a newer version of the program; kept as " + options +
                                       u".newer before it is written",
                                   2, 0));
  EXPECT_EQ(disk.files[options + u".newer"], text);
}

}  // namespace
