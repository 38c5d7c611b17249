// The main frame's protocols and data files with the stand-in server in
// process and the data folders in a fresh folder: what a first start reads
// and logs, the questions before saving and before leaving a modified
// protocol, opening from the protocol manager, the manager's renames and
// deletes, the options commands and Exit Now's writes.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "core/protocol_changes.h"
#include "main_frame_stand_in_test.h"
#include "main_frame_test_support.h"
#include "res/protocol_manager_resources.h"
#include "settings_disk.h"
#include "state_fixture.h"
#include "testing/com_test.h"
#include "ui_seams.h"

using namespace frame_testing;
using orvo::impl::testing::MakeState;
using orvo::impl::testing::ZeroImages;
using testing::ElementsAre;

namespace {

// The code expected on the log record for the user session data that fails to open.
constexpr HRESULT failed = static_cast<HRESULT>(0x80004005);
// The title expected once no protocol is active: "Untitled" with the asterisk of a working
// protocol that differs from what is stored.
const std::wstring untitled_modified = L"Untitled* - Orvo - [Hotkey: Ctrl+Alt+D]";

// A null BSTR gives an empty string, since SysStringLen of null is 0; the length comes from
// SysStringLen, so embedded nulls are kept.
std::wstring text_of(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }

// An empty folder below the temporary folder (an earlier run's is deleted).
std::wstring fresh_folder(const std::wstring& leaf) {
  // GetTempPathW's path ends in a backslash, so the leaf name is appended directly.
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"orvo frame protocols " + leaf;
  // Removing an earlier run's folder first means every test starts with no data files, so the
  // first-start log and the file checks see only this run's writes.
  orvo::testing::remove_folder(folder);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::string bytes_of(const std::wstring& path) {
  const Orvo::file_content content = CSettingsDisk(nullptr).read_file(to_wide_string(path));
  return content.status == Orvo::file_content::read ? content.bytes : "<none>";
}

// A message box as the frame asked for it, through the seam.
struct box {
  std::wstring text, caption;
  UINT style;
  bool operator==(const box& o) const { return text == o.text && caption == o.caption && style == o.style; }
};
// Lets gtest print a box that fails to match; wide characters are narrowed one by one, which is
// enough for the ASCII texts used here.
void PrintTo(const box& b, std::ostream* out) {
  *out << "[" << std::string(b.text.begin(), b.text.end()) << "] [" << std::string(b.caption.begin(), b.caption.end())
       << "] " << std::hex << b.style;
}

// The first question SaveInto asks, seen when the stored protocol has more amplifiers than the
// working one.
const std::wstring fewer_amplifiers =
    L"The protocol that will be overwitten contains information on more amplifiers than contained in the active "
    L"protocol\nIf you save it now information about the amplifiers not currently connected will be lost\nAre you "
    L"sure you want to save it?";
// The second question, seen when the working protocol's state string is empty.
const std::wstring empty_protocol =
    L"This prototocol doesn't contain any information about any amplifers.\nAre you sure you want to save it?";
// The state string of that many amplifiers as a state object writes it.
std::wstring state_of(std::size_t amplifiers) {
  // A state built from that many zero images; a failed cast or get_AsString gives "<no state>", so
  // comparisons fail instead of crashing.
  const auto state = MakeState(ZeroImages(amplifiers)).as<IAmplifierState>();
  BSTR text = nullptr;
  if (!state || FAILED(state->get_AsString(&text))) return L"<no state>";
  const std::wstring result = text_of(text);
  // The BSTR is copied into result before it is freed.
  SysFreeString(text);
  return result;
}

// The question the frame asks before closing or opening another protocol when the working protocol
// is modified.
const box modified_box{L"Current protocol has been modified. Save?", L"Warning", MB_YESNO | MB_USERICON};

class FrameProtocols : public stand_in_frame_test<> {
 protected:
  // The hook records every box, runs on_box while the box would be up, then answers from the front
  // of answers. An empty queue answers IDNO, so a test that queues nothing says No to each
  // question.
  void SetUp() override {
    stand_in_frame_test::SetUp();
    m_previous_box = Orvo::set_message_box_hook([this](const MSGBOXPARAMSW& p) {
      boxes.push_back({p.lpszText, p.lpszCaption, p.dwStyle});
      if (on_box) on_box();
      if (answers.empty()) return IDNO;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  // The previous hook is restored only after the frame's own teardown, so boxes shown during
  // teardown still reach this fixture's hook.
  void TearDown() override {
    stand_in_frame_test::TearDown();
    Orvo::set_message_box_hook(m_previous_box);
  }

  // A frame over the files of a fresh folder, holding a state of one
  // amplifier.
  void start(const std::wstring& leaf) {
    // The user and common folders must exist, and be passed to set_data_folders, before create(),
    // because the first start reads its data files from them.
    base = fresh_folder(leaf);
    ::CreateDirectoryW((base + L"\\user").c_str(), nullptr);
    ::CreateDirectoryW((base + L"\\common").c_str(), nullptr);
    f = std::make_unique<frame_fixture>(&views, false);
    frame().m_load_data = nullptr;
    frame().m_exit_now = nullptr;
    frame().set_data_folders(base + L"\\user", base + L"\\common");
    f->create();
    // Waits until the window is shown and the frame holds a state before a new state is pushed.
    ASSERT_TRUE(pump_until([&] { return frame().IsWindowVisible() && frame().held_state(); }));
    one_amplifier = state_of(1);
    ASSERT_EQ(control->put_State(comet::bstr_t(one_amplifier).in()), S_OK);
    ASSERT_EQ(control->FireChange(VT_DISPATCH), S_OK);
    ASSERT_TRUE(pump_until([&] { return frame().state_string().w_str() == one_amplifier; }));
    frame().OnIdle();
  }
  CMainFrame& frame() { return f->frame; }
  std::wstring file(bool user, const wchar_t* name = L"protocols.xml") const {
    return base + (user ? L"\\user" : L"\\common") + L"\\Quarnell\\Orvo\\" + name;
  }
  // OnIdle runs before the text is read, so the title reflects the latest library and protocol
  // changes.
  std::wstring title() {
    frame().OnIdle();
    return frame().GetWindowText();
  }

  std::wstring base;
  // Computed when the fixture is built; one_amplifier is filled only by start().
  const std::wstring two_amplifiers = state_of(2);
  std::wstring one_amplifier;
  std::vector<box> boxes;
  std::deque<int> answers;
  // Called from the box hook before the answer is taken, so a test can act while a question is
  // open.
  std::function<void()> on_box;

 private:
  Orvo::message_box_hook m_previous_box;
};

}  // namespace

// With both data folders empty, the first six log records are the start, the failed user session,
// the built-in session and the failed common and user protocol loads in that order; the session
// still counts as loaded.
TEST_F(FrameProtocols, AFirstStartLogsTheMissingFilesAndTakesTheBuiltInSession) {
  start(L"first start");
  const std::wstring product = L"\\Quarnell\\Orvo\\";
  const auto& records = frame().log_records();
  // ASSERT_GE makes the six-element slice below within range.
  ASSERT_GE(records.size(), 6u);
  EXPECT_THAT(
      std::vector<frame_log_record>(records.begin(), records.begin() + 6),
      ElementsAre(frame_log_record{L"Orvo Client program started", 1, 0},
                  frame_log_record{L"Opening user session data: " + base + L"\\user" + product + L"options.xml", 1, 0},
                  frame_log_record{L"Failed to open user session data", 2, failed},
                  frame_log_record{L"Opening in-built session data", 1, 0},
                  frame_log_record{L"Failed to load protocol data: " + file(false), 2, E_FAIL},
                  frame_log_record{L"Failed to load protocol data: " + file(true), 2, E_FAIL}));
  EXPECT_TRUE(frame().m_session.m_loaded);
}

TEST_F(FrameProtocols, SavingOverMoreAmplifiersOrAnEmptyProtocolAsksFirstAndNoSavesNothing) {
  start(L"save questions");
  Orvo::protocols& user = frame().m_libraries.m_user;
  user[u"Big"].m_state_string = to_wide_string(two_amplifiers);
  // The user library is written to disk first, so before holds the bytes a declined save must
  // leave unchanged.
  ASSERT_EQ(frame().m_libraries.m_write_user({}), Orvo::library_write::written);
  const std::string before = bytes_of(file(true));
  const Orvo::protocol stored = user[u"Big"];

  // The working protocol holds the stand-in's one amplifier.
  EXPECT_FALSE(frame().SaveInto(true, L"Big"));
  EXPECT_THAT(boxes, ElementsAre(box{fewer_amplifiers, L"Warning", MB_YESNO | MB_ICONEXCLAMATION}));

  // Empty: both questions in turn; No to the second saves nothing.
  boxes.clear();
  // An empty state string adds the second question once the first is answered Yes.
  frame().client().protocol().m_state_string.clear();
  answers = {IDYES, IDNO};
  EXPECT_FALSE(frame().SaveInto(true, L"Big"));
  EXPECT_THAT(boxes, ElementsAre(box{fewer_amplifiers, L"Warning", MB_YESNO | MB_ICONEXCLAMATION},
                                 box{empty_protocol, L"Empty protocol!", MB_YESNO | MB_ICONQUESTION}));
  // After a No, the library entry, the file and the active protocol name are all untouched.
  EXPECT_EQ(user[u"Big"], stored);
  EXPECT_EQ(bytes_of(file(true)), before);
  EXPECT_TRUE(frame().m_protocol_name.empty());

  // Yes to both saves.
  boxes.clear();
  answers = {IDYES, IDYES};
  // Yes to both stores the empty state string under Big.
  EXPECT_TRUE(frame().SaveInto(true, L"Big"));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(user[u"Big"].m_state_string.empty());
}

// Saving into the common library keeps the stored comment, replaces both column sets with the
// views' ones, makes Q the active and last protocol, and writes the common file.
TEST_F(FrameProtocols, SavingKeepsTheStoredCommentTakesTheViewsColumnsAndMakesItActive) {
  start(L"save");
  frame().m_libraries.m_common[u"Q"].m_comment = u"kept";
  views.channel_columns.m_column_atributes[u"Gain"] = column_attribute{80, 1};
  views.amp_columns.m_column_atributes[u"Serial No"] = column_attribute{60, 0};

  EXPECT_TRUE(frame().SaveInto(false, L"Q"));
  EXPECT_TRUE(boxes.empty());
  const Orvo::protocol& saved = frame().m_libraries.m_common.m_protocols.at(u"Q");
  EXPECT_EQ(saved.m_comment, u"kept");
  EXPECT_EQ(saved.m_channel_columns, views.channel_columns);
  EXPECT_EQ(saved.m_amp_columns, views.amp_columns);
  EXPECT_EQ(frame().m_protocol_name, L"Q");
  EXPECT_FALSE(frame().m_protocol_user_specific);
  EXPECT_EQ(frame().m_session.m_last_protocol_name, u"Q");
  EXPECT_FALSE(frame().m_session.m_last_protocol_local);
  EXPECT_NE(bytes_of(file(false)).find("<first>Q</first>"), std::string::npos);
  // Two spaces stand between "[Common]" and the dash in the title format.
  EXPECT_EQ(title(), L"Q - [Common]  - Orvo - [Hotkey: Ctrl+Alt+D]");
}

// Without an active name, Save Protocol opens the save-as dialog, which is cancelled, and nothing
// is stored. With a name no dialog opens, since seen() stays at 1, and the protocol goes into the
// user library.
TEST_F(FrameProtocols, SaveProtocolWithoutANameRunsSaveAsAndWithOneSavesUnderIt) {
  start(L"save protocol");
  dialog_watch watch([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  frame().SendMessage(WM_COMMAND, ID_SAVE_PROTOCOL);
  EXPECT_EQ(watch.seen(), 1);
  EXPECT_TRUE(frame().m_libraries.m_user.m_protocols.empty());

  frame().m_protocol_name = L"Q";
  frame().SendMessage(WM_COMMAND, ID_SAVE_PROTOCOL);
  EXPECT_EQ(watch.seen(), 1);
  EXPECT_TRUE(frame().m_libraries.m_user.contains(u"Q"));
}

// Yes to the modified question opens a save-as dialog named Untitled; cancelling it keeps the
// window open and leaves options.xml unwritten. A later No closes the window and writes the
// session file.
TEST_F(FrameProtocols, ExitNowAsksToSaveAModifiedProtocolACancelledSaveAsStaysAndNoWritesTheFiles) {
  start(L"exit now");
  frame().m_session.m_show_shutdown_msg = false;
  answers = {IDYES};
  int save_dialogs = 0;
  {
    dialog_watch watch([&](HWND dialog) {
      // Counts only the dialogs whose name box reads "Untitled", so the check shows that the
      // save-as question offered the working protocol's name.
      save_dialogs += item_text(dialog, IDC_PROTOCOL_NAME) == L"Untitled";
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    frame().SendMessage(WM_CLOSE);
  }
  EXPECT_EQ(save_dialogs, 1);
  EXPECT_THAT(boxes, ElementsAre(modified_box));
  EXPECT_TRUE(frame().IsWindow());
  // No options.xml yet means the cancelled exit wrote no session data.
  EXPECT_EQ(::GetFileAttributesW(file(true, L"options.xml").c_str()), INVALID_FILE_ATTRIBUTES);

  answers = {IDNO};
  frame().SendMessage(WM_CLOSE);
  EXPECT_FALSE(frame().IsWindow());
  EXPECT_NE(bytes_of(file(true, L"options.xml")), "<none>");
}

TEST_F(FrameProtocols, ExitNowShowsTheFilesItCouldNotWriteWhileTheWindowIsThere) {
  start(L"exit unwritten");
  frame().m_session.m_show_shutdown_msg = false;
  // A folder where the library's new content would be written first.
  ASSERT_TRUE(::CreateDirectoryW((file(true) + L".new").c_str(), nullptr));
  bool window_there = false;
  // Overwritten at each box, so its final value tells whether the window still existed when the
  // last box, the error box, was shown.
  on_box = [&] { window_there = frame().IsWindow() != FALSE; };
  frame().SendMessage(WM_CLOSE);
  EXPECT_FALSE(frame().IsWindow());
  const box unwritten{L"These data files could not be saved:\n\n" + file(true) +
                          L": its last good copies are the file as it was and " + file(true) + L".old",
                      L"Error saving data files", MB_OK | MB_ICONERROR};
  // The modified question is answered No by default, then the unwritten-files error lists the user
  // library and its .old copy.
  EXPECT_THAT(boxes, ElementsAre(modified_box, unwritten));
  EXPECT_TRUE(window_there);
}

TEST_F(FrameProtocols, OpeningFromTheManagerSendsTheStoredStateAndKeepsTheHistories) {
  start(L"open");
  Orvo::protocol& stored = frame().m_libraries.m_user[u"Q"];
  stored.m_state_string = to_wide_string(two_amplifiers);
  stored.m_channel_columns.m_column_atributes[u"Gain"] = column_attribute{90, 0};
  // The library change is announced before the manager selects Q.
  frame().m_libraries.m_changed();
  // An undo entry added before the open shows that opening keeps the histories.
  frame().client().undo_history().push_back(comet::bstr_t(L"earlier"));
  control->Defaults();
  frame().m_protocol_window.select(true, L"Q");

  frame().SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  // The untitled working protocol is modified, so the question comes; the default No opens Q
  // without saving.
  EXPECT_THAT(boxes, ElementsAre(modified_box));  // No: open without saving
  EXPECT_THAT(sent_states(), ElementsAre(std::make_pair(VARTYPE(VT_BSTR), two_amplifiers)));
  // The earlier entry is still the only one: the open neither clears the history nor adds to it.
  EXPECT_EQ(frame().client().undo_history().size(), 1u);
  EXPECT_TRUE(frame().client().redo_history().empty());
  EXPECT_EQ(frame().log_records().back(), (frame_log_record{L"On open protocol: Q", 1, 0}));
  EXPECT_EQ(views.channel_columns, stored.m_channel_columns);
  EXPECT_EQ(frame().m_session.m_last_protocol_name, u"Q");
  EXPECT_TRUE(frame().m_session.m_last_protocol_local);
  // The server's change brings the stored state: unmodified.
  EXPECT_TRUE(pump_until([&] { return frame().state_string().w_str() == two_amplifiers; }));
  EXPECT_EQ(title(), L"Q - [User specific]  - Orvo - [Hotkey: Ctrl+Alt+D]");
}

TEST_F(FrameProtocols, TheManagersOpenOnAFolderOrUnderItsOwnQuestionDoesNothingAndPreviewIsLogged) {
  start(L"open questions");
  frame().m_libraries.m_user[u"Q"].m_state_string = to_wide_string(one_amplifier);
  frame().m_libraries.m_changed();
  frame().m_protocol_name = L"Q";
  // An exclusion the stored Q lacks makes the working protocol modified.
  frame().client().protocol().m_exclusion_set.m_map[u"Gain"] = {u"10"};  // modified
  frame().OnIdle();
  control->Defaults();

  // An empty name selects the folder itself; opening it asks nothing and sends nothing.
  frame().m_protocol_window.select(true, L"");  // the folder
  frame().SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  EXPECT_TRUE(boxes.empty());

  frame().m_protocol_window.select(true, L"Q");
  // A second open sent while the discard question is up does nothing: only one box is recorded and
  // no state is sent. The default No then keeps the change.
  on_box = [&] { frame().SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN); };
  frame().SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  EXPECT_THAT(boxes, ElementsAre(box{L"Discard changes to protocol \"Q\" and revert to saved version?",
                                     L"Discard changes?", MB_YESNO | MB_USERICON}));
  EXPECT_TRUE(sent_states().empty());
  EXPECT_FALSE(frame().client().protocol().m_exclusion_set.m_map.empty());

  on_box = nullptr;
  // Yes discards the change, clearing the exclusions, and sends Q's stored state once.
  answers = {IDYES};
  frame().SendMessage(WM_COMMAND, ID_PROTOCOL_OPEN);
  EXPECT_TRUE(frame().client().protocol().m_exclusion_set.m_map.empty());
  EXPECT_EQ(sent_states().size(), 1u);

  frame().SendMessage(WM_COMMAND, ID_PROTOCOL_PREVIEW);
  EXPECT_EQ(frame().log_records().back(), (frame_log_record{L"On preview protocol", 1, 0}));
}

// After Q is saved, a rename to R updates the last protocol name and the title, a move to the
// common library updates the title and clears the local flag, and a delete leaves no active or
// last protocol.
TEST_F(FrameProtocols, TheActiveAndLastProtocolFollowARenameAndAreClearedByADelete) {
  start(L"rename");
  ASSERT_TRUE(frame().SaveInto(true, L"Q"));
  ASSERT_TRUE(Orvo::rename_protocol(frame().m_libraries, true, u"Q", u"R"));
  EXPECT_EQ(frame().m_session.m_last_protocol_name, u"R");
  EXPECT_EQ(title(), L"R - [User specific]  - Orvo - [Hotkey: Ctrl+Alt+D]");
  ASSERT_TRUE(Orvo::move_protocol(frame().m_libraries, u"R", true));
  EXPECT_EQ(title(), L"R - [Common]  - Orvo - [Hotkey: Ctrl+Alt+D]");
  EXPECT_FALSE(frame().m_session.m_last_protocol_local);

  ASSERT_TRUE(Orvo::delete_protocol(frame().m_libraries, false, u"R"));
  EXPECT_TRUE(frame().m_protocol_name.empty());
  EXPECT_TRUE(frame().m_session.m_last_protocol_name.empty());
  EXPECT_EQ(title(), untitled_modified);
}

// Cancelling the user options keeps the splash setting and writes nothing. OK with the splash box
// unchecked replaces the session and writes options.xml with the setting at 0.
TEST_F(FrameProtocols, UserOptionsOkReplacesAndWritesTheSessionAndCancelChangesNothing) {
  start(L"user options");
  {
    dialog_watch watch([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    frame().SendMessage(WM_COMMAND, ID_VIEW_USER_OPTIONS);
  }
  EXPECT_TRUE(frame().m_session.m_show_spashscreen);
  EXPECT_EQ(::GetFileAttributesW(file(true, L"options.xml").c_str()), INVALID_FILE_ATTRIBUTES);
  {
    dialog_watch watch([](HWND dialog) {
      ::CheckDlgButton(dialog, IDC_SHOW_SPLASH, BST_UNCHECKED);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    frame().SendMessage(WM_COMMAND, ID_VIEW_USER_OPTIONS);
  }
  EXPECT_FALSE(frame().m_session.m_show_spashscreen);
  EXPECT_NE(bytes_of(file(true, L"options.xml")).find("<m_show_spashscreen>0<"), std::string::npos);
}

// With the shutdown question on, closing shows it; unchecking "show next time" and pressing OK
// minimizes the window and writes the switched-off setting to options.xml.
TEST_F(FrameProtocols, MinimizingWithTheQuestionSwitchedOffWritesTheSession) {
  start(L"minimize");
  tray_recorder tray;
  dialog_watch watch([](HWND dialog) {
    ::CheckDlgButton(dialog, IDC_SHOW_NEXT_TIME, BST_UNCHECKED);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  frame().SendMessage(WM_CLOSE);
  EXPECT_TRUE(frame().IsIconic());
  EXPECT_NE(bytes_of(file(true, L"options.xml")).find("<m_show_shutdown_msg>0<"), std::string::npos);
}

// Cancel leaves the working protocol equal to its copy. OK fills the exclusion set with every
// page's property, each with an empty value list.
TEST_F(FrameProtocols, DisplayOptionsOkGivesTheWorkingProtocolTheEditedExclusionsAndCancelNothing) {
  start(L"display options");
  const Orvo::protocol before = frame().client().protocol();
  {
    dialog_watch watch([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    frame().SendMessage(WM_COMMAND, ID_VIEW_DISPLAY_OPTIONS);
  }
  EXPECT_EQ(frame().client().protocol(), before);
  {
    dialog_watch watch([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    frame().SendMessage(WM_COMMAND, ID_VIEW_DISPLAY_OPTIONS);
  }
  // Every page's property is listed, without values.
  EXPECT_FALSE(frame().client().protocol().m_exclusion_set.m_map.empty());
  EXPECT_TRUE(frame().client().protocol().m_exclusion_set.m_map.begin()->second.empty());
}
