// What the windows add to the protocol changes under wine64: changes written
// to real files (a library that cannot be written shows its box and keeps
// its file), the Save As dialog, the comment editor, the delete question,
// the display and user options over a real AmplifierState, and the protocol
// manager's tree, commands and keys. Modal dialogs are answered by a
// watcher; message boxes and beeps go to the client's hooks.
//
// Argument: the capabilities library.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "client_test_main.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/record_archive.h"
#include "data_files.h"
#include "options_dialogs.h"
#include "orvo_module.h"
#include "protocol_commands.h"
#include "protocol_dialogs.h"
#include "protocol_frame_window.h"
#include "protocol_state.h"
#include "save_protocol_dialog.h"
#include "state_fixture.h"
#include "testing/com_test.h"
#include "ui_seams.h"

using namespace Orvo;

using namespace orvo::impl::testing;

namespace {

using log_line = std::tuple<std::wstring, int, HRESULT>;

// Drains the thread's queue without waiting. Tests call it after actions whose effects arrive as
// posted messages, such as the end of a tree label edit.
void pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Message boxes and beeps of the client, recorded; boxes answered in turn
// (IDOK when no answer is left).
struct ui_recorder {
  // The style is kept whole so that tests can mask out the icon bits or the button bits they care
  // about.
  struct box {
    std::wstring text, caption;
    UINT style;
  };
  std::vector<box> boxes;
  // Answers are taken from the front, one per box, in the order the boxes appear.
  std::deque<int> answers;
  int beeps = 0;
  // Both hooks capture this, so the recorder must outlive every box and beep raised during the
  // test. The destructor puts back empty functions.
  ui_recorder() {
    Orvo::set_message_box_hook([this](const MSGBOXPARAMSW& p) {
      boxes.push_back({p.lpszText, p.lpszCaption, p.dwStyle});
      if (answers.empty()) return IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
    // Counts every beep, whatever its type.
    Orvo::set_beep_hook([this](UINT) { ++beeps; });
  }
  ~ui_recorder() {
    Orvo::set_message_box_hook({});
    Orvo::set_beep_hook({});
  }
};

// Answers modal dialogs: each step runs, on a thread timer, with the one
// dialog of this thread that is visible and enabled (a dialog over another
// disables it). Steps act by posting, so no step runs inside another.
class dialog_watcher {
 public:
  using step = std::function<void(HWND dialog)>;
  // Only the most recently built watcher is served, through s_current. The timer is a thread timer
  // with a callback, and modal dialog loops dispatch WM_TIMER. That is how a step gets to run
  // while the dialog's own loop holds control.
  dialog_watcher() {
    s_current = this;
    m_timer = ::SetTimer(nullptr, 0, 20, &tick);
  }
  // Clears s_current as well as killing the timer, so a tick that was already queued finds no
  // watcher and does nothing.
  ~dialog_watcher() {
    ::KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  // Returns the watcher so calls can be chained. Steps can also be added after an earlier dialog
  // has closed, and the next dialog will use them.
  dialog_watcher& then(step s) {
    m_steps.push_back(std::move(s));
    return *this;
  }
  // True once every step has been taken from the queue.
  bool done() const { return m_steps.empty(); }

 private:
  // Enumeration callback that always continues, so when several windows match, the last one
  // enumerated wins. It matches the standard dialog class, visible, enabled and not a child. That
  // excludes embedded pages and any dialog disabled by another dialog shown on top of it.
  static BOOL CALLBACK find(HWND window, LPARAM found) {
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
        !(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
      *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
  }
  // Does nothing when no watcher exists, a step is already running, no steps remain, or no dialog
  // is showing yet. In every such case the step simply waits for a later tick.
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    dialog_watcher* self = s_current;
    if (!self || self->m_busy || self->m_steps.empty()) return;
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &find, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    // Marks the watcher busy while the step runs, so a tick dispatched by a message loop inside
    // the step cannot start the next step early.
    self->m_busy = true;
    // The step is taken out of the queue before it runs, so anything it triggers sees only the
    // steps that remain.
    step s = std::move(self->m_steps.front());
    self->m_steps.pop_front();
    s(dialog);
    self->m_busy = false;
  }
  static inline dialog_watcher* s_current = nullptr;
  UINT_PTR m_timer = 0;
  bool m_busy = false;
  std::deque<step> m_steps;
};

// Replaces an edit's text as typing does (with EN_CHANGE).
void type_text(HWND edit, const std::wstring& text) {
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Posting makes the click run from the dialog's own loop after the step returns. The lParam of 0
// means the command names no control window.
void post_command(HWND dialog, int id) { ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Reads at most 2047 characters and stops at the first null in the buffer.
std::wstring text_of(HWND window) {
  wchar_t buffer[2048] = L"";
  ::GetWindowTextW(window, buffer, 2048);
  return buffer;
}

// A log sink that keeps each record as text, level and HRESULT in arrival order. Status text is
// dropped.
struct recording_log : CLogSink {
  std::vector<log_line> records;
  void add_record(const std::wstring& text, int level, HRESULT code) override {
    records.emplace_back(text, level, code);
  }
  void set_status_text(const std::wstring&) override {}
  bool has_level(int level) const {
    for (const auto& r : records)
      if (std::get<1>(r) == level) return true;
    return false;
  }
};

// Each call returns a time one second later than the previous call, with the user "Editor".
// Modified times therefore strictly increase within a run, and the counter is shared by every test
// that installs this source.
Orvo::stamp fixed_stamp() {
  static int ticks = 0;
  return {boost::posix_time::time_from_string("2009-03-04 13:05:06") + boost::posix_time::seconds(ticks++), u"Editor"};
}

// A top-level window that records the commands it gets.
class command_owner {
 public:
  // The class is registered only once, through a function-local static. The object pointer is
  // stored in GWLP_USERDATA after creation, so messages sent while the window is being created
  // find no self and are not recorded.
  command_owner() {
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &procedure;
      c.hInstance = ::GetModuleHandleW(nullptr);
      c.lpszClassName = L"Orvo.TestCommandOwner";
      c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      return ::RegisterClassW(&c);
    }();
    m_hWnd = ::CreateWindowExW(0, MAKEINTATOM(atom), L"Protocols", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 480,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~command_owner() { ::DestroyWindow(m_hWnd); }
  operator HWND() const { return m_hWnd; }
  // Holds the low word of wParam, meaning the command id, for each WM_COMMAND in arrival order.
  std::vector<WORD> commands;

 private:
  static LRESULT CALLBACK procedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<command_owner*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_COMMAND && self) self->commands.push_back(LOWORD(wParam));
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
  }
  HWND m_hWnd;
};

// An empty folder below the temporary folder; what an earlier run left
// there is deleted first.
std::wstring fresh_folder(const std::wstring& leaf) {
  // Creates the fixed prefix plus the leaf under the temporary folder, removing whatever is
  // already there first. It then makes the user and common subfolders. Failures of
  // CreateDirectoryW are not checked.
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"orvo protocol changes " + leaf;
  orvo::testing::remove_folder(folder);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::CreateDirectoryW((folder + L"\\user").c_str(), nullptr);
  ::CreateDirectoryW((folder + L"\\common").c_str(), nullptr);
  return folder;
}

// The two libraries over files in a fresh folder, written through the data
// files as the main frame writes them.
class ChangesOnDisk : public ::testing::Test {
 protected:
  // Builds the data files over a fresh folder, creates user protocols A (with a comment) and B,
  // and writes the user library once so its file exists. The log is then cleared, so each test
  // sees only the records of its own change.
  void open(const std::wstring& leaf, bool common_unwritable = false) {
    m_base = fresh_folder(leaf);
    // Creates a plain file where the product's folder under common must go, so no directory or
    // file can be created beneath that path.
    if (common_unwritable) {
      // A file where the product folder should be: nothing can be written below it.
      ::CreateDirectoryW((m_base + L"\\common\\Quarnell").c_str(), nullptr);
      // Only the file's existence matters: CREATE_NEW makes it and the handle is closed right
      // away.
      HANDLE f = ::CreateFileW((m_base + L"\\common\\Quarnell\\Orvo").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                               nullptr);
      ::CloseHandle(f);
    }
    m_files =
        std::make_unique<CDataFiles>(m_session, m_libraries, m_log, nullptr, m_base + L"\\user", m_base + L"\\common");
    m_files->start(false);
    m_libraries.m_user[u"A"].m_comment = u"first";
    m_libraries.m_user[u"B"];
    ASSERT_EQ(m_libraries.m_write_user({}), Orvo::library_write::written);
    m_log.records.clear();
  }
  // The path of the library file for the user library (true) or the common library (false).
  std::wstring file(bool user) const {
    return m_base + (user ? L"\\user" : L"\\common") + L"\\Quarnell\\Orvo\\protocols.xml";
  }
  std::string bytes(bool user) const {
    CSettingsDisk disk(nullptr);
    const Orvo::file_content content = disk.read_file(to_wide_string(file(user)));
    return content.status == Orvo::file_content::read ? content.bytes : "<none>";
  }
  // Parses the bytes on disk back into a library, so it can be compared with the library held in
  // memory.
  Orvo::protocols stored(bool user) const {
    std::istringstream in(bytes(user));
    Orvo::protocols library;
    Orvo::read_library(in, library);
    return library;
  }
  // The next save of the user library cannot write its temporary file.
  void block_user_writes() { ::CreateDirectoryW((file(true) + L".new").c_str(), nullptr); }

  std::wstring m_base;
  Orvo::session_data m_session;
  // Declared before m_files, so it exists when the data files are constructed with a reference to
  // it.
  Orvo::protocol_libraries m_libraries;
  recording_log m_log;
  std::unique_ptr<CDataFiles> m_files;
  ui_recorder m_ui;
};

// Moving A into the common library must log the common file first and the user file second. It
// leaves no box, the common file matches memory, and A is gone from the user file.
TEST_F(ChangesOnDisk, AMoveToTheCommonLibraryWritesItFirst) {
  open(L"move");
  EXPECT_TRUE(Orvo::report_change(nullptr, Orvo::move_protocol(m_libraries, u"A", true)));
  ASSERT_EQ(m_log.records.size(), 2u);
  EXPECT_EQ(m_log.records[0], log_line(L"Saved protocol data: " + file(false), 1, 0));
  EXPECT_EQ(m_log.records[1], log_line(L"Saved protocol data: " + file(true), 1, 0));
  EXPECT_EQ(stored(false), m_libraries.m_common);
  EXPECT_FALSE(stored(true).contains(u"A"));
  EXPECT_TRUE(m_ui.boxes.empty());
}

// The common library cannot be written, so the move is refused with one error box. A stays in the
// user library, the common library stays empty, and the user file keeps its exact bytes.
TEST_F(ChangesOnDisk, AMoveIntoAnUnwritableLibraryIsUndoneWithABox) {
  open(L"unwritable target", true);
  const std::string before = bytes(true);
  EXPECT_FALSE(Orvo::report_change(nullptr, Orvo::move_protocol(m_libraries, u"A", true)));
  ASSERT_EQ(m_ui.boxes.size(), 1u);
  EXPECT_EQ(m_ui.boxes[0].caption, L"Error saving protocol");
  EXPECT_EQ(m_ui.boxes[0].text, L"Cannot write the library \"Common Protocols\". The change to it was undone.");
  EXPECT_EQ(m_ui.boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(m_libraries.m_user.contains(u"A"));
  EXPECT_TRUE(m_libraries.m_common.m_protocols.empty());
  EXPECT_EQ(bytes(true), before);
}

// Here the target library is written, but the user library then fails to save. The box names the
// user library, and A remains in both libraries, in memory and on disk alike.
TEST_F(ChangesOnDisk, ASourceThatCannotLetGoKeepsTheProtocolInBothFiles) {
  open(L"unwritable source");
  block_user_writes();
  EXPECT_FALSE(Orvo::report_change(nullptr, Orvo::move_protocol(m_libraries, u"A", true)));
  ASSERT_EQ(m_ui.boxes.size(), 1u);
  EXPECT_EQ(m_ui.boxes[0].text,
            L"Cannot write the library \"" + Orvo::protocol_folder_label(true) + L"\". The change to it was undone.");
  EXPECT_TRUE(m_libraries.m_user.contains(u"A"));
  EXPECT_TRUE(m_libraries.m_common.contains(u"A"));
  EXPECT_EQ(stored(true), m_libraries.m_user);
  EXPECT_EQ(stored(false), m_libraries.m_common);
}

// Rename, copy, delete and comment changes in the user library touch only the user file. No level
// 3 record and no box appear, even though the common library cannot be written.
TEST_F(ChangesOnDisk, UserLibraryChangesLeaveAnUnwritableCommonLibraryAlone) {
  open(L"user only", true);
  EXPECT_TRUE(Orvo::report_change(nullptr, Orvo::rename_protocol(m_libraries, true, u"A", u"Renamed")));
  EXPECT_TRUE(Orvo::report_change(nullptr, Orvo::copy_protocol(m_libraries, true, u"B")));
  EXPECT_TRUE(Orvo::report_change(nullptr, Orvo::delete_protocol(m_libraries, true, u"B")));
  EXPECT_TRUE(Orvo::report_change(nullptr, Orvo::set_protocol_comment(m_libraries, true, u"Renamed", u"new")));
  EXPECT_FALSE(m_log.has_level(3));
  EXPECT_TRUE(m_ui.boxes.empty());
  EXPECT_EQ(stored(true), m_libraries.m_user);
}

TEST_F(ChangesOnDisk, SaveAsIntoAnUnwritableCommonLibraryIsNotSaved) {
  open(L"save as", true);
  const std::string before = bytes(true);
  const Orvo::protocols user_before = m_libraries.m_user;
  save_protocol_dialog dialog(L"Untitled", true, &m_libraries);
  dialog_watcher watcher;
  // The name is typed first and the common library chosen in the same step. OK is clicked on a
  // later tick, after the dialog has handled the radio button.
  watcher.then([](HWND d) {
    ::SetDlgItemTextW(d, IDC_PROTOCOL_NAME, L"Shared set-up");
    post_command(d, IDC_COMMON_LIBRARY);
  });
  watcher.then([](HWND d) { post_command(d, IDOK); });
  ASSERT_EQ(dialog.run(nullptr), IDOK);
  EXPECT_EQ(dialog.name(), L"Shared set-up");
  EXPECT_FALSE(dialog.user());
  Orvo::protocol working;
  working.m_state_string = u"STATE";
  // The store must fail with one error box, add nothing to the common library, and leave both the
  // user library and its file unchanged.
  EXPECT_FALSE(Orvo::store_protocol_reporting(nullptr, m_libraries, dialog.user(), dialog.name(), working));
  ASSERT_EQ(m_ui.boxes.size(), 1u);
  EXPECT_EQ(m_ui.boxes[0].caption, L"Error saving protocol");
  EXPECT_FALSE(m_libraries.m_common.contains(u"Shared set-up"));
  EXPECT_EQ(m_libraries.m_user, user_before);
  EXPECT_EQ(bytes(true), before);
}

// The dialogs and the manager over libraries in memory.
class ProtocolWindows : public ::testing::Test {
 protected:
  // One common protocol and two user protocols. Both writers count each call and report success,
  // so tests can count library writes without touching any files.
  void SetUp() override {
    Orvo::set_stamp_source(fixed_stamp);
    m_libraries.m_common[u"Shared"].m_comment = u"for everyone";
    m_libraries.m_user[u"A"].m_comment = u"mine";
    m_libraries.m_user[u"B"];
    m_libraries.m_write_common = [this](const Orvo::library_change&) {
      // The comma operator increments the counter first and then returns the written result.
      return ++m_writes, Orvo::library_write::written;
    };
    m_libraries.m_write_user = [this](const Orvo::library_change&) { return ++m_writes, Orvo::library_write::written; };
  }
  void TearDown() override { Orvo::set_stamp_source(nullptr); }

  void open_manager() { ASSERT_TRUE(m_manager.create(m_owner, RECT{0, 0, 400, 440})); }

  Orvo::protocol_libraries m_libraries;
  int m_writes = 0;
  ui_recorder m_ui;
  recording_log m_log;
  command_owner m_owner;
  // Declared after m_libraries, so the pointer it gets refers to a member that is already built.
  // It is destroyed before m_owner, under whose window it is created.
  protocol_frame_window m_manager{&m_libraries};
};

// OK stays disabled for "Untitled" and for an all-blank name. Leading blanks are removed, each
// time with a beep. A name that already exists selects that protocol in the embedded manager,
// while a new name is left as typed. Picking a common protocol copies its name into the field and
// checks the common radio button.
TEST_F(ProtocolWindows, SaveDialogDropsLeadingBlanksAndTypingSelectsWithoutRewriting) {
  save_protocol_dialog dialog(L"Untitled", true, &m_libraries);
  dialog_watcher watcher;
  std::wstring after_blank, after_typing, radio_after_pick, name_after_pick;
  std::optional<Orvo::protocol_place> selected;
  bool save_for_untitled = true, save_for_blanks = true;
  // The first step runs on the first tick after the dialog is visible, before anything has been
  // typed.
  watcher.then([&](HWND d) { save_for_untitled = ::IsWindowEnabled(::GetDlgItem(d, IDOK)); });
  watcher.then([&](HWND d) { ::SetDlgItemTextW(d, IDC_PROTOCOL_NAME, L"  "); });
  watcher.then([&](HWND d) {
    save_for_blanks = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
    ::SetDlgItemTextW(d, IDC_PROTOCOL_NAME, L" B");
    after_blank = text_of(::GetDlgItem(d, IDC_PROTOCOL_NAME));
    // Read straight after " B" was cut to "B", while B is still selected in the manager.
    selected = dialog.manager().selected_protocol();
    ::SetDlgItemTextW(d, IDC_PROTOCOL_NAME, L"AB");  // "A" is taken; "AB" is not
    after_typing = text_of(::GetDlgItem(d, IDC_PROTOCOL_NAME));
    dialog.manager().select(false, L"Shared");
    name_after_pick = text_of(::GetDlgItem(d, IDC_PROTOCOL_NAME));
    radio_after_pick = ::IsDlgButtonChecked(d, IDC_COMMON_LIBRARY) ? L"common" : L"user";
    post_command(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.run(nullptr), IDCANCEL);
  EXPECT_FALSE(save_for_untitled);
  EXPECT_FALSE(save_for_blanks);
  EXPECT_EQ(after_blank, L"B");
  // 2 beeps: one when "  " was emptied and one when " B" lost its leading blank.
  EXPECT_EQ(m_ui.beeps, 2);  // "  " and " B" each lost their blanks
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected, (Orvo::protocol_place{true, u"B"}));
  EXPECT_EQ(after_typing, L"AB");
  EXPECT_EQ(name_after_pick, L"Shared");
  EXPECT_EQ(radio_after_pick, L"common");
}

// A already exists in the user library, so each OK raises the overwrite question. The first box is
// answered IDNO, which keeps the dialog open. The second is answered IDYES, which closes it with
// IDOK.
TEST_F(ProtocolWindows, SaveDialogAsksBeforeOverwritingAndStaysOnNo) {
  save_protocol_dialog dialog(L"A", true, &m_libraries);
  dialog_watcher watcher;
  m_ui.answers = {IDNO, IDYES};
  watcher.then([](HWND d) { post_command(d, IDOK); });
  watcher.then([](HWND d) { post_command(d, IDOK); });
  EXPECT_EQ(dialog.run(nullptr), IDOK);
  ASSERT_EQ(m_ui.boxes.size(), 2u);
  EXPECT_EQ(m_ui.boxes[0].text, L"Overwrite existing protocol?");
  EXPECT_EQ(m_ui.boxes[0].caption, L"Warning");
  EXPECT_EQ(m_ui.boxes[0].style & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_USERICON));
  EXPECT_EQ(dialog.name(), L"A");
  EXPECT_TRUE(dialog.user());
}

TEST_F(ProtocolWindows, TheEmbeddedManagersKeysWorkInsideTheSaveDialog) {
  save_protocol_dialog dialog(L"A", true, &m_libraries);
  dialog_watcher watcher;
  bool editing = false;
  // F2 is posted to the tree while the dialog's modal loop is running. A label edit starting there
  // shows that the manager's keys are handled inside the dialog.
  watcher.then([&](HWND) {
    ::SetFocus(dialog.manager().tree());
    ::PostMessageW(dialog.manager().tree(), WM_KEYDOWN, VK_F2, 0);
  });
  watcher.then([&](HWND d) {
    editing = dialog.manager().label_editing();
    ::PostMessageW(TreeView_GetEditControl(dialog.manager().tree()), WM_KEYDOWN, VK_ESCAPE, 0);
    post_command(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.run(nullptr), IDCANCEL);
  EXPECT_TRUE(editing);
}

// Save is enabled only while the text differs from the stored comment "mine". The edit accepts at
// most 1023 characters, so a 2000-character text is cut. OK stores the comment with a later
// modified time, writes the library once, and refreshes the details pane.
TEST_F(ProtocolWindows, CommentEditorSavesOnlyAChangedCommentOfAtMost1023Characters) {
  open_manager();
  m_manager.select(true, L"A");
  std::vector<bool> save_enabled;
  int length = 0;
  dialog_watcher watcher;
  watcher.then([&](HWND d) {
    HWND edit = ::GetDlgItem(d, IDC_COMMENT_TEXT);
    save_enabled.push_back(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
    type_text(edit, L"mine, changed");
    save_enabled.push_back(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
    type_text(edit, L"mine");
    save_enabled.push_back(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
    type_text(edit, std::wstring(2000, L'x'));
    length = ::GetWindowTextLengthW(edit);
    type_text(edit, L"a new comment");
    post_command(d, IDOK);
  });
  const Orvo::protocol before = m_libraries.m_user.m_protocols.at(u"A");
  // SendMessage opens the modal comment editor and returns only after the watcher has clicked OK.
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_EDIT_COMMENT);
  EXPECT_EQ(save_enabled, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(length, 1023);
  const Orvo::protocol& after = m_libraries.m_user.m_protocols.at(u"A");
  EXPECT_EQ(after.m_comment, u"a new comment");
  EXPECT_GT(after.m_modified_time, before.m_modified_time);
  EXPECT_EQ(m_writes, 1);
  EXPECT_EQ(text_of(::GetDlgItem(m_manager.details(), IDC_PROTOCOL_COMMENT)), L"a new comment");
}

// The first delete is cancelled and A survives. The second step is queued only afterwards, so it
// answers the second question, and that deletion moves the selection to the common folder.
TEST_F(ProtocolWindows, DeleteAsksFirstAndCancelKeepsTheProtocol) {
  open_manager();
  m_manager.select(true, L"A");
  std::wstring caption;
  dialog_watcher watcher;
  watcher.then([&](HWND d) {
    caption = text_of(d);
    post_command(d, IDCANCEL);
  });
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_DELETE);
  EXPECT_EQ(caption, L"Delete Protocol");
  EXPECT_TRUE(m_libraries.m_user.contains(u"A"));
  watcher.then([](HWND d) { post_command(d, IDYES); });
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_DELETE);
  EXPECT_FALSE(m_libraries.m_user.contains(u"A"));
  EXPECT_EQ(m_manager.selected_library(), std::optional<bool>(false));  // back to the first folder
}

TEST_F(ProtocolWindows, ManagerShowsTheFoldersAndTheSelectionsDetails) {
  open_manager();
  HWND tree = m_manager.tree();
  std::vector<std::wstring> labels;
  // Walks two levels only: each folder, then its protocols, with the protocols indented by two
  // blanks.
  for (HTREEITEM folder = TreeView_GetRoot(tree); folder; folder = TreeView_GetNextSibling(tree, folder)) {
    wchar_t text[260] = L"";
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = folder;
    item.pszText = text;
    item.cchTextMax = 260;
    TreeView_GetItem(tree, &item);
    labels.push_back(text);
    for (HTREEITEM child = TreeView_GetChild(tree, folder); child; child = TreeView_GetNextSibling(tree, child)) {
      item.hItem = child;
      TreeView_GetItem(tree, &item);
      labels.push_back(L"  " + std::wstring(text));
    }
  }
  const std::wstring user = get_user_display_name();
  // The user folder's label depends on the display name, with a fixed label when there is none.
  EXPECT_EQ(Orvo::protocol_folder_label(true), user.empty() ? L"User Specific Protocols" : L"Protocols for " + user);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Common Protocols", L"  Shared", Orvo::protocol_folder_label(true),
                                               L"  A", L"  B"}));
  HWND details = m_manager.details();
  EXPECT_EQ(text_of(::GetDlgItem(details, IDC_PROTOCOL_COMMENT)),
            L"This virtual folder contains protocols that are available to all users.");
  EXPECT_EQ(text_of(::GetDlgItem(details, IDC_CREATED_BY)), L"");
  // Clearing B's modified time shows that a time with no value is displayed as boost's
  // "not-a-date-time" text.
  m_libraries.m_user[u"B"].m_modified_time = boost::posix_time::not_a_date_time;
  m_manager.select(true, L"B");
  EXPECT_EQ(text_of(::GetDlgItem(details, IDC_CREATION_TIME)),
            Orvo::stamp_text(m_libraries.m_user[u"B"].m_created_time));
  EXPECT_EQ(text_of(::GetDlgItem(details, IDC_MODIFICATION_TIME)), L"not-a-date-time");
  EXPECT_EQ(text_of(::GetDlgItem(details, IDC_CREATED_BY)), L"Editor");
  EXPECT_EQ(Orvo::stamp_text(boost::posix_time::time_from_string("2009-03-04 13:05:06")), L"2009-Mar-04 13:05:06");
}

// LB_SETSEL takes the select flag in wParam and the index in lParam. An index of -1 applies the
// flag to every item of a multiple-selection list.
void select_item(HWND list, bool selected, int index) { ::SendMessageW(list, LB_SETSEL, selected, index); }

bool button_enabled(HWND toolbar, int id) { return ::SendMessageW(toolbar, TB_ISBUTTONENABLED, id, 0) != 0; }

// With a folder selected, all six commands are disabled. With a protocol selected, the main
// instance enables all of them and Preview. The instance built with false disables Open and
// Preview but still allows Rename. OnIdle is what brings the toolbar state up to date.
TEST_F(ProtocolWindows, CommandsFollowTheSelectionTheInstanceAndTheLabelEdit) {
  command_owner owner;
  protocol_frame_window main_instance(&m_libraries), embedded(&m_libraries, false);
  ASSERT_TRUE(main_instance.create(owner, RECT{0, 0, 200, 440}));
  ASSERT_TRUE(embedded.create(owner, RECT{200, 0, 400, 440}));
  const int all[] = {ID_PROTOCOL_OPEN, ID_PROTOCOL_RENAME, ID_PROTOCOL_COPY,
                     ID_PROTOCOL_MOVE, ID_PROTOCOL_DELETE, ID_PROTOCOL_EDIT_COMMENT};
  main_instance.OnIdle();
  for (int id : all) EXPECT_FALSE(button_enabled(main_instance.toolbar(), id)) << id;  // a folder
  main_instance.select(true, L"A");
  embedded.select(true, L"A");
  main_instance.OnIdle();
  embedded.OnIdle();
  for (int id : all) EXPECT_TRUE(button_enabled(main_instance.toolbar(), id)) << id;
  EXPECT_TRUE(main_instance.UIIsEnabled(ID_PROTOCOL_PREVIEW));
  EXPECT_FALSE(button_enabled(embedded.toolbar(), ID_PROTOCOL_OPEN));
  EXPECT_FALSE(embedded.UIIsEnabled(ID_PROTOCOL_PREVIEW));
  EXPECT_TRUE(button_enabled(embedded.toolbar(), ID_PROTOCOL_RENAME));

  // During a label edit Delete is disabled while Copy stays enabled.
  main_instance.SendMessage(WM_COMMAND, ID_PROTOCOL_RENAME);
  ASSERT_TRUE(main_instance.label_editing());
  main_instance.OnIdle();
  EXPECT_FALSE(button_enabled(main_instance.toolbar(), ID_PROTOCOL_DELETE));
  EXPECT_TRUE(button_enabled(main_instance.toolbar(), ID_PROTOCOL_COPY));
  ::SendMessageW(TreeView_GetEditControl(main_instance.tree()), WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  EXPECT_FALSE(main_instance.label_editing());
  EXPECT_TRUE(m_libraries.m_user.contains(u"A"));
}

// Each rename selects the protocol, starts the edit, sets the text and presses Enter. The edit
// must claim every key, or a dialog could take Enter and Escape away from it. Leading and trailing
// blanks are trimmed; a name that is taken is refused with a box and a beep. A folder starts no
// edit.
TEST_F(ProtocolWindows, RenameRunsAfterTheEditAndARefusedNameShowsItsBox) {
  open_manager();
  auto rename = [&](const wchar_t* from, const wchar_t* to) {
    m_manager.select(true, from);
    m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_RENAME);
    HWND edit = TreeView_GetEditControl(m_manager.tree());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(::SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    ::SetWindowTextW(edit, to);
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    pump();
  };
  rename(L"A", L" Night ");
  EXPECT_TRUE(m_libraries.m_user.contains(u"Night"));
  EXPECT_FALSE(m_libraries.m_user.contains(u"A"));
  EXPECT_TRUE(m_ui.boxes.empty());
  rename(L"Night", L"B");
  ASSERT_EQ(m_ui.boxes.size(), 1u);
  EXPECT_EQ(m_ui.boxes[0].caption, L"Error renaming protocol");
  EXPECT_EQ(m_ui.boxes[0].text,
            L"Cannot rename \"Night\" to \"B\" : Either a protocol with the name you specified already exists or the "
            L"name is invalid. Specify another name");
  EXPECT_EQ(m_ui.beeps, 1);
  EXPECT_TRUE(m_libraries.m_user.contains(u"Night"));
  m_manager.select(false, L"");  // a folder keeps its label
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_RENAME);
  EXPECT_FALSE(m_manager.label_editing());
  EXPECT_EQ(TreeView_GetEditControl(m_manager.tree()), nullptr);
}

// The tree notifies the end of one edit twice under Wine: the rename runs once.
TEST_F(ProtocolWindows, AnEditEndedFromCodeRenamesOnceWithoutABox) {
  // Ending the edit from code must still rename, and must do so only once: one write, no box, and
  // the edit finished.
  open_manager();
  m_manager.select(true, L"A");
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_RENAME);
  ::SetWindowTextW(TreeView_GetEditControl(m_manager.tree()), L"C");
  TreeView_EndEditLabelNow(m_manager.tree(), FALSE);
  pump();
  EXPECT_TRUE(m_libraries.m_user.contains(u"C"));
  EXPECT_FALSE(m_libraries.m_user.contains(u"A"));
  EXPECT_FALSE(m_manager.label_editing());
  EXPECT_TRUE(m_ui.boxes.empty());
  EXPECT_EQ(m_writes, 1);
}

// The accelerators work only while the focus is inside the manager. While a label is being edited,
// Delete is left untranslated so that the edit itself receives it.
TEST_F(ProtocolWindows, KeysActOnlyWithTheFocusInsideAndNoLabelEdit) {
  open_manager();
  m_manager.select(true, L"A");
  HWND tree = m_manager.tree();
  MSG f2{tree, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
  ::SetFocus(m_owner);
  EXPECT_FALSE(m_manager.TranslateAccelerator(&f2));
  ::SetFocus(tree);
  EXPECT_TRUE(m_manager.TranslateAccelerator(&f2));
  EXPECT_TRUE(m_manager.label_editing());
  MSG del{TreeView_GetEditControl(tree), WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
  EXPECT_FALSE(m_manager.TranslateAccelerator(&del));
  ::SendMessageW(TreeView_GetEditControl(tree), WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  ::SetFocus(tree);
  dialog_watcher watcher;
  bool asked = false;
  watcher.then([&](HWND d) {
    asked = true;
    post_command(d, IDCANCEL);
  });
  del.hwnd = tree;
  // With the focus back on the tree, Delete runs the delete command, whose question the watcher
  // answers before TranslateAccelerator returns.
  EXPECT_TRUE(m_manager.TranslateAccelerator(&del));
  EXPECT_TRUE(asked);
}

// Enter on a folder beeps and sends nothing to the owner. Enter on a protocol, and Preview, are
// passed to the owner as ID_PROTOCOL_OPEN and ID_PROTOCOL_PREVIEW. A folder item maps to no
// protocol place.
TEST_F(ProtocolWindows, OpenGoesToTheOwnerAndEnterOnAFolderBeeps) {
  open_manager();
  NMHDR enter{m_manager.tree(), 0, static_cast<UINT>(NM_RETURN)};
  m_manager.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&enter));
  EXPECT_EQ(m_ui.beeps, 1);
  EXPECT_TRUE(m_owner.commands.empty());
  m_manager.select(true, L"B");
  m_manager.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&enter));
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_PREVIEW);
  EXPECT_EQ(m_owner.commands, (std::vector<WORD>{ID_PROTOCOL_OPEN, ID_PROTOCOL_PREVIEW}));
  EXPECT_EQ(m_manager.get_tree_item_protocol(TreeView_GetSelection(m_manager.tree())),
            (Orvo::protocol_place{true, u"B"}));
  EXPECT_EQ(m_manager.get_tree_item_protocol(TreeView_GetRoot(m_manager.tree())), std::nullopt);
}

// Reads the open popup menu on a thread timer, then closes it.
struct menu_reader {
  // Written by the timer callback while a menu is open and read by the test once SendMessage
  // returns. seen tells whether any menu was actually read.
  static inline bool open_default = false, open_enabled = true, seen = false;
  static void CALLBACK read(HWND, UINT, UINT_PTR, DWORD) {
    // "#32768" is the system class of popup menu windows, and MN_GETHMENU gives the menu such a
    // window shows.
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (!popup || !::IsWindowVisible(popup)) return;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    // The item's own state: under Wine 8 GetMenuDefaultItem gave -1 for this open menu.
    open_default = (::GetMenuState(menu, ID_PROTOCOL_OPEN, MF_BYCOMMAND) & MFS_DEFAULT) != 0;
    open_enabled = !(::GetMenuState(menu, ID_PROTOCOL_OPEN, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    seen = true;
    ::EndMenu();
  }
};

// An lParam of -1 marks a request made from the keyboard. The menu's modal loop dispatches the
// thread timer, which reads the menu and closes it, so each SendMessage returns. Open is the
// default item in both instances but enabled only in the main one.
TEST_F(ProtocolWindows, AKeyboardMenuRequestOffersOpenAsDefaultEnabledOnlyInTheMainInstance) {
  open_manager();
  protocol_frame_window embedded(&m_libraries, false);
  ASSERT_TRUE(embedded.create(m_owner, RECT{0, 0, 400, 440}));
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &menu_reader::read);
  for (protocol_frame_window* manager : {&m_manager, &embedded}) {
    menu_reader::seen = false;
    manager->select(true, L"A");
    manager->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(manager->tree()), -1);
    EXPECT_TRUE(menu_reader::seen);
    EXPECT_TRUE(menu_reader::open_default);
    EXPECT_EQ(menu_reader::open_enabled, manager == &m_manager);
  }
  ::KillTimer(nullptr, timer);
}

// Where the last popup menu was asked to open; it opens nowhere.
POINT g_popup_at{};
// Records where a menu was asked to open and returns FALSE, so no menu appears and no menu loop
// runs.
BOOL WINAPI note_popup(HMENU, UINT, int x, int y, HWND, LPTPMPARAMS) {
  g_popup_at = {x, y};
  return FALSE;
}

TEST_F(ProtocolWindows, AMenuAskedForBesideALabelOffEveryMonitorOpensOnOne) {
  open_manager();
  // The label lies left of every monitor.
  ::SetWindowPos(m_owner, nullptr, -3000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_manager.select(true, L"A");
  const auto previous = WTL::set_popup_menu_tracker(note_popup);
  g_popup_at = {-1, -1};
  m_manager.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_manager.tree()), -1);
  // Puts the previous tracker back before checking, so later tests show real menus again.
  WTL::set_popup_menu_tracker(previous);
  EXPECT_NE(::MonitorFromPoint(g_popup_at, MONITOR_DEFAULTTONULL), nullptr) << g_popup_at.x << "," << g_popup_at.y;
}

// Copy refreshes the tree but keeps the collapsed common folder collapsed and keeps B selected by
// name. After B moves to the common library, the selection falls back to the root folder.
TEST_F(ProtocolWindows, ARefreshKeepsExpansionAndSelectionByName) {
  open_manager();
  HWND tree = m_manager.tree();
  TreeView_Expand(tree, TreeView_GetRoot(tree), TVE_COLLAPSE);
  m_manager.select(true, L"B");
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_COPY);
  EXPECT_TRUE(m_libraries.m_user.contains(u"Copy of B"));
  EXPECT_EQ(m_manager.selected_protocol(), (Orvo::protocol_place{true, u"B"}));
  EXPECT_FALSE(TreeView_GetItemState(tree, TreeView_GetRoot(tree), TVIS_EXPANDED) & TVIS_EXPANDED);
  m_manager.SendMessage(WM_COMMAND, ID_PROTOCOL_MOVE);
  EXPECT_TRUE(m_libraries.m_common.contains(u"B"));
  EXPECT_EQ(TreeView_GetSelection(tree), TreeView_GetRoot(tree));
}

TEST(ProtocolManagerResources, MenuAcceleratorsAndTipsComeFromTheProgram) {
  const HINSTANCE self = ::GetModuleHandleW(nullptr);
  HMENU menu = ::LoadMenuW(self, MAKEINTRESOURCEW(IDR_PROTOCOL_MANAGER));
  ASSERT_NE(menu, nullptr);
  wchar_t text[64] = L"";
  ::GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"&Protocol");
  HMENU popup = ::GetSubMenu(menu, 0);
  std::vector<std::wstring> items;
  // Each item is written as its command id followed by its text; the separator gives id 0 and an
  // empty text.
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    text[0] = 0;
    ::GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    items.push_back(std::to_wstring(::GetMenuItemID(popup, i)) + L" " + text);
  }
  EXPECT_EQ(items, (std::vector<std::wstring>{L"3037 &Open", L"3041 &Rename", L"304 &Copy", L"3039 &Move",
                                              L"3036 &Delete", L"0 ", L"3040 &Edit Comment"}));
  ::DestroyMenu(menu);
  HACCEL table = ::LoadAcceleratorsW(self, MAKEINTRESOURCEW(IDR_PROTOCOL_MANAGER));
  ACCEL keys[4] = {};
  // With room for 4 entries, a return of 2 shows that the table holds exactly two keys.
  ASSERT_EQ(::CopyAcceleratorTableW(table, keys, 4), 2);
  EXPECT_EQ(keys[0].key, VK_DELETE);
  EXPECT_EQ(keys[0].cmd, ID_PROTOCOL_DELETE);
  EXPECT_EQ(keys[1].key, VK_F2);
  EXPECT_EQ(keys[1].cmd, ID_PROTOCOL_RENAME);
  std::vector<std::wstring> tips;
  // Each command has a string resource under its own id, made of two parts split by a newline;
  // here both parts are equal.
  for (int id : {ID_PROTOCOL_OPEN, ID_PROTOCOL_RENAME, ID_PROTOCOL_COPY, ID_PROTOCOL_MOVE, ID_PROTOCOL_DELETE,
                 ID_PROTOCOL_EDIT_COMMENT, ID_PROTOCOL_PREVIEW}) {
    wchar_t tip[128] = L"";
    ::LoadStringW(self, static_cast<UINT>(id), tip, 128);
    tips.push_back(tip);
  }
  EXPECT_EQ(tips, (std::vector<std::wstring>{L"Open protocol\nOpen protocol", L"Rename protocol\nRename protocol",
                                             L"Copy protocol\nCopy protocol", L"Move protocol\nMove protocol",
                                             L"Delete protocol\nDelete protocol", L"Update Comment\nUpdate Comment",
                                             L"Preview protocol\nPreview protocol"}));
}

// The options dialogs over a real state.
class OptionsDialogs : public ::testing::Test {
 protected:
  // The state is built over one zero image. The assertion ends the test early if the state does
  // not expose IAmplifierState.
  void SetUp() override {
    Orvo::set_stamp_source(fixed_stamp);
    m_state2 = MakeState(ZeroImages(1));
    m_state = m_state2.as<IAmplifierState>();
    ASSERT_TRUE(m_state);
  }
  void TearDown() override { Orvo::set_stamp_source(nullptr); }
  // The tab texts of the open dialog.
  static std::vector<std::wstring> tabs(HWND dialog) {
    HWND control = ::GetDlgItem(dialog, IDC_OPTION_TABS);
    std::vector<std::wstring> out;
    for (int i = 0; i < TabCtrl_GetItemCount(control); ++i) {
      wchar_t text[128] = L"";
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 128;
      TabCtrl_GetItem(control, i, &item);
      out.push_back(text);
    }
    return out;
  }
  // Each tab item's lParam holds the window handle of that tab's page.
  static HWND page(HWND dialog) {
    HWND control = ::GetDlgItem(dialog, IDC_OPTION_TABS);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    TabCtrl_GetItem(control, TabCtrl_GetCurSel(control), &item);
    return reinterpret_cast<HWND>(item.lParam);
  }
  // Shows the page of the tab with that text.
  static void show_tab(HWND dialog, const std::wstring& text) {
    HWND control = ::GetDlgItem(dialog, IDC_OPTION_TABS);
    const std::vector<std::wstring> texts = tabs(dialog);
    const auto found = std::find(texts.begin(), texts.end(), text);
    ASSERT_NE(found, texts.end()) << std::string(text.begin(), text.end());
    TabCtrl_SetCurSel(control, static_cast<int>(found - texts.begin()));
    NMHDR change{control, IDC_OPTION_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageW(dialog, WM_NOTIFY, IDC_OPTION_TABS, reinterpret_cast<LPARAM>(&change));
  }
  static std::vector<std::wstring> items(HWND list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < ::SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[256] = L"";
      ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }

  orvo::com::ptr<IAmplifierState2> m_state2;
  orvo::com::ptr<IAmplifierState> m_state;
  recording_log m_log;
};

// There is one tab for each property with at least one available value, in map order. The chosen
// property has at least three values; removing its values 0 and 2 moves exactly those two to the
// excluded list. Add All then empties that list, and Remove All excludes every value. OK returns 0
// with one entry per tab.
TEST_F(OptionsDialogs, ATabForEveryWritablePropertyInMapOrderAndExactMoves) {
  const Orvo::property_map available = Orvo::make_available_map(m_state.get(), Orvo::property_map{});
  ASSERT_FALSE(available.m_map.empty());
  std::vector<std::wstring> expected_tabs;
  std::wstring several;  // a property of at least three values
  for (const auto& entry : available.m_map) {
    if (!entry.second.empty()) expected_tabs.push_back(to_wstring(entry.first));
    if (several.empty() && entry.second.size() >= 3) several = to_wstring(entry.first);
  }
  ASSERT_FALSE(several.empty());
  Orvo::property_map exclusions;
  std::vector<std::wstring> shown_tabs, included, excluded_after, included_after;
  std::vector<bool> buttons_before, buttons_after;
  dialog_watcher watcher;
  auto buttons = [](HWND p) {
    std::vector<bool> out;
    for (int id : {IDC_ADD_VALUE, IDC_ADD_ALL_VALUES, IDC_REMOVE_VALUE, IDC_REMOVE_ALL_VALUES})
      out.push_back(::IsWindowEnabled(::GetDlgItem(p, id)));
    return out;
  };
  watcher.then([&](HWND d) {
    shown_tabs = tabs(d);
    show_tab(d, several);
    HWND p = page(d);
    HWND include_list = ::GetDlgItem(p, IDC_INCLUDED_LIST);
    included = items(include_list);
    buttons_before = buttons(p);
    // Clears every selection before selecting items 0 and 2, so that only those two are removed.
    select_item(include_list, false, -1);
    select_item(include_list, true, 0);
    select_item(include_list, true, 2);
    post_command(p, IDC_REMOVE_VALUE);
  });
  watcher.then([&](HWND d) {
    HWND p = page(d);
    excluded_after = items(::GetDlgItem(p, IDC_EXCLUDED_LIST));
    included_after = items(::GetDlgItem(p, IDC_INCLUDED_LIST));
    select_item(::GetDlgItem(p, IDC_INCLUDED_LIST), false, -1);
    select_item(::GetDlgItem(p, IDC_EXCLUDED_LIST), false, -1);
    ::SendMessageW(p, WM_COMMAND, MAKEWPARAM(IDC_EXCLUDED_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(p, IDC_EXCLUDED_LIST)));
    buttons_after = buttons(p);
    post_command(p, IDC_ADD_ALL_VALUES);
  });
  watcher.then([&](HWND d) {
    HWND p = page(d);
    EXPECT_TRUE(items(::GetDlgItem(p, IDC_EXCLUDED_LIST)).empty());
    post_command(p, IDC_REMOVE_ALL_VALUES);
  });
  watcher.then([&](HWND d) { post_command(d, IDOK); });
  ASSERT_EQ(COptionsDlg::Run(m_state.get(), exclusions, m_log), 0);
  EXPECT_EQ(shown_tabs, expected_tabs);
  ASSERT_GE(included.size(), 3u);
  EXPECT_EQ(buttons_before, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(excluded_after, (std::vector<std::wstring>{included[0], included[2]}));
  std::vector<std::wstring> rest = included;
  rest.erase(rest.begin() + 2);
  rest.erase(rest.begin());
  EXPECT_EQ(included_after, rest);
  // With nothing selected, Add and Remove are disabled. Add All is enabled because the excluded
  // list is not empty, and Remove All because values are still included.
  EXPECT_EQ(buttons_after, (std::vector<bool>{false, true, false, true}));
  // After "Remove All" every value of that property is hidden; every other
  // page left an empty list.
  EXPECT_EQ(exclusions.m_map.size(), expected_tabs.size());
  const auto first = exclusions.m_map.find(to_wide_string(several));
  ASSERT_NE(first, exclusions.m_map.end());
  EXPECT_EQ(first->second.size(), included.size());
}

// A property absent from the available map gets no tab. Once the exclusions name it, it gets a tab
// whose hidden value sits in the excluded list with nothing included. Cancel returns 1.
TEST_F(OptionsDialogs, AReadOnlyPropertyHasAPageOnlyWhenItsValuesAreHidden) {
  const Orvo::property_map available = Orvo::make_available_map(m_state.get(), Orvo::property_map{});
  ASSERT_EQ(available.m_map.count(u"Channel Name"), 0u);  // read-only in the state
  Orvo::property_map exclusions;
  std::vector<std::wstring> shown;
  dialog_watcher watcher;
  watcher.then([&](HWND d) {
    shown = tabs(d);
    post_command(d, IDCANCEL);
  });
  EXPECT_EQ(COptionsDlg::Run(m_state.get(), exclusions, m_log), 1);
  EXPECT_EQ(std::find(shown.begin(), shown.end(), L"Channel Name"), shown.end());
  exclusions.m_map[u"Channel Name"] = {u"1"};
  std::vector<std::wstring> group_included, group_excluded;
  watcher.then([&](HWND d) {
    shown = tabs(d);
    show_tab(d, L"Channel Name");
    group_included = items(::GetDlgItem(page(d), IDC_INCLUDED_LIST));
    group_excluded = items(::GetDlgItem(page(d), IDC_EXCLUDED_LIST));
    post_command(d, IDCANCEL);
  });
  EXPECT_EQ(COptionsDlg::Run(m_state.get(), exclusions, m_log), 1);
  EXPECT_TRUE(group_included.empty());
  EXPECT_EQ(group_excluded, (std::vector<std::wstring>{L"1"}));
}

// Cancel returns false and leaves the protocol equal to its copy. OK returns true, fills the
// exclusion set, and stamps a later modified time.
TEST_F(OptionsDialogs, OkStampsTheProtocolAndCancelLeavesItUntouched) {
  Orvo::protocol working;
  const Orvo::protocol before = working;
  dialog_watcher watcher;
  watcher.then([](HWND d) { post_command(d, IDCANCEL); });
  EXPECT_FALSE(Orvo::run_display_options(m_state.get(), working, m_log));
  EXPECT_EQ(working, before);
  watcher.then([](HWND d) { post_command(d, IDOK); });
  EXPECT_TRUE(Orvo::run_display_options(m_state.get(), working, m_log));
  EXPECT_FALSE(working.m_exclusion_set.m_map.empty());
  EXPECT_GT(working.m_modified_time, before.m_modified_time);
}

// Without a state, Run returns 2 and logs a single level 3 record with E_POINTER, leaving the
// exclusions empty.
TEST_F(OptionsDialogs, WithoutAStateTheRunReportsOnceAndGivesTwo) {
  Orvo::property_map exclusions;
  EXPECT_EQ(COptionsDlg::Run(nullptr, exclusions, m_log), 2);
  ASSERT_EQ(m_log.records.size(), 1u);
  EXPECT_EQ(std::get<1>(m_log.records[0]), 3);
  EXPECT_EQ(std::get<2>(m_log.records[0]), E_POINTER);
  EXPECT_TRUE(exclusions.m_map.empty());
}

// The check boxes show the session's flags. Cancel discards the unchecked box and does not call
// the save function. OK stores the new flags and calls save once.
TEST(UserOptions, ShowsTheFlagsAndOkStoresThemAndSavesTheSession) {
  Orvo::session_data session;
  session.m_open_last_profile = false;
  int saves = 0;
  std::vector<bool> shown;
  dialog_watcher watcher;
  watcher.then([&](HWND d) {
    for (int id : {IDC_SHOW_SPLASH, IDC_OPEN_LAST, IDC_SHOW_SHUTDOWN})
      shown.push_back(::IsDlgButtonChecked(d, id) == BST_CHECKED);
    ::CheckDlgButton(d, IDC_SHOW_SHUTDOWN, BST_UNCHECKED);
    post_command(d, IDCANCEL);
  });
  EXPECT_FALSE(Orvo::run_user_options(nullptr, session, [&] { ++saves; }));
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(session.m_show_shutdown_msg);
  watcher.then([](HWND d) {
    ::CheckDlgButton(d, IDC_SHOW_SHUTDOWN, BST_UNCHECKED);
    ::CheckDlgButton(d, IDC_OPEN_LAST, BST_CHECKED);
    post_command(d, IDOK);
  });
  EXPECT_TRUE(Orvo::run_user_options(nullptr, session, [&] { ++saves; }));
  EXPECT_FALSE(session.m_show_shutdown_msg);
  EXPECT_TRUE(session.m_open_last_profile);
  EXPECT_TRUE(session.m_show_spashscreen);
  EXPECT_EQ(saves, 1);
}

// The dialog does not hold the main frame, so the session can change while
// it is open (the toolbar toggled, the close question answered): OK gives
// back only the flags the user changed in it.
TEST(UserOptions, OkKeepsWhatChangedInTheSessionWhileTheDialogWasOpen) {
  Orvo::session_data session;
  dialog_watcher watcher;
  watcher.then([&](HWND d) {
    session.m_show_toolbar = false;
    session.m_show_shutdown_msg = false;
    ::CheckDlgButton(d, IDC_SHOW_SPLASH, BST_UNCHECKED);
    post_command(d, IDOK);
  });
  EXPECT_TRUE(Orvo::run_user_options(nullptr, session, nullptr));
  EXPECT_FALSE(session.m_show_spashscreen);
  EXPECT_FALSE(session.m_show_toolbar);
  EXPECT_FALSE(session.m_show_shutdown_msg);
}

}  // namespace

// The first argument must name the capabilities library; without it the function returns 2.
// Otherwise it loads the library and returns run_tests.
int client_testing::take_arguments(int argc, char** argv) {
  if (argc < 2) return 2;
  UseCapabilitiesLibrary(argv[1]);
  return run_tests;
}
