// The main frame with its own views against the stand-in server in a
// process of its own, driven as a real server drives a client: events that
// arrive inside the frame's own calls to the server, and a storm of random
// events while the user sends commands.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comet/variant.h"
#include "impedance_view.h"
#include "main_frame_test_support.h"
#include "main_frame_views.h"
#include "orvo_module.h"
#include "registry/registry_key.h"
#include "stand_in_forms.h"
#include "stand_in_h.h"
#include "state_walk.h"
#include "test_states.h"
#include "testing/com_test.h"

using namespace frame_testing;

namespace {

class HostileServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orvo::registry::key::create(HKEY_LOCAL_MACHINE, L"Software\\Quarnell Limited\\Orvo")
        .write_string(L"Provider", orvo::testing::windows_path(ORVO_CAPABILITIES));
    ::unregister_stand_in();
    ::register_stand_in(true);
  }
  static void TearDownTestSuite() { ::unregister_stand_in(); }

  void SetUp() override {
    ASSERT_EQ(
        CoCreateInstance(CLSID_StandInControl, nullptr, CLSCTX_LOCAL_SERVER, IID_IStandInControl, control.put_void()),
        S_OK);
    ASSERT_EQ(control->Defaults(), S_OK);
    ASSERT_EQ(control->put_State(comet::bstr_t(state_string_of(2)).in()), S_OK);
    f = std::make_unique<frame_fixture>();
    ASSERT_TRUE(pump_until([&] { return frame().IsWindowVisible() && frame().held_state(); }, 10000));
    for_each_amplifier(frame().held_state(), [&](const comet::com_ptr<IAmplifier>& a) {
      if (!amplifier) amplifier = id_of(a.get());
    });
  }
  // The server ends after its last object: the next case must not meet it
  // on its way out.
  void TearDown() override {
    f.reset();
    LONG id = 0;
    if (control) control->get_ProcessId(&id);
    control.reset();
    if (HANDLE server = id ? OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)) : nullptr) {
      EXPECT_EQ(WaitForSingleObject(server, 20000), WAIT_OBJECT_0) << "the server outlives its last client";
      CloseHandle(server);
    }
  }

  CMainFrame& frame() { return f->frame; }
  CFrameViews& views() { return frame().own_views(); }
  static long id_of(IUnknown* object) {
    LONG id = 0;
    comet::query<IIdentifier>(comet::com_ptr<IUnknown>(object))->get_ID(&id);
    return id;
  }
  // The next call of that name fires the event (with its usual argument)
  // as it begins.
  void fire_inside(const wchar_t* call, const wchar_t* event) {
    comet::variant_t usual;
    ASSERT_EQ(control->FireInside(comet::bstr_t(call).in(), comet::bstr_t(event).in(), usual.get(), VARIANT_FALSE),
              S_OK);
  }
  void open_impedance_view() {
    comet::variant_t no_readings;
    ASSERT_EQ(control->FireImpedance(amplifier, no_readings.get()), S_OK);
    ASSERT_TRUE(pump_until([&] { return views().impedance() != nullptr; }));
  }
  std::size_t errors_since(std::size_t first) {
    std::size_t errors = 0;
    for (std::size_t i = first; i < frame().log_records().size(); ++i) errors += frame().log_records()[i].level == 3;
    return errors;
  }
  // Events go on arriving for a while after the call that caused them.
  void settle() {
    pump_until([] { return false; }, 600);
  }

  comet::com_ptr<IStandInControl> control;
  std::unique_ptr<frame_fixture> f;
  long amplifier = 0;
};

TEST_F(HostileServer, AnEventEndingTheCheckInsideAnElectrodeClickClosesTheViewAfterTheClickReturned) {
  for (const wchar_t* event : {L"OnImpedanceEnd", L"OnReset", L"OnInitialize"}) {
    SCOPED_TRACE(event);
    open_impedance_view();
    const HWND window = views().impedance()->m_hWnd;
    const std::size_t first = frame().log_records().size();
    fire_inside(L"SetState", event);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(8000, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(window)) << "closed under its click";
    EXPECT_TRUE(pump_until([&] { return !IsWindow(window); }));
    EXPECT_EQ(views().impedance(), nullptr);
    settle();
    EXPECT_EQ(errors_since(first), 0u);
  }
}

TEST_F(HostileServer, AnImpedanceEventInsideTheSelectionsQueryLeavesTheOverviewToComeBack) {
  ASSERT_TRUE(views().overview_visible());
  fire_inside(L"CanCheckImpedance", L"OnImpedance");
  open_impedance_view();
  settle();
  ASSERT_EQ(control->FireImpedanceEnd(), S_OK);
  EXPECT_TRUE(pump_until([&] { return views().impedance() == nullptr; }));
  EXPECT_TRUE(views().overview_visible());
}

TEST_F(HostileServer, AChangeInsideTheTreeRebuildsCallsLeavesTheWholeTree) {
  const HWND tree = views().tree();
  const UINT items = TreeView_GetCount(tree);
  ASSERT_EQ(items, 20u) << "the server, the state, two amplifiers of eight channels";
  const std::size_t first = frame().log_records().size();
  fire_inside(L"Name", L"OnChange");
  ASSERT_EQ(control->FireChange(VT_DISPATCH), S_OK);
  settle();
  EXPECT_EQ(TreeView_GetCount(tree), items);
  EXPECT_EQ(errors_since(first), 0u);
}

TEST_F(HostileServer, CtrlSpaceAfterAnEmptyChangeLogsNothing) {
  ASSERT_EQ(control->FireChange(VT_EMPTY), S_OK);
  ASSERT_TRUE(pump_until([&] { return !frame().held_state(); }));
  const std::size_t first = frame().log_records().size();
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  MSG down{frame(), WM_KEYDOWN, VK_SPACE, 0, 0, {0, 0}};
  _Module.GetMessageLoop()->PreTranslateMessage(&down);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  frame().OnIdle();
  EXPECT_EQ(frame().log_records().size(), first);
}

// The process's private committed bytes (Wine leaves PrivateUsage 0).
SIZE_T private_bytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

// What a user does meanwhile, in turn: the state commands, a click on an
// electrode while the impedance view is open, another tree item selected.
void act(CMainFrame& frame, int turn) {
  static const WORD commands[] = {ID_ACTION_GLOBAL_DEBLOCK, ID_UNDO, ID_REDO, ID_VIEW_IMPEDANCE};
  CFrameViews& views = frame.own_views();
  if (turn % 6 < 4) {
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(commands[turn % 6], 0));
  } else if (CImpedanceView* impedance = views.impedance(); impedance && turn % 6 == 4) {
    SendMessageW(impedance->m_hWnd, WM_COMMAND, MAKEWPARAM(8000 + turn % 16, BN_CLICKED), 0);
  } else {
    const HWND tree = views.tree();
    HTREEITEM item = TreeView_GetNextVisible(tree, TreeView_GetSelection(tree));
    TreeView_SelectItem(tree, item ? item : TreeView_GetRoot(tree));
  }
}

TEST_F(HostileServer, TwoThousandRandomEventsWhileCommandsAreSentLeaveTheFrameAnsweringWithFlatMemory) {
  const auto storm = [&](long count) {
    ASSERT_EQ(control->Storm(count, 0, comet::bstr_t(L"").in()), S_OK);
    LONG left = count;
    for (int turn = 0; left > 0 && turn < 100000; ++turn) {
      act(frame(), turn);
      pump_until([] { return false; }, 5);
      ASSERT_EQ(control->get_StormLeft(&left), S_OK);
    }
    settle();
  };
  storm(200);  // the windows, the log and the check's view made once
  const SIZE_T before = private_bytes();
  storm(2000);
  EXPECT_LT(private_bytes(), before + 4 * 1024 * 1024) << "grew from " << before;
  EXPECT_EQ(frame().client().queued(), 0u);
  // It still follows the server, with every pane.
  ASSERT_EQ(control->FireChange(VT_DISPATCH), S_OK);
  EXPECT_TRUE(pump_until([&] { return frame().held_state() && TreeView_GetCount(views().tree()) == 20u; }));
  ASSERT_EQ(control->FireImpedanceEnd(), S_OK);
  EXPECT_TRUE(pump_until([&] { return views().impedance() == nullptr; }));
  EXPECT_TRUE(views().overview_visible());
  EXPECT_TRUE(views().secondary_visible());
}

}  // namespace
