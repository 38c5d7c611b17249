// The client's start and end in this process: the start-up and shut-down
// steps around a stand-in main window, the repair's installer calls and the
// fatal-error box (answered by the message-box hook). What a user sees of a
// second start, the repair box and the exits: client_program_test.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client_start.h"
#include "core/command_line.h"
#include "orvo_module.h"
#include "ui_seams.h"
#include "win/window_impl.h"

using namespace Orvo;

namespace {

// WM_APP and above are free for a program's private messages, so this id cannot clash with a
// system message.
constexpr UINT deferred_start = WM_APP + 1000;

// Stands in for the main frame: created hidden, shown by its deferred
// start (where the test acts), and at its end it releases the module's lock
// with time-out and pause cleared, closes the instance mutex and quits with 0.
class stand_in_frame : public WTL::CWindowImpl<stand_in_frame>, public Orvo::main_window {
 public:
  static WTL::window_class class_traits() { return {L"Orvo.Test.StandInFrame"}; }
  // Called with the window handle once the window is shown; the fixture's version records the
  // module state and destroys the window, which ends the run.
  std::function<void(HWND)> on_started;
  // When set, create returns null, and the test expects run_client to return -1 without showing a
  // box.
  bool refuse_creation = false;

  // Posting the deferred start, instead of calling on_started here, makes the hook run from inside
  // run_client's message loop after create has returned.
  HWND create() override {
    if (refuse_creation) return nullptr;
    HWND window = Create(nullptr, rcDefault, L"Orvo test main window", WS_OVERLAPPEDWINDOW);
    if (window) PostMessage(deferred_start);
    return window;
  }
  bool session_shows_splash() const override { return true; }

  BEGIN_MSG_MAP(stand_in_frame)
  MESSAGE_HANDLER(deferred_start, OnDeferredStart)
  MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

  LRESULT OnDeferredStart(UINT, WPARAM, LPARAM, BOOL&) {
    ShowWindow(SW_SHOWNORMAL);
    if (on_started) on_started(m_hWnd);
    return 0;
  }
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (_Module.GetLockCount() == 1) _Module.m_dwTimeOut = _Module.m_dwPause = 0;
    _Module.Unlock();
    // The tests check after run returns that the mutex is gone and that the exit code is the 0
    // posted here.
    _Module.CloseInstanceMutex();
    ::PostQuitMessage(0);
    return 0;
  }
};

// The strings are copied out of MSGBOXPARAMSW so that they outlive the hook call.
struct shown_box {
  HWND owner;
  HINSTANCE instance;
  std::wstring text, caption;
  DWORD style;
  // Kept as the raw pointer, so a resource number made with MAKEINTRESOURCEW can be compared
  // directly.
  const wchar_t* icon;
};

// What the module looked like while the main window ran.
struct running_module {
  // ran stays false when the frame never started, as in the failure tests.
  bool ran = false;
  LONG locks = 0;
  bool mutex_held = false, loop_registered = false;
  bool show_splash = false, second_instance = false, repair = false, skip_data_files = false;
};

class ClientStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the real box: each box's parameters are recorded and IDOK is answered at once, so
    // no test waits on a user; a null text or caption is stored as an empty string.
    previous_box = Orvo::set_message_box_hook([this](const MSGBOXPARAMSW& p) {
      boxes.push_back({p.hwndOwner, p.hInstance, p.lpszText ? p.lpszText : L"", p.lpszCaption ? p.lpszCaption : L"",
                       p.dwStyle, p.lpszIcon});
      return IDOK;
    });
  }
  void TearDown() override {
    Orvo::set_message_box_hook(previous_box);
    // Resets the installer functions to a default installer_calls value, undoing
    // installer_record::install from the repair test.
    _Module.m_installer = installer_calls();
    // The shutdown monitor's own quit message may follow the main window's.
    MSG message;
    // Removes every pending WM_QUIT, so a leftover quit cannot end the next test's loop early.
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Runs the client on `line` with a stand-in frame that records the
  // module and then ends itself.
  int run(const wchar_t* line) {
    // The factory reads the fixture's flags on each call; frames_made counts every call, including
    // one that then throws.
    return Orvo::run_client(line, ::GetModuleHandleW(nullptr), [this] {
      auto frame = std::make_unique<stand_in_frame>();
      frame->refuse_creation = refuse_creation;
      // Captures the module while the loop is running, which is the only time the lock, the mutex
      // and the loop are all in place.
      frame->on_started = [this](HWND window) {
        seen.ran = true;
        seen.locks = _Module.GetLockCount();
        seen.mutex_held = _Module.m_instance_mutex != nullptr;
        seen.loop_registered = _Module.GetMessageLoop() != nullptr;
        seen.show_splash = _Module.m_show_splash;
        seen.second_instance = _Module.m_allow_second_instance;
        seen.repair = _Module.m_repair_installation;
        seen.skip_data_files = _Module.m_skip_data_files;
        ::DestroyWindow(window);
      };
      ++frames_made;
      // Thrown after make_unique, so the frame is destroyed as the exception unwinds.
      if (throw_from_factory) throw std::runtime_error("the main window cannot be made");
      return std::unique_ptr<Orvo::main_window>(std::move(frame));
    });
  }

  static bool instance_mutex_exists() {
    // Opening by name with SYNCHRONIZE succeeds while any handle to that mutex is still open; the
    // test's own handle is closed at once, so the check itself keeps nothing open.
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, COrvoModule::instance_name);
    if (!mutex) return false;
    ::CloseHandle(mutex);
    return true;
  }

  Orvo::message_box_hook previous_box;
  std::vector<shown_box> boxes;
  running_module seen;
  int frames_made = 0;
  bool refuse_creation = false, throw_from_factory = false;
};

TEST_F(ClientStart, RunsTheLoopUntilTheMainWindowEndsAndReturnsItsResult) {
  EXPECT_EQ(run(L"\"C:\\Orvo\\Orvo Client.exe\""), 0);
  ASSERT_TRUE(seen.ran);
  EXPECT_EQ(seen.locks, 1) << "one lock for the main window";
  EXPECT_TRUE(seen.mutex_held);
  EXPECT_TRUE(seen.loop_registered);
  EXPECT_TRUE(boxes.empty());
  // Shut down: lock released, mutex closed, loop removed.
  EXPECT_EQ(_Module.GetLockCount(), 0);
  EXPECT_FALSE(instance_mutex_exists());
  EXPECT_EQ(_Module.GetMessageLoop(), nullptr);
}

TEST_F(ClientStart, SwitchesAfterTheProgramPathReachTheModule) {
  // The "-b" inside the quoted path must not count as a switch, so the expected values have both
  // given switches applied and skip_data_files and repair left false.
  ASSERT_EQ(run(L"\"C:\\x-b\\Orvo Client.exe\" /s -M"), 0);
  EXPECT_FALSE(seen.show_splash);
  EXPECT_TRUE(seen.second_instance);
  EXPECT_FALSE(seen.skip_data_files);
  EXPECT_FALSE(seen.repair);
}

// The path as the switch scan cuts it, without its quotes.
std::wstring skipped_path(const wchar_t* line) {
  // program_path_end takes char16_t, so the reinterpret_cast relies on wchar_t being 16 bits wide,
  // as it is on Windows.
  std::wstring path(line, Orvo::program_path_end(reinterpret_cast<const char16_t*>(line)));
  // One quote is stripped from each end, matching how the system's argv[0] comes back without
  // quotes.
  if (!path.empty() && path.front() == L'"') path.erase(0, 1);
  if (!path.empty() && path.back() == L'"') path.pop_back();
  return path;
}

TEST(ProgramPath, IsTheFirstArgumentTheSystemReads) {
  // The cases are a quoted path with a blank, an unquoted path, a tab separator, a switch directly
  // after the closing quote, an unclosed quote, and a leading blank.
  for (const wchar_t* line : {L"\"C:\\x-b\\Orvo Client.exe\" -m", L"C:\\x-b\\client.exe -m", L"C:\\a\\c.exe\t-m",
                              L"\"C:\\a b\\c.exe\"-m", L"\"C:\\a -b", L" -m"}) {
    int count = 0;
    // CommandLineToArgvW serves as the reference; its array must be released with LocalFree.
    LPWSTR* arguments = ::CommandLineToArgvW(line, &count);
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(std::wstring(arguments[0]), skipped_path(line)) << line;
    ::LocalFree(arguments);
  }
}

TEST_F(ClientStart, FailedMainWindowEndsSilentlyAfterTheShutDownSteps) {
  refuse_creation = true;
  EXPECT_EQ(run(L"client.exe"), -1);
  EXPECT_FALSE(seen.ran);
  EXPECT_TRUE(boxes.empty());
  // The shut-down steps still run after the failed creation: no lock left, mutex gone, loop
  // removed.
  EXPECT_EQ(_Module.GetLockCount(), 0);
  EXPECT_FALSE(instance_mutex_exists());
  EXPECT_EQ(_Module.GetMessageLoop(), nullptr);
}

TEST_F(ClientStart, AnExceptionDuringTheStartShowsTheFatalErrorBoxAndEnds) {
  throw_from_factory = true;
  EXPECT_EQ(run(L"client.exe"), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Orvo Client Error");
  EXPECT_EQ(boxes[0].text, L"the main window cannot be made");
  // MB_USERICON alone: no button or default flags are expected.
  EXPECT_EQ(boxes[0].style, static_cast<DWORD>(MB_USERICON));
  EXPECT_EQ(boxes[0].icon, MAKEINTRESOURCEW(128)) << "the program's first icon";
  EXPECT_EQ(boxes[0].instance, ::GetModuleHandleW(nullptr));
  EXPECT_FALSE(instance_mutex_exists());
  EXPECT_EQ(_Module.GetMessageLoop(), nullptr);
}

TEST_F(ClientStart, AModuleStillHoldingTheMutexCannotStartAgain) {
  // An unnamed mutex is enough: the test expects a module whose m_instance_mutex is already set to
  // refuse to start before any frame is made, and to show one error box.
  HANDLE left = ::CreateMutexW(nullptr, FALSE, nullptr);
  _Module.m_instance_mutex = left;
  EXPECT_EQ(run(L"client.exe"), -1);
  EXPECT_EQ(frames_made, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Orvo Client Error");
  // Once the module lets go of the handle, the same module is expected to start.
  _Module.CloseInstanceMutex();
  EXPECT_EQ(run(L"client.exe"), 0) << "a module that let go of its mutex starts";
}

// The installer's calls as the repair makes them.
struct installer_record {
  // Static, so the plain function pointers handed to the module can reach the record without a
  // capture.
  static inline std::vector<std::wstring> calls;
  static inline UINT result = 0;
  static INSTALLUILEVEL WINAPI set_ui(INSTALLUILEVEL level, HWND* owner) {
    // Records the level number and whether a non-null owner window was passed.
    calls.push_back(L"ui " + std::to_wstring(level) + (owner && *owner ? L" owner" : L" no owner"));
    return INSTALLUILEVEL_DEFAULT;
  }
  static UINT WINAPI reinstall(LPCWSTR product, DWORD mode) {
    calls.push_back(L"reinstall " + std::wstring(product) + L" " + std::to_wstring(mode));
    return result;
  }
  // Clears earlier calls and sets the value that reinstall returns; the table it returns replaces
  // the module's installer functions until TearDown.
  static installer_calls install(UINT answer) {
    calls.clear();
    result = answer;
    installer_calls replaced;
    replaced.set_internal_ui = &set_ui;
    replaced.reinstall_product = &reinstall;
    return replaced;
  }
};

TEST_F(ClientStart, IRepairsTheInstallationWithTheBasicInterfaceBeforeTheWindow) {
  _Module.m_installer = installer_record::install(0);
  // The expected calls have the UI level set with no owner before the reinstall, and seen.ran
  // shows that the main window still opened afterwards.
  EXPECT_EQ(run(L"client.exe -i"), 0);
  const std::vector<std::wstring> expected = {L"ui 3 no owner",
                                              L"reinstall {87101B90-FAC0-4C4E-AE2E-D1A646945FA0} 514"};
  EXPECT_EQ(installer_record::calls, expected);
  EXPECT_TRUE(seen.ran);
}

TEST(FirstIconGroup, IsTheLowestNumberedIconOfAProgramWithNoNamedOnes) {
  const auto first = Orvo::find_first_icon_group(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->get(), MAKEINTRESOURCEW(128));
}

TEST(FirstIconGroup, IsNoneForAModuleWithoutIcons) {
  // ntdll.dll is expected to have no icon group, so the search comes back empty.
  EXPECT_FALSE(Orvo::find_first_icon_group(::GetModuleHandleW(L"ntdll.dll")).has_value());
}

TEST(FatalErrorBox, ConvertsTheTextThroughTheThreadsCodePageAndTakesTheGivenCaption) {
  std::vector<std::wstring> texts, captions;
  auto previous = Orvo::set_message_box_hook([&](const MSGBOXPARAMSW& p) {
    texts.push_back(p.lpszText);
    captions.push_back(p.lpszCaption);
    return IDOK;
  });
  // "Gr\xfc\xdfe" in the Western code page, the thread's code page here.
  const char latin[] = {'G', 'r', static_cast<char>(0xFC), static_cast<char>(0xDF), 'e', 0};
  // The first box gets an explicit caption; the second has an empty message and is expected to
  // fall back to the default caption.
  Orvo::show_fatal_error(std::runtime_error(latin), L"Caption");
  Orvo::show_fatal_error(std::runtime_error(""));
  Orvo::set_message_box_hook(previous);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], L"Gr\u00fc\u00dfe");
  EXPECT_EQ(captions[0], L"Caption");
  EXPECT_EQ(texts[1], L"");
  EXPECT_EQ(captions[1], L"Orvo Client Error");
}

}  // namespace
