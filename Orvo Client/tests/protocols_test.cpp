// What Windows adds to the protocol records and their files: the user's
// name, state comparison and property maps over real AmplifierState objects,
// the shell's folders, wide paths, the built-in session resource read through
// a COM stream, and file replacement on disk.
//
// Argument: the capabilities library.
#include <windows.h>

#include <shellapi.h>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "client_test_main.h"

#define SECURITY_WIN32
#include <security.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "OrvoPaths.h"
#include "comet/bstr.h"
#include "data_files.h"
#include "protocol_state.h"
#include "settings_disk.h"
#include "state_fixture.h"
#include "state_walk.h"

using namespace Orvo;

using namespace orvo::impl::testing;

namespace {

using log_line = std::tuple<std::wstring, int, std::int32_t>;

// An empty folder below the temporary folder, named outside the ANSI code
// page; what an earlier run left there is deleted first.
std::wstring fresh_folder(const std::wstring& leaf) {
  // GetTempPathW ends the path with a backslash, so the folder name can be appended directly.
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The Cyrillic and Greek letters cannot be written in the ANSI code page, so every API in these
  // tests that takes this path has to go through its wide form.
  const std::wstring folder = std::wstring(temp) + L"orvo \u0416\u03a9 " + leaf;
  // pFrom must be a list ended by two nulls; c_str() gives the second one after this explicit
  // null.
  const std::wstring from = folder + L'\0';  // a list of one path
  SHFILEOPSTRUCTW deletion{};
  deletion.wFunc = FO_DELETE;
  deletion.pFrom = from.c_str();
  // FOF_NO_UI shows no confirmation or progress. The result is not checked, so a folder that does
  // not yet exist is no problem.
  deletion.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&deletion);
  // This fails if the deletion left the folder behind, and the streamed error code says why.
  EXPECT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
  return folder;
}

// A missing path gives INVALID_FILE_ATTRIBUTES and an ordinary file lacks the directory bit, so
// both count as not a folder.
bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Members are built in declaration order, so disk, session, libraries and lines all exist before
// files is constructed with them.
struct files_fixture {
  // The common folder is made in the body, after disk is constructed; its result is ignored, so an
  // existing folder is fine.
  explicit files_fixture(HMODULE module, const std::wstring& base) : disk(module, base, base + L"\\common") {
    ::CreateDirectoryW((base + L"\\common").c_str(), nullptr);
  }
  CSettingsDisk disk;
  Orvo::session_data session;
  Orvo::protocol_libraries libraries;
  std::vector<log_line> lines;
  Orvo::settings_files files{session, libraries, disk,
                             [this](const Orvo::wide_string& text, int level, std::int32_t code) {
                               lines.emplace_back(to_wstring(text), level, code);
                             }};
};

TEST(UserDisplayName, FallsBackToTheLogonName) {
  wchar_t display[MAX_PATH], logon[MAX_PATH];
  ULONG display_length = MAX_PATH;
  DWORD logon_length = MAX_PATH;
  // The display name is expected when GetUserNameExW succeeds, and the logon name otherwise.
  const bool has_display = ::GetUserNameExW(NameDisplay, display, &display_length);
  ASSERT_TRUE(::GetUserNameW(logon, &logon_length));
  EXPECT_EQ(get_user_display_name(), has_display ? std::wstring(display) : std::wstring(logon));
  EXPECT_FALSE(get_user_display_name().empty());
  // After this call, a newly built protocol stamps m_created_by with the display name.
  use_user_display_name();
  const Orvo::protocol p;
  EXPECT_EQ(to_wstring(p.m_created_by), get_user_display_name());
  // The stamp source is reset so that later tests do not inherit it.
  Orvo::set_stamp_source(nullptr);
}

TEST(OrvoPathsFolders, ProductFolderIsCreatedBelowTheBase) {
  const std::wstring base = fresh_folder(L"paths");
  EXPECT_EQ(OrvoPaths::get_protocols_file(base), base + L"\\Quarnell\\Orvo\\protocols.xml");
  // Asking for the file path also creates the Quarnell\Orvo folders below the base.
  EXPECT_TRUE(is_folder(base + L"\\Quarnell\\Orvo"));
  EXPECT_EQ(OrvoPaths::get_options_file(base), base + L"\\Quarnell\\Orvo\\options.xml");
  EXPECT_FALSE(OrvoPaths::get_user_data_folder().empty());
  EXPECT_FALSE(OrvoPaths::get_common_data_folder().empty());
}

TEST(OrvoPathsFolders, ABaseOfMaxPathCharactersCannotBeJoined) {
  try {
    // A base of MAX_PATH characters leaves no room to append, so this must throw before FAIL is
    // reached.
    OrvoPaths::path_append(std::wstring(MAX_PATH, L'a'), L"Quarnell");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "path_append");
    // The exception carries boost's throw_file info, which must name OrvoPaths.h.
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(std::string(*file).find("OrvoPaths.h"), std::string::npos);
  }
  // Joining 250 'a's, a backslash and "b" gives 252 characters, which is MAX_PATH - 8, so this
  // join is allowed.
  EXPECT_EQ(OrvoPaths::path_append(std::wstring(MAX_PATH - 10, L'a'), L"b").size(), std::size_t(MAX_PATH - 8));
}

TEST(SettingsOnDisk, FirstRunReadsTheBuiltInSessionThroughItsStream) {
  const std::wstring base = fresh_folder(L"first run");
  // The test executable's own module supplies the built-in session resource. The fresh folder
  // holds no options.xml, so loading falls back to that resource.
  files_fixture f(::GetModuleHandleW(nullptr), base);
  f.files.LoadSessionData();
  const std::wstring options = base + L"\\Quarnell\\Orvo\\options.xml";
  // Three lines are logged: the attempt at level 1, its failure at level 2 with failure_code, and
  // the fallback at level 1.
  const std::vector<log_line> expected = {{L"Opening user session data: " + options, 1, 0},
                                          {L"Failed to open user session data", 2, Orvo::failure_code},
                                          {L"Opening in-built session data", 1, 0}};
  EXPECT_EQ(f.lines, expected);
  const auto& p = f.session.m_mainframe_pos;
  EXPECT_EQ(std::tie(p.length, p.flags, p.show_command, p.min_x, p.min_y, p.max_x, p.max_y),
            std::make_tuple(44u, 0u, 1u, -1, -1, -1, -1));
  EXPECT_EQ(std::tie(p.left, p.top, p.right, p.bottom), std::make_tuple(22, 29, 982, 751));
  EXPECT_EQ(sizeof(WINDOWPLACEMENT), 44u);
  EXPECT_EQ(
      std::make_tuple(f.session.m_wndSplitHorPos, f.session.m_wndSplitPos, f.session.m_protocol_manager_splitter_pos),
      std::make_tuple(458, 199, 114));
  const std::vector<std::uint32_t> docking(f.session.m_protocol_window_pos.words.begin(),
                                           f.session.m_protocol_window_pos.words.end());
  // The docking words are copied into a vector so that all 15 can be compared at once.
  EXPECT_EQ(docking, (std::vector<std::uint32_t>{0, 0, 4, 5, 0, 0, 238, 638, 0, 666, 189, 909, 691, 1, 1}));
}

TEST(SettingsOnDisk, WithoutTheResourceTheConstructorDefaultsStand) {
  // kernel32 has no such resource and no options file exists, so both sources fail.
  files_fixture f(::GetModuleHandleW(L"kernel32.dll"), fresh_folder(L"no resource"));
  f.files.LoadSessionData();
  EXPECT_EQ(f.lines.back(), log_line(L"Failed to load ANY session data", 2, Orvo::failure_code));
  // Nothing was loaded, so the session must still equal a default-constructed one.
  EXPECT_EQ(f.session, Orvo::session_data{});
}

TEST(SettingsOnDisk, LibrariesRoundTripInAFolderNamedOutsideTheAnsiCodePage) {
  const std::wstring base = fresh_folder(L"round trip");
  // The XML special characters &<>"' and the non-ANSI letters check both escaping and encoding
  // across a save and a load.
  const Orvo::wide_string name = u"Jos\u00e9 \u0141\u00f3d\u017a \u03a9 &<>\"'";
  {
    files_fixture f(nullptr, base);
    f.files.start(true);
    // operator[] creates the protocol entry, and its rename map gets the key -2.
    f.libraries.m_user[name].m_rename_map[-2] = u"Ref";
    // An empty default entry must also survive the round trip.
    f.libraries.m_common[u"Shared"];
    f.files.exit();
  }
  files_fixture again(nullptr, base);
  again.files.start(false);
  EXPECT_EQ(again.libraries.m_user.m_protocols.at(name).m_rename_map.at(-2), u"Ref");
  EXPECT_TRUE(again.libraries.m_common.contains(u"Shared"));
  // The first log line shows that the options path inside the non-ANSI folder was the one opened.
  EXPECT_EQ(std::get<0>(again.lines[0]), L"Opening user session data: " + base + L"\\Quarnell\\Orvo\\options.xml");
}

TEST(SettingsOnDisk, SecondSaveMovesTheFirstToOld) {
  const std::wstring base = fresh_folder(L"old");
  files_fixture f(nullptr, base);
  f.files.start(false);
  const std::wstring options = base + L"\\Quarnell\\Orvo\\options.xml";
  f.files.SaveSessionData();
  const std::string first = f.disk.read_file(to_wide_string(options)).bytes;
  ASSERT_FALSE(first.empty());
  // The session is changed before the second save, so the current file differs from the .old copy.
  f.session.m_wndSplitPos = 5;
  f.files.SaveSessionData();
  EXPECT_EQ(f.disk.read_file(to_wide_string(options + L".old")).bytes, first);
  EXPECT_NE(f.disk.read_file(to_wide_string(options)).bytes, first);
  // No .new file may remain after the replacement.
  EXPECT_EQ(::GetFileAttributesW((options + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

// What the data files are told of a file another program holds open, one
// that is not there, and a name a folder takes.
TEST(SettingsOnDisk, AFileHeldOpenIsThereButUnreadAndANameTakenByAFolderIsTaken) {
  const std::wstring base = fresh_folder(L"held");
  CSettingsDisk disk(nullptr);
  const Orvo::wide_string path = to_wide_string(base + L"\\held.xml");
  ASSERT_TRUE(disk.write_file(path, "held"));
  // Share mode 0 denies all sharing, so read_file cannot open the file while this handle is held.
  HANDLE held = ::CreateFileW(to_wstring(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Orvo::file_content content = disk.read_file(path);
  ::CloseHandle(held);
  // A file that exists but cannot be opened reports failed, not missing, and comes with a reason.
  EXPECT_EQ(content.status, Orvo::file_content::failed);
  EXPECT_FALSE(content.reason.empty());
  EXPECT_EQ(disk.read_file(path + u".none").status, Orvo::file_content::missing);
  ASSERT_TRUE(::CreateDirectoryW((base + L"\\folder").c_str(), nullptr));
  EXPECT_EQ(disk.create_file(to_wide_string(base + L"\\folder"), "x"), Orvo::settings_disk::creation::taken);
  EXPECT_EQ(disk.create_file(path, "x"), Orvo::settings_disk::creation::taken);
  EXPECT_EQ(disk.read_file(path).bytes, "held");
}

TEST(SettingsOnDisk, AFileInPlaceOfTheProductFolderMakesSavesFail) {
  const std::wstring base = fresh_folder(L"unwritable");
  ::CreateDirectoryW((base + L"\\Quarnell").c_str(), nullptr);
  files_fixture f(nullptr, base);
  // A file named Orvo takes the place of the product folder, so saving cannot create the options
  // file.
  ASSERT_TRUE(f.disk.write_file(to_wide_string(base + L"\\Quarnell\\Orvo"), "not a folder"));
  f.files.SaveSessionData();
  // The save failure is logged at level 3.
  EXPECT_EQ(f.lines.back(), log_line(L"Failed to save session data", 3, Orvo::failure_code));
}

// Records every log entry for later comparison and ignores status text.
struct recording_log : CLogSink {
  std::vector<log_line> records;
  void add_record(const std::wstring& text, int level, HRESULT code) override {
    records.emplace_back(text, level, code);
  }
  void set_status_text(const std::wstring&) override {}
};

TEST(DataFiles, ACaughtExceptionIsReportedBeforeTheFailureLine) {
  recording_log log;
  Orvo::session_data session;
  Orvo::protocol_libraries libraries;
  // Both folders are MAX_PATH characters long, so building any file path throws inside
  // path_append.
  CDataFiles files(session, libraries, log, nullptr, std::wstring(MAX_PATH, L'a'), std::wstring(MAX_PATH, L'a'));
  files.SaveSessionData();
  ASSERT_EQ(log.records.size(), 2u);
  // The caught exception is logged first at log_error with its text, and then comes the generic
  // failure with E_FAIL.
  EXPECT_EQ(std::get<1>(log.records[0]), log_error);
  EXPECT_NE(std::get<0>(log.records[0]).find(L"path_append"), std::wstring::npos) << std::get<0>(log.records[0]);
  EXPECT_EQ(log.records[1], log_line(L"Failed to save session data", 3, E_FAIL));
}

class StateComparison : public ::testing::Test {
 protected:
  static std::wstring state_text(std::size_t amplifiers) { return StateString(ZeroImages(amplifiers)); }
  // The VARIANT takes text's BSTR and is never cleared here, so the string stays owned by text and
  // text must outlive the variant.
  static VARIANT text_variant(const comet::bstr_t& text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = text.in();
    return v;
  }
};

TEST_F(StateComparison, EqualStatesCompareEqualAndOthersDiffer) {
  Orvo::protocol p;
  p.m_state_string = to_wide_string(AsString(MakeState(ZeroImages(1)).get()));
  const comet::bstr_t same(to_wstring(p.m_state_string));
  EXPECT_TRUE(Orvo::state_equals(p, text_variant(same)));
  const comet::bstr_t other(AsString(MakeState(ZeroImages(2)).get()));
  // States built from one amplifier and from two amplifiers must differ.
  EXPECT_FALSE(Orvo::state_equals(p, text_variant(other)));
}

TEST_F(StateComparison, TwoEmptyStatesAreNotEqual) {
  const Orvo::protocol p;
  const comet::bstr_t empty;
  // An empty stored state and an empty given string still do not compare equal.
  EXPECT_FALSE(Orvo::state_equals(p, text_variant(empty)));
}

TEST_F(StateComparison, AnInvalidGivenStateRaisesTheServersError) {
  Orvo::protocol p;
  p.m_state_string = to_wide_string(AsString(MakeState(ZeroImages(1)).get()));
  const comet::bstr_t invalid(L"no state string");
  // The server's rejection of the invalid string surfaces as a comet::com_error.
  EXPECT_THROW(Orvo::state_equals(p, text_variant(invalid)), comet::com_error);
}

TEST(PropertyMaps, HoldWritablePropertiesWithTheirValuesInEnumerationOrder) {
  const auto state = MakeState(ZeroImages(1));
  comet::com_ptr<ICollection> functions;
  // functions ends up holding the last amplifier's collection, and the state made here has one
  // amplifier.
  for_each_amplifier(state.get(), [&](const comet::com_ptr<::IAmplifier>& a) { functions = get_functions(a.get()); });
  const Orvo::property_map map = Orvo::make_property_map(functions.get());
  int writable = 0;
  for_each_property(functions.get(), [&](const comet::com_ptr<IProperty>& property) {
    // The flag starts as true so that a property counts as read-only unless the call reports
    // otherwise. The ASSERTs inside the lambda return only from the lambda.
    VARIANT_BOOL read_only = VARIANT_TRUE;
    ASSERT_EQ(property->get_IsReadOnly(&read_only), S_OK);
    comet::bstr_t name;
    ASSERT_EQ(property->get_Name(name.out()), S_OK);
    const auto found = map.m_map.find(to_wide_string(name.w_str()));
    // Any value other than VARIANT_FALSE counts as read-only, and such properties must be absent
    // from the map.
    if (read_only != VARIANT_FALSE) {
      EXPECT_EQ(found, map.m_map.end()) << name.w_str();
      return;
    }
    ++writable;
    ASSERT_NE(found, map.m_map.end()) << name.w_str();
    std::vector<Orvo::wide_string> values;
    for_each_property_value(property.get(), [&](const std::wstring& v) { values.push_back(to_wide_string(v)); });
    EXPECT_EQ(found->second, values) << name.w_str();
  });
  // Equal counts show the map holds no keys beyond the writable properties.
  EXPECT_EQ(std::size_t(writable), map.m_map.size());
  // Keys in the order of VarBstrCmp.
  std::vector<comet::bstr_t> keys;
  for (const auto& entry : map.m_map) keys.emplace_back(to_wstring(entry.first));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  // The exclusion check needs a property with at least two values.
  const auto several =
      std::find_if(map.m_map.begin(), map.m_map.end(), [](const auto& e) { return e.second.size() > 1; });
  ASSERT_NE(several, map.m_map.end());
  Orvo::property_map hidden;
  // Only the first value is hidden, so the excluding map must keep the remaining values in their
  // original order.
  hidden.m_map[several->first] = {several->second.front()};
  const Orvo::property_map shown = Orvo::make_property_map_excluding(functions.get(), hidden);
  std::vector<Orvo::wide_string> rest(several->second.begin() + 1, several->second.end());
  EXPECT_EQ(shown.m_map.at(several->first), rest);
}

}  // namespace

int client_testing::take_arguments(int argc, char** argv) {
  // The capabilities library path is required as the first argument. Without it, 2 is returned and
  // no tests run.
  if (argc < 2) return 2;
  UseCapabilitiesLibrary(argv[1]);
  return run_tests;
}
