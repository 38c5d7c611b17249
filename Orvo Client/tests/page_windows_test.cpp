// The splash window and the About box over a page host that shows no page:
// what they ask of the host, how the page's calls size, show and close
// them, their loops, and their window.external objects scripted in process
// by JScript as the pages script them.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>

#include "about_dialog.h"
#include "about_resources.h"
#include "com/module.h"
#include "core/about_rules.h"
#include "external_dispatch.h"
#include "orvo_module.h"
#include "page_host_double.h"
#include "script_runner.h"
#include "splash_win.h"
#include "wrapper_dispatch.h"
#include "zel/errors.h"

namespace {

using Orvo::testing::page_host_record;
using Orvo::testing::run_jscript;

class Environment : public ::testing::Environment {
 public:
  // Sets up a single-threaded apartment and the module once for the whole test program. TearDown
  // ends the module before uninitialising COM.
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    _Module.Init(nullptr, ::GetModuleHandleW(nullptr));
  }
  void TearDown() override {
    _Module.Term();
    ::CoUninitialize();
  }
};
// Registered during static initialisation, so gtest runs SetUp before any test.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// A top-level window standing for the main frame: 0xE140 opens the About
// box over it, its destruction ends the loop with 0 (as the tray's Exit does).
class test_frame {
 public:
  // Every frame registers the same class. A repeat registration fails with its result ignored, and
  // CreateWindowExW uses the class already registered.
  explicit test_frame(bool visible) {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = procedure;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"Orvo.Test.Frame";
    ::RegisterClassW(&cls);
    m_hWnd = ::CreateWindowExW(0, cls.lpszClassName, L"frame", WS_OVERLAPPEDWINDOW, 100, 80, 640, 560, nullptr, nullptr,
                               cls.hInstance, nullptr);
    if (visible) ::ShowWindow(m_hWnd, SW_SHOW);
  }
  ~test_frame() {
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
  operator HWND() const noexcept { return m_hWnd; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 0xE140) {
      show_about_box(window);
      return 0;
    }
    // Destroying the frame posts a quit with 0. This ends whatever loop is running, which the last
    // About cases rely on.
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  HWND m_hWnd;
};

class PageWindows : public ::testing::Test {
 protected:
  // Makes the fixture's loop the thread's loop, so windows created here can add themselves to it
  // as message filters. `baseline` is the module's live-object count, which each case checks again
  // at its end.
  void SetUp() override {
    _Module.AddMessageLoop(&loop);
    baseline = orvo::com::module::active_count();
  }
  void TearDown() override {
    // Destroys any splash left over, then pumps briefly so posted loads and closes run. It drains
    // every WM_QUIT so none ends the next case's loop, and only then removes the loop.
    for (HWND w = find(L"Orvo.SplashWindow"); w; w = find(L"Orvo.SplashWindow")) ::DestroyWindow(w);
    pump_for(50);
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    _Module.RemoveMessageLoop();
  }

  static HWND find(const wchar_t* cls) { return ::FindWindowW(cls, nullptr); }

  // Pumps the thread's queue through the loop's filters until `done` or the time is up.
  bool pump_until(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT is removed and dropped here, so pumping never ends on one. Cases about quits
        // use loop.Run instead.
        if (msg.message == WM_QUIT) continue;
        // Each message first goes through the loop's filters, so the splash's filter sees keys as
        // it would in the program.
        if (!loop.PreTranslateMessage(&msg)) {
          ::TranslateMessage(&msg);
          ::DispatchMessageW(&msg);
        }
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
  }
  void pump_for(int ms) {
    // A condition that never holds makes this pump for the whole span.
    pump_until([] { return false; }, ms);
  }

  // Runs the code with the page's window.external as `external`. A parse or run error fails the
  // case with the code as its message. The result comes back as text; a call with no result gives
  // "undefined".
  static std::wstring js(page_host_record& page, const std::wstring& code) {
    const auto r = run_jscript(page.external.get(), code);
    EXPECT_EQ(r.parse, S_OK) << std::string(code.begin(), code.end());
    EXPECT_EQ(r.error, S_OK) << std::string(code.begin(), code.end());
    return r.value;
  }

  static RECT window_rect(HWND w) {
    RECT r = {};
    ::GetWindowRect(w, &r);
    return r;
  }
  static SIZE client_size(HWND w) {
    RECT r = {};
    ::GetClientRect(w, &r);
    return {r.right, r.bottom};
  }
  static RECT work_area() {
    RECT r = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }
  // Whether `w` is centred over `area` (to the pixel of integer halving).
  static void expect_centred(HWND w, const RECT& area) {
    // Uses the program's own centred_in on the window's width and height, so the expected corner
    // rounds by the same integer halving.
    const RECT r = window_rect(w);
    const Orvo::point p =
        Orvo::centred_in(r.right - r.left, r.bottom - r.top, area.left, area.top, area.right, area.bottom);
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
  }

  WTL::CMessageLoop loop;
  Orvo::testing::page_host_double host;
  long baseline = 0;
};

// --- the splash window -------------------------------------------------------

TEST_F(PageWindows, TheSplashStartsHiddenWithItsStylesAndLoadsTheSplashPageWithoutContextMenu) {
  test_frame owner(false);
  // The splash is created hidden. The host double records its parent, the URL, the flags and
  // whether a context menu is allowed.
  CSplashWin* splash = CSplashWin::create(owner, {});
  ASSERT_NE(splash, nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(::IsWindowVisible(w));
  EXPECT_EQ(::GetWindow(w, GW_OWNER), owner);
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_EXSTYLE));
  EXPECT_EQ(style & (WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION),
            DWORD(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  EXPECT_EQ(ex & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE),
            DWORD(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE));
  ASSERT_EQ(host.hosts.size(), 1u);
  const page_host_record& page = *host.hosts[0];
  EXPECT_EQ(page.parent, w);
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  ASSERT_EQ(page.urls.size(), 1u);
  // The splash page is read from this program's own resources, through a res: URL built from the
  // module path.
  EXPECT_EQ(page.urls[0], L"res://" + std::wstring(program) + L"/SPLASH.HTML");
  EXPECT_EQ(page.flags, 0x8u);
  EXPECT_FALSE(page.context_menu);
  EXPECT_TRUE(page.external);
  ::DestroyWindow(w);
  // Destroying the window destroys its host. The splash also took itself out of the loop's
  // filters, so RemoveMessageFilter finds nothing to remove.
  EXPECT_TRUE(host.hosts[0]->destroyed);
  EXPECT_FALSE(loop.RemoveMessageFilter(splash));  // it took itself out
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, DoSplashGivesTheClientTheTablesSizeCentredInTheWorkAreaTopmostAndShownOnlyOnce) {
  test_frame owner(false);
  // on_load runs from the queue after navigate, so DoSplash happens only once pump_until
  // dispatches the loader's message.
  host.on_load = [&](page_host_record& page) { js(page, L"external.DoSplash()"); };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return ::IsWindowVisible(w) != FALSE; }));
  const SIZE client = client_size(w);
  // 420 by 466 is the double's default table size, which DoSplash gives the client area.
  EXPECT_EQ(client.cx, 420);
  EXPECT_EQ(client.cy, 466);
  expect_centred(w, work_area());
  EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // Once shown it keeps its size and place: a second DoSplash changes
  // nothing and the size limits are the window's own.
  ::SetWindowPos(w, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // A second DoSplash after the move to (10, 20) leaves the window there.
  js(*host.hosts[0], L"external.DoSplash()");
  EXPECT_EQ(window_rect(w).left, 10);
  EXPECT_EQ(window_rect(w).top, 20);
  MINMAXINFO limits = {};
  ::SendMessageW(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const RECT r = window_rect(w);
  // WM_GETMINMAXINFO answers the current window size as maximised, minimum and maximum track
  // sizes, and the current corner as maximised position. Maximising or resizing therefore cannot
  // change the window.
  for (const POINT& p : {limits.ptMaxSize, limits.ptMinTrackSize, limits.ptMaxTrackSize}) {
    EXPECT_EQ(p.x, r.right - r.left);
    EXPECT_EQ(p.y, r.bottom - r.top);
  }
  EXPECT_EQ(limits.ptMaxPosition.x, 10);
  EXPECT_EQ(limits.ptMaxPosition.y, 20);

  // Any timer message closes it.
  ::SendMessageW(w, WM_TIMER, 1, 0);
  // The timer hides the splash at once; its destruction comes later from the queue, hence the pump
  // that follows.
  EXPECT_FALSE(::IsWindowVisible(w));
  ASSERT_TRUE(pump_until([&] { return !::IsWindow(w); }));
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, OverAVisibleOwnerTheSplashIsCentredOnTheOwner) {
  test_frame owner(true);
  host.on_load = [&](page_host_record& page) { js(page, L"external.DoSplash()"); };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return ::IsWindowVisible(w) != FALSE; }));
  expect_centred(w, window_rect(owner));
}

TEST_F(PageWindows, EscapeClosesTheSplashThroughTheLoopButNotWhenItIsMeantForAnotherWindow) {
  test_frame owner(true);
  host.on_load = [&](page_host_record& page) { js(page, L"external.DoSplash()"); };
  CSplashWin* splash = CSplashWin::create(owner, {});
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return ::IsWindowVisible(w) != FALSE; }));
  ::PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  // An Escape addressed to the owner is not the splash's, so the filter neither closes the splash
  // nor forwards the key.
  pump_for(200);
  EXPECT_TRUE(::IsWindowVisible(w));
  EXPECT_EQ(host.hosts[0]->forwarded, 0);
  ::PostMessageW(w, WM_KEYDOWN, 'A', 0);  // its own other keys go to the control
  pump_for(100);
  // Other keys addressed to the splash are forwarded to the host.
  EXPECT_GT(host.hosts[0]->forwarded, 0);
  EXPECT_TRUE(::IsWindowVisible(w));
  ::PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0);
  // Escape addressed to the splash closes it through the loop's filter.
  ASSERT_TRUE(pump_until([&] { return !::IsWindow(w); }));
  EXPECT_FALSE(loop.RemoveMessageFilter(splash));
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, ThePagesCloseLinkClosesTheSplash) {
  test_frame owner(false);
  // DoClose runs right after DoSplash in the same script, and the splash is destroyed.
  host.on_load = [&](page_host_record& page) { js(page, L"external.DoSplash(), external.DoClose()"); };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return !::IsWindow(w); }));
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, LeftAloneTheSplashClosesAfterSixSeconds) {
  test_frame owner(false);
  host.on_load = [&](page_host_record& page) { js(page, L"external.DoSplash()"); };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return ::IsWindowVisible(w) != FALSE; }));
  const auto shown = std::chrono::steady_clock::now();
  // Allows 20 seconds for the timed close. The case then asks that at least 5.5 seconds passed
  // after the splash became visible.
  ASSERT_TRUE(pump_until([&] { return !::IsWindow(w); }, 20000));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  EXPECT_GE(seconds, 5.5);
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, APageWhoseTableCannotBeMeasuredClosesTheSplashAndItsCallSucceeds) {
  test_frame owner(false);
  // When the table size cannot be read, DoSplash closes the splash without ever showing it, and
  // the script still sees no error.
  host.size_result = E_FAIL;
  bool visible = false;
  host.on_load = [&](page_host_record& page) {
    js(page, L"external.DoSplash()");  // no script error: S_OK
    visible = ::IsWindowVisible(page.parent) != FALSE;
  };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  ASSERT_TRUE(pump_until([&] { return !::IsWindow(w); }));
  EXPECT_FALSE(visible);
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

TEST_F(PageWindows, ASplashWhosePageCannotBeLoadedIsNeverCreated) {
  test_frame owner(false);
  host.navigate_result = E_FAIL;
  // A failed navigate makes create return null, leaves no window behind, and destroys the one host
  // it made.
  EXPECT_EQ(CSplashWin::create(owner, {}), nullptr);
  EXPECT_EQ(find(L"Orvo.SplashWindow"), nullptr);
  ASSERT_EQ(host.hosts.size(), 1u);
  EXPECT_TRUE(host.hosts[0]->destroyed);
  EXPECT_EQ(orvo::com::module::active_count(), baseline);
}

// --- the splash's window.external ------------------------------------------

TEST_F(PageWindows, TheSplashPageReadsTheProgramsTextsAndResizeDoesNothing) {
  test_frame owner(false);
  std::wstring version, date, time, implemented, resized;
  host.on_load = [&](page_host_record& page) {
    version = js(page, L"external.Version");
    date = js(page, L"external.Date");
    time = js(page, L"external.Time");
    implemented = js(page, L"external.Implemented");
    resized = js(page, L"external.Resize()");
  };
  ASSERT_NE(CSplashWin::create(owner, {}), nullptr);
  HWND w = find(L"Orvo.SplashWindow");
  // Resize is read last, so a non-empty result means all five reads have run.
  ASSERT_TRUE(pump_until([&] { return !resized.empty(); }));
  EXPECT_EQ(version, L"" ORVO_CLIENT_VERSION_TEXT);
  // Date must be a three-letter month, a day padded with a blank, and a four-digit year.
  EXPECT_TRUE(
      std::regex_match(date, std::wregex(L"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}")))
      << std::string(date.begin(), date.end());
  EXPECT_TRUE(std::regex_match(time, std::wregex(L"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));
  EXPECT_EQ(implemented, Orvo::build_implemented_html(Orvo::implemented_heading::client_interface));
  // Resize returns nothing, which JScript shows as "undefined", and the splash stays hidden.
  EXPECT_EQ(resized, L"undefined");
  EXPECT_FALSE(::IsWindowVisible(w));
  ::DestroyWindow(w);
}

TEST(ClientInterface, GettersRefuseAMissingOutPointer) {
  orvo::com::ptr<IOrvoClientInterface> splash;
  // make builds the splash's interface object alone, with no window.
  ASSERT_EQ(CSplashWin::make(splash, Orvo::system_info_context{}), S_OK);
  EXPECT_EQ(splash->get_Version(nullptr), E_POINTER);
  EXPECT_EQ(splash->get_Implemented(nullptr), E_POINTER);
  EXPECT_EQ(splash->get_Date(nullptr), E_POINTER);
  EXPECT_EQ(splash->get_Time(nullptr), E_POINTER);
}

// A wrapper without a target answers E_UNEXPECTED to every call. GetTypeInfo also sets its out
// pointer to null, so the non-null value placed there becomes null. With no out pointer at all,
// GetTypeInfo answers E_POINTER.
TEST(WrapperDispatch, WithoutTargetEveryCallIsUnexpectedAndTypeInfoIsCleared) {
  orvo::com::ptr<IDispatch> wrapper;
  ASSERT_EQ(CWrapperDispatch::make(wrapper, nullptr), S_OK);
  UINT count = 7;
  EXPECT_EQ(wrapper->GetTypeInfoCount(&count), E_UNEXPECTED);
  auto* stale = reinterpret_cast<ITypeInfo*>(0x1234);
  EXPECT_EQ(wrapper->GetTypeInfo(0, 0, &stale), E_UNEXPECTED);
  EXPECT_EQ(stale, nullptr);
  EXPECT_EQ(wrapper->GetTypeInfo(0, 0, nullptr), E_POINTER);
  LPOLESTR name = const_cast<LPOLESTR>(L"Version");
  DISPID id = 0;
  EXPECT_EQ(wrapper->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_UNEXPECTED);
  DISPPARAMS none = {};
  EXPECT_EQ(wrapper->Invoke(0x60020004, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
}

// With a target, the wrapper passes the target's answers on: one type info, and the target's own
// dispid for Time.
TEST(WrapperDispatch, WithATargetItPassesTheTargetsAnswersOn) {
  orvo::com::ptr<IOrvoClientInterface> splash;
  ASSERT_EQ(CSplashWin::make(splash, Orvo::system_info_context{}), S_OK);
  orvo::com::ptr<IDispatch> wrapper;
  ASSERT_EQ(CWrapperDispatch::make(wrapper, splash.get()), S_OK);
  UINT count = 0;
  EXPECT_EQ(wrapper->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  orvo::com::ptr<ITypeInfo> info;
  EXPECT_EQ(wrapper->GetTypeInfo(0, 0, info.put()), S_OK);
  EXPECT_TRUE(info);
  LPOLESTR name = const_cast<LPOLESTR>(L"Time");
  DISPID id = 0;
  EXPECT_EQ(wrapper->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 0x60020007);
}

// --- the About box ---------------------------------------------------------

TEST_F(PageWindows, TheAboutBoxDisablesItsOwnerLoadsPage312AndClosingGivesTheOwnerBack) {
  test_frame owner(true);
  HWND box = nullptr;
  bool owner_enabled_while_open = true, hidden_at_first = false, shown = false;
  SIZE client = {};
  RECT moved = {};
  std::vector<DISPID> ids;
  // The About page's script, run inside the box's modal loop. It records the owner's and the box's
  // state while open and reads the dispids of six names. It then calls Resize twice, with a move
  // in between, and finally DoClose.
  host.on_load = [&](page_host_record& page) {
    box = page.parent;
    owner_enabled_while_open = ::IsWindowEnabled(owner) != FALSE;
    hidden_at_first = !::IsWindowVisible(box);
    for (const wchar_t* n : {L"Resize", L"DoClose", L"Version", L"Date", L"Time", L"Implemented"}) {
      LPOLESTR name = const_cast<LPOLESTR>(n);
      DISPID id = 0;
      EXPECT_EQ(page.external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
      ids.push_back(id);
    }
    js(page, L"external.Resize()");
    shown = ::IsWindowVisible(box) != FALSE;
    client = client_size(box);
    ::SetWindowPos(box, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    js(page, L"external.Resize()");
    moved = window_rect(box);
    js(page, L"external.DoClose()");
  };
  // Runs the box's modal loop and returns once the page's DoClose has closed the box.
  show_about_box(owner);  // returns once the page has closed the box
  ASSERT_EQ(host.hosts.size(), 1u);
  const page_host_record& page = *host.hosts[0];
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  ASSERT_EQ(page.urls.size(), 1u);
  // The About page is resource 312 of this program, again loaded through a res: URL.
  EXPECT_EQ(page.urls[0], L"res://" + std::wstring(program) + L"/312");
  EXPECT_EQ(page.flags, 0x28u);
  EXPECT_TRUE(page.context_menu);
  EXPECT_FALSE(owner_enabled_while_open);
  EXPECT_TRUE(hidden_at_first);
  EXPECT_TRUE(shown);
  EXPECT_EQ(client.cx, 420);
  EXPECT_EQ(client.cy, 466);
  EXPECT_EQ(moved.left, 5);  // the second Resize changed nothing
  EXPECT_EQ(moved.top, 6);
  // The six names get consecutive dispids from 100000, in the order they were asked for here.
  EXPECT_EQ(ids, (std::vector<DISPID>{100000, 100001, 100002, 100003, 100004, 100005}));
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_TRUE(::IsWindowEnabled(owner));
  // After closing, no box is recorded as current.
  EXPECT_EQ(about_dialog::current(), nullptr);
}

TEST_F(PageWindows, TheAboutPageReadsTheProgramsTexts) {
  test_frame owner(true);
  std::wstring version, date, time, implemented;
  host.on_load = [&](page_host_record& page) {
    version = js(page, L"external.Version");
    date = js(page, L"external.Date");
    time = js(page, L"external.Time");
    implemented = js(page, L"external.Implemented");
    js(page, L"external.DoClose()");
  };
  show_about_box(owner);
  EXPECT_EQ(version, L"" ORVO_CLIENT_VERSION_TEXT);
  EXPECT_EQ(date, Orvo::build_date_text());
  EXPECT_EQ(time, Orvo::build_time_text());
  EXPECT_EQ(implemented, Orvo::build_implemented_html(Orvo::implemented_heading::about_box));
}

TEST_F(PageWindows, AnOwnerDisabledBeforeTheAboutBoxStaysDisabled) {
  test_frame owner(true);
  ::EnableWindow(owner, FALSE);
  // The box hands back the owner's enabled state as it found it, so an owner that was already
  // disabled stays disabled.
  host.on_load = [&](page_host_record& page) { js(page, L"external.Resize(), external.DoClose()"); };
  show_about_box(owner);
  EXPECT_FALSE(::IsWindowEnabled(owner));
}

TEST_F(PageWindows, AnAboutBoxWhosePageCannotBeLoadedRunsNoLoopAndGivesTheOwnerBack) {
  test_frame owner(true);
  host.navigate_result = E_FAIL;
  // After a failed navigate there is no box and no loop. The owner is enabled again and no box is
  // current.
  show_about_box(owner);  // returns at once: no page will ever close it
  EXPECT_EQ(find(L"Orvo.AboutBox"), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(owner));
  EXPECT_EQ(about_dialog::current(), nullptr);
}

TEST_F(PageWindows, APageThatFailsToLoadLaterClosesTheAboutBox) {
  test_frame owner(true);
  // Calls the window's own handler for a failed load, and the box closes itself and gives the
  // owner back.
  host.on_load = [&](page_host_record& page) { page.navigate_error(); };
  show_about_box(owner);  // returns: the box closed itself
  EXPECT_EQ(find(L"Orvo.AboutBox"), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(PageWindows, OpeningTheAboutBoxWhileItIsOpenBringsTheSameBoxForward) {
  test_frame owner(true);
  int boxes = 0;
  host.on_load = [&](page_host_record& page) {
    js(page, L"external.Resize()");
    ::SendMessageW(owner, WM_COMMAND, 0xE140, 0);  // Ctrl+A and the tray menu send this too
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"Orvo.AboutBox", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"Orvo.AboutBox", nullptr)) {
      ++boxes;
    }
    js(page, L"external.DoClose()");
  };
  show_about_box(owner);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(host.hosts.size(), 1u);
}

TEST_F(PageWindows, AfterTheAboutBoxWasOpenedTwiceAQuitEndsTheMainLoopWithItsCode) {
  test_frame owner(true);
  int opened = 0;
  host.on_load = [&](page_host_record& page) {
    js(page, L"external.Resize(), external.DoClose()");
    // The first load closes its box and posts a second open. The second load closes its box and
    // posts a quit with 3. After both boxes, that quit ends the main loop, so Run returns 3.
    if (++opened == 1) {
      ::PostMessageW(owner, WM_COMMAND, 0xE140, 0);
    } else {
      ::PostQuitMessage(3);
    }
  };
  ::PostMessageW(owner, WM_COMMAND, 0xE140, 0);
  EXPECT_EQ(loop.Run(), 3);
  EXPECT_EQ(opened, 2);
}

// A quit posted while the box is open ends the box's loop and then the main loop. The box is gone
// and the owner is enabled again.
TEST_F(PageWindows, AQuitWhileTheAboutBoxIsOpenEndsItsLoopAndTheMainLoop) {
  test_frame owner(true);
  host.on_load = [&](page_host_record& page) {
    js(page, L"external.Resize()");
    ::PostQuitMessage(3);
  };
  ::PostMessageW(owner, WM_COMMAND, 0xE140, 0);
  EXPECT_EQ(loop.Run(), 3);
  EXPECT_EQ(find(L"Orvo.AboutBox"), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(owner));
}

// Destroying the owner from inside the box posts a quit with 0 from WM_DESTROY, which ends the
// main loop with 0 and leaves no box.
TEST_F(PageWindows, DestroyingTheFrameWhileTheAboutBoxIsOpenEndsTheProgramWithZero) {
  test_frame owner(true);
  host.on_load = [&](page_host_record& page) {
    js(page, L"external.Resize()");
    ::DestroyWindow(owner);  // the tray menu's Exit
  };
  ::PostMessageW(owner, WM_COMMAND, 0xE140, 0);
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(find(L"Orvo.AboutBox"), nullptr);
}

// --- the About box's dispatch object --------------------------------------

class ExternalDispatch : public ::testing::Test {
 protected:
  // make fills `external` with the dispatch object and returns the object through which names are
  // added to it.
  void SetUp() override { names = Orvo::external_dispatch::make(external); }
  HRESULT invoke(DISPID id, WORD flags, DISPPARAMS params, VARIANT* result = nullptr) {
    return external->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  }
  orvo::com::ptr<IDispatch> external;
  Orvo::external_dispatch* names = nullptr;
};

// Each new name takes the next dispid from 100000, and a repeated name keeps its first. The object
// offers no type info. An unknown name gives DISP_E_UNKNOWNNAME and sets the dispid to -1.
TEST_F(ExternalDispatch, NamesCountFromHundredThousandAndARepeatedNameKeepsItsFirstDispid) {
  EXPECT_EQ(names->add_method(L"Resize", [] {}), 100000);
  EXPECT_EQ(names->add_getter(L"Version", [] { return std::wstring(L"v"); }), 100001);
  EXPECT_EQ(names->add_method(L"Resize", [] {}), 100000);
  UINT count = 9;
  EXPECT_EQ(external->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  LPOLESTR unknown = const_cast<LPOLESTR>(L"Unknown");
  DISPID id = 0;
  EXPECT_EQ(external->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, -1);
}

// Invoke goes by dispid and argument count. An unknown dispid is not found. Resize with one
// argument, or Version called with none, is a bad count. A named argument is refused. With both
// method and get flags, the method runs and the getter returns a BSTR, and a getter with no result
// pointer still succeeds.
TEST_F(ExternalDispatch, InvokeChoosesByDispidKindAndArgumentCount) {
  int resized = 0;
  names->add_method(L"Resize", [&] { ++resized; });
  names->add_getter(L"Version", [] { return std::wstring(L"1.2"); });
  VARIANT argument;
  ::VariantInit(&argument);
  EXPECT_EQ(invoke(99999, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  // The brace order follows DISPPARAMS: arguments, named-argument ids, argument count, named
  // count.
  EXPECT_EQ(invoke(100000, DISPATCH_METHOD, {&argument, nullptr, 1, 0}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(invoke(100001, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);  // a getter is no method
  DISPID named = 1;
  EXPECT_EQ(invoke(100000, DISPATCH_METHOD, {&argument, &named, 1, 1}), DISP_E_NONAMEDARGS);
  EXPECT_EQ(resized, 0);
  EXPECT_EQ(invoke(100000, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(resized, 1);
  VARIANT value;
  ::VariantInit(&value);
  EXPECT_EQ(invoke(100001, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &value), S_OK);
  ASSERT_EQ(V_VT(&value), VT_BSTR);
  EXPECT_STREQ(V_BSTR(&value), L"1.2");
  ::VariantClear(&value);
  EXPECT_EQ(invoke(100001, DISPATCH_PROPERTYGET, {}), S_OK);  // no result wanted
}

// A thrown COM error gives its own HRESULT and sets error information. Any other exception gives
// E_FAIL, with its what() text as the description.
TEST_F(ExternalDispatch, AFailingHandlerGivesItsHresultWithErrorInformation) {
  names->add_method(L"Denied", [] { zel::throw_com_error(E_ACCESSDENIED); });
  names->add_method(L"Broken", [] { throw std::runtime_error("broken"); });
  EXPECT_EQ(invoke(100000, DISPATCH_METHOD, {}), E_ACCESSDENIED);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(::GetErrorInfo(0, &info), S_OK);
  info->Release();
  EXPECT_EQ(invoke(100001, DISPATCH_METHOD, {}), E_FAIL);
  ASSERT_EQ(::GetErrorInfo(0, &info), S_OK);
  BSTR text = nullptr;
  info->GetDescription(&text);
  EXPECT_STREQ(text, L"broken");
  ::SysFreeString(text);
  info->Release();
}

}  // namespace
