// The link to the amplifier server, against the stand-in server registered
// in this build's prefix: in process (its DLL) and in a process of its own
// (its local server). Each suite registers its form and removes it again;
// a server that is not registered at all is looked up by ProgID and fails.
#include <objbase.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/object.h"
#include "core/amplifier_memory_collection.h"
#include "core/object_id.h"
#include "core/state_string.h"
#include "error_report.h"
#include "registry/registry_key.h"
#include "server_link.h"
#include "stand_in_h.h"
#include "stand_in_forms.h"
#include "state_walk.h"
#include "test_states.h"
#include "testing/com_test.h"

using orvo::com::ptr;
using namespace orvo::impl;
using namespace orvo::testing;

namespace {

// States the client makes read their models from the capabilities library.
void use_capabilities() {
  // The key is created if it is missing. Tests call this before they build or read any state
  // through stable_state or as_string.
  orvo::registry::key::create(HKEY_LOCAL_MACHINE, L"Software\\Quarnell Limited\\Orvo")
      .write_string(L"Provider", windows_path(ORVO_CAPABILITIES));
}

// Every event as a line of its name and arguments; OnChange keeps the last
// state object it was given.
class CRecordingHandler : public IServerEventHandler {
 public:
  // text() turns a null BSTR into an empty string, so a null message is logged as "".
  void OnInitialize(long success, BSTR message) override {
    events.push_back(L"OnInitialize " + std::to_wstring(success) + L" \"" + text(message) + L"\"");
  }
  // Objects passed by value and objects passed by reference both come down to one pointer.
  // last_state is reset before the QueryInterface so that a failed query leaves it null instead of
  // holding the previous state. VT_I4 appends its number, as in "OnChange vt=3 42".
  void OnChange(const VARIANT& state) override {
    std::wstring line = L"OnChange vt=" + std::to_wstring(state.vt);
    IUnknown* object = nullptr;
    if (state.vt == VT_DISPATCH || state.vt == VT_UNKNOWN) object = state.punkVal;
    if (state.vt == (VT_DISPATCH | VT_BYREF) || state.vt == (VT_UNKNOWN | VT_BYREF)) object = *state.ppunkVal;
    if (state.vt == VT_I4) line += L" " + std::to_wstring(state.lVal);
    if (object) {
      last_state.reset();
      object->QueryInterface(IID_IAmplifierState, last_state.put_void());
      line += last_state ? L" state" : L" no state";
    }
    events.push_back(line);
  }
  void OnImpedance(long id, const VARIANT& values) override {
    std::wstring line = L"OnImpedance " + std::to_wstring(id) + L" vt=" + std::to_wstring(values.vt);
    // Only a VARIANT array is expanded. The default bounds 0..-1 mean the loop does not run if
    // reading the bounds fails. Each element is converted to a byte: the array from
    // impedance_values gives " [1..3] 10 200 30".
    if (values.vt == (VT_ARRAY | VT_VARIANT)) {
      LONG lower = 0, upper = -1;
      SafeArrayGetLBound(values.parray, 1, &lower);
      SafeArrayGetUBound(values.parray, 1, &upper);
      line += L" [" + std::to_wstring(lower) + L".." + std::to_wstring(upper) + L"]";
      for (LONG i = lower; i <= upper; ++i) {
        VARIANT element, byte;
        VariantInit(&element);
        VariantInit(&byte);
        SafeArrayGetElement(values.parray, &i, &element);
        VariantChangeType(&byte, &element, 0, VT_UI1);
        line += L" " + std::to_wstring(byte.bVal);
        VariantClear(&element);
      }
    }
    events.push_back(line);
  }
  void OnImpedanceEnd() override { events.push_back(L"OnImpedanceEnd"); }
  void OnError(long code, BSTR description) override {
    events.push_back(L"OnError " + std::to_wstring(code) + L" \"" + text(description) + L"\"");
  }
  void OnReset() override { events.push_back(L"OnReset"); }

  std::vector<std::wstring> events;
  ptr<IAmplifierState> last_state;

 private:
  // SysStringLen(nullptr) returns 0, so a null BSTR yields an empty string.
  static std::wstring text(BSTR b) { return std::wstring(b ? b : L"", SysStringLen(b)); }
};

// A sink of the test's own, counting its references, beside the link's.
class CCountingSink : public orvo::com::object<CCountingSink, IDispatch> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Invoke records each DISPID and ignores the arguments. Type information is not offered, so
  // events reach this sink by DISPID alone.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    dispids.push_back(id);
    return S_OK;
  }
  std::vector<DISPID> dispids;
};

// Returns the count left after a paired AddRef and Release, which is the count held before the
// call; when only the test's ptr holds the object, this is 1.
ULONG references(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Takes this thread's messages (and the calls they bring) until `done`
// holds or 10 s have passed; whether it holds.
bool wait_for(const std::function<bool()>& done) {
  // Unsigned subtraction of tick counts stays correct when GetTickCount wraps around.
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 10000) return false;
    // With no handles, this waits at most 20 ms or until input arrives. Dispatching the messages
    // is what lets calls from the server into this single-threaded apartment run the handler.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

// Takes this thread's messages for `ms`.
void wait_ms(DWORD ms) {
  const DWORD start = GetTickCount();
  // Only the time is tested. wait_for's 10 s limit still applies, so a request above 10000 ms ends
  // after about 10 s.
  wait_for([&] { return GetTickCount() - start >= ms; });
}

// The stand-in's control, its settings back at their first values, and a
// link with a recording handler, to connect once the test has set what it
// needs. The settings are put back again at the end.
struct session {
  // Members are built in declaration order, so handler exists before link takes it. If this
  // constructor throws, ~session does not run and nothing is left to undo.
  session() : link(handler) {
    if (FAILED(CoCreateInstance(CLSID_StandInControl, nullptr, CLSCTX_ALL, IID_IStandInControl, control.put_void())) ||
        FAILED(control->Defaults()))
      throw std::runtime_error("the stand-in's control is not there");
  }
  // The process ID is read while control is still reachable. Disconnecting comes before Defaults,
  // and control is released last so that a local server can lose its last object and exit.
  ~session() {
    LONG id = 0;
    if (control) control->get_ProcessId(&id);
    link.disconnect();
    if (control) control->Defaults();
    control.reset();
    // A local server ends after its last object: the next session must not
    // meet it on its way out (its control in the old process, its server in
    // a new one).
    const DWORD pid = static_cast<DWORD>(id);
    // A pid of 0, or of this process (the in-process form), means there is no separate server to
    // wait for.
    if (pid && pid != GetCurrentProcessId()) {
      if (HANDLE server = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        WaitForSingleObject(server, 10000);
        CloseHandle(server);
      }
    }
  }
  // Connects and waits for the two events the connection causes, which the
  // server fires once Initialize has returned.
  void connect() {
    // The two events arrive only while wait_for is pumping messages; they do not arrive inside
    // connect().
    link.connect();
    EXPECT_TRUE(wait_for([&] { return handler.events.size() >= 2; }));
  }
  void fail(const wchar_t* method, HRESULT code, const wchar_t* description) {
    BSTR name = SysAllocString(method);
    // A null description is sent as a null BSTR. Both strings are freed after FailMethod returns.
    BSTR text = description ? SysAllocString(description) : nullptr;
    EXPECT_EQ(control->FailMethod(name, code, text), S_OK);
    SysFreeString(name);
    SysFreeString(text);
  }
  DWORD process_id() {
    LONG id = 0;
    EXPECT_EQ(control->get_ProcessId(&id), S_OK);
    return static_cast<DWORD>(id);
  }

  ptr<IStandInControl> control;
  CRecordingHandler handler;
  CServerLink link;
};

// Calls the getter selected by the member pointer and checks that it returned S_OK; -1 is left if
// the getter does not write.
LONG count_of(IStandInControl* c, HRESULT (STDMETHODCALLTYPE IStandInControl::*get)(LONG*)) {
  LONG n = -1;
  EXPECT_EQ((c->*get)(&n), S_OK);
  return n;
}

std::wstring call_log(IStandInControl* c) {
  BSTR text = nullptr;
  EXPECT_EQ(c->get_CallLog(&text), S_OK);
  // A null BSTR from the server becomes an empty string.
  std::wstring result(text ? text : L"", SysStringLen(text));
  SysFreeString(text);
  return result;
}

// Builds a one-dimensional array of three elements with lower bound 1, holding a byte, a long and
// a string, so the handler's byte conversion is tested on each type. SafeArrayPutElement copies
// each VARIANT, which is why the local string is cleared afterwards. The caller owns the result
// and must call VariantClear on it.
VARIANT impedance_values() {
  SAFEARRAYBOUND bound{3, 1};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  VARIANT element;
  LONG i = 1;
  element.vt = VT_UI1;
  element.bVal = 10;
  SafeArrayPutElement(array, &i, &element);
  ++i;
  element.vt = VT_I4;
  element.lVal = 200;
  SafeArrayPutElement(array, &i, &element);
  ++i;
  element.vt = VT_BSTR;
  element.bstrVal = SysAllocString(L"30");
  SafeArrayPutElement(array, &i, &element);
  VariantClear(&element);
  VARIANT values;
  values.vt = VT_ARRAY | VT_VARIANT;
  values.parray = array;
  return values;
}

// Text outside ASCII, used to check that a description arrives unchanged.
const wchar_t* const non_ascii = L"\u00dcberspannung \u2013 Kanal 3 \u00abFp1\u00bb";

// The bodies shared by both forms of the server.

void the_six_events_arrive_with_their_arguments(bool second_process) {
  in_sta([&] {
    session s;
    s.connect();
    // The process ID shows which form of the server was reached.
    EXPECT_EQ(s.process_id() != GetCurrentProcessId(), second_process);

    BSTR message = SysAllocString(L"Amplifier 2 not found");
    EXPECT_EQ(s.control->FireInitialize(0, message), S_OK);
    SysFreeString(message);
    // By reference as a VARIANT holding the object; in process also as a
    // reference to the object pointer itself (Wine cannot send that to another
    // process: the call fails with 0x800706E6).
    std::vector<LONG> types = {VT_DISPATCH, VT_UNKNOWN, VT_VARIANT | VT_BYREF};
    if (!second_process) types.insert(types.end(), {VT_DISPATCH | VT_BYREF, VT_UNKNOWN | VT_BYREF});
    types.insert(types.end(), {VT_EMPTY, VT_NULL, VT_I4});
    for (LONG type : types) EXPECT_EQ(s.control->FireChange(type), S_OK) << type;
    VARIANT values = impedance_values();
    EXPECT_EQ(s.control->FireImpedance(7, values), S_OK);
    VariantClear(&values);
    EXPECT_EQ(s.control->FireImpedanceEnd(), S_OK);
    BSTR description = SysAllocString(non_ascii);
    EXPECT_EQ(s.control->FireError(5, description), S_OK);
    SysFreeString(description);
    EXPECT_EQ(s.control->FireReset(), S_OK);

    // The first two lines come from connect: Initialize reporting success with an empty message,
    // then the initial state. After them, the lines follow the order of the Fire calls. vt 9, 13,
    // 0, 1 and 3 are VT_DISPATCH, VT_UNKNOWN, VT_EMPTY, VT_NULL and VT_I4; 8204 is
    // VT_ARRAY|VT_VARIANT.
    std::vector<std::wstring> expected = {
        L"OnInitialize 1 \"\"", L"OnChange vt=9 state",  L"OnInitialize 0 \"Amplifier 2 not found\"",
        L"OnChange vt=9 state", L"OnChange vt=13 state",
        L"OnChange vt=9 state",  // the sink hands on the VARIANT a reference points to
    };
    if (!second_process) expected.insert(expected.end(), {L"OnChange vt=9 state", L"OnChange vt=13 state"});
    expected.insert(expected.end(), {
                                        L"OnChange vt=0",
                                        L"OnChange vt=1",
                                        L"OnChange vt=3 42",
                                        L"OnImpedance 7 vt=8204 [1..3] 10 200 30",
                                        L"OnImpedanceEnd",
                                        std::wstring(L"OnError 5 \"") + non_ascii + L"\"",
                                        L"OnReset",
                                    });
    EXPECT_EQ(s.handler.events, expected);
    // The calls from the link are logged, not the Fire calls: only one Initialize with false
    // should appear.
    EXPECT_EQ(call_log(s.control.get()), L"Initialize(false)\n");
  });
}

void a_state_object_crosses_by_value_both_ways(bool second_process) {
  in_sta([&] {
    session s;
    s.link.connect();
    const DWORD pid = s.process_id();

    use_capabilities();
    const std::wstring text = state_string_of(2);
    comet::com_ptr<IAmplifierState> mine = stable_state(text);
    const std::wstring sent = as_string(mine.get());
    VARIANT state;
    state.vt = VT_DISPATCH;
    state.pdispVal = mine.get();
    // With events fired inside calls, OnChange reaches the handler during SetState. That is why
    // last_state can be checked right after the call, without pumping messages.
    ASSERT_EQ(s.control->put_EventsInsideCalls(VARIANT_TRUE), S_OK);
    VARIANT_BOOL applied = VARIANT_FALSE;
    ASSERT_EQ(s.link.server()->SetState(state, &applied), S_OK);
    EXPECT_EQ(applied, VARIANT_TRUE);
    EXPECT_EQ(call_log(s.control.get()), L"Initialize(false)\nSetState(9, " + sent + L")\n");
    ASSERT_TRUE(s.handler.last_state);
    // The handler's object differs from the one sent, which shows the state crossed by value and
    // was not passed as the same object.
    EXPECT_NE(static_cast<IUnknown*>(s.handler.last_state.get()), static_cast<IUnknown*>(mine.get()));

    // The server's state object is the client's own copy: it answers after
    // the server has gone.
    s.link.disconnect();
    s.control.reset();
    // In the local form, the wait for the server process to exit proves that the later as_string
    // call does not depend on the server.
    if (second_process) {
      HANDLE server = OpenProcess(SYNCHRONIZE, FALSE, pid);
      ASSERT_NE(server, nullptr);
      EXPECT_EQ(WaitForSingleObject(server, 10000), WAIT_OBJECT_0);
      CloseHandle(server);
    }
    EXPECT_EQ(as_string(s.handler.last_state.get()), sent);
  });
}

void disconnecting_leaves_no_object_or_sink_behind(bool second_process) {
  in_sta([&] {
    session s;
    s.connect();
    // After connecting, the link's own sink is the only one advised.
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_SinkCount), 1);

    // A second sink of the same object: both hear the events.
    ptr<IDispatch> counting;
    ASSERT_EQ(CCountingSink::make(counting), S_OK);
    ptr<IConnectionPointContainer> container;
    ASSERT_EQ(s.link.server()->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
    ptr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_IOrvoAmplifierEvents, point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(counting.get(), &cookie), S_OK);
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_SinkCount), 2);
    EXPECT_EQ(s.control->FireReset(), S_OK);
    // FireReset reached the counting sink as a single Invoke with DISPID 6, and it reached the
    // link's handler as OnReset.
    EXPECT_EQ(static_cast<CCountingSink*>(counting.get())->dispids, std::vector<DISPID>{6});
    EXPECT_EQ(s.handler.events.back(), L"OnReset");
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // After Unadvise, the connection point holds no reference, so only the test's ptr remains.
    EXPECT_EQ(references(counting.get()), 1u);
    point.reset();
    container.reset();

    // One object per process: a second creation gives the same object.
    CLSID server_class{};
    ASSERT_EQ(CLSIDFromProgID(server_progid, &server_class), S_OK);
    ptr<IUnknown> other;
    ASSERT_EQ(CoCreateInstance(server_class, nullptr, CLSCTX_ALL, IID_IUnknown, other.put_void()), S_OK);
    ptr<IUnknown> linked;
    s.link.server()->QueryInterface(IID_IUnknown, linked.put_void());
    // Comparing IUnknown pointers is COM's test of whether two references are the same object.
    EXPECT_EQ(other.get(), linked.get());
    linked.reset();

    s.link.disconnect();
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_SinkCount), 0);
    // The object is still counted because `other` holds it; releasing `other` brings the count to
    // 0.
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_ObjectCount), 1);
    other.reset();
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_ObjectCount), 0);
    (void)second_process;
  });
}

// Initialize is made to return E_ACCESSDENIED. connect must throw that HRESULT, remove the advise,
// release the server and deliver no events.
void a_failed_initialize_disconnects_and_raises_its_hresult() {
  in_sta([&] {
    session s;
    s.fail(L"Initialize", E_ACCESSDENIED, nullptr);
    try {
      s.link.connect();
      ADD_FAILURE() << "connected to a server whose Initialize failed";
    } catch (const comet::com_error& e) {
      EXPECT_EQ(e.hr(), E_ACCESSDENIED);
    }
    EXPECT_FALSE(s.link.connected());
    EXPECT_EQ(s.link.sink().m_dwEventCookie, CServerEventSink::not_advised);
    EXPECT_EQ(count_of(s.control.get(), &IStandInControl::get_ObjectCount), 0);
    EXPECT_TRUE(s.handler.events.empty());
  });
}

class InProcessServer : public ::testing::Test {
 protected:
  // Registration happens once per suite, so every test in this suite meets the DLL form.
  static void SetUpTestSuite() { register_stand_in(false); }
  static void TearDownTestSuite() { unregister_stand_in(); }
};

class LocalServer : public ::testing::Test {
 protected:
  // Registers the local-server form, so the server runs in a process of its own.
  static void SetUpTestSuite() { register_stand_in(true); }
  static void TearDownTestSuite() { unregister_stand_in(); }
};

}  // namespace

TEST(ServerLink, AnUnregisteredServerRaisesTheLookupsHresultAndHoldsNothing) {
  unregister_stand_in();
  CRecordingHandler handler;
  CServerLink link(handler);
  try {
    link.connect();
    FAIL() << "connected without a registered server";
  } catch (const comet::com_error& e) {
    // The HRESULT that connect throws is the one from the lookup.
    EXPECT_EQ(e.hr(), static_cast<HRESULT>(0x800401F3));
  }
  EXPECT_FALSE(link.connected());
  EXPECT_EQ(link.sink().m_dwEventCookie, CServerEventSink::not_advised);
}

TEST(ServerLink, TheSinkAnswersTheEventInterfaceAndIDispatchOnly) {
  CRecordingHandler handler;
  CServerEventSink sink(handler);
  void* out = nullptr;
  EXPECT_EQ(sink.QueryInterface(DIID_IOrvoAmplifierEvents, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(&sink));
  EXPECT_EQ(sink.QueryInterface(IID_IDispatch, &out), S_OK);
  // Any other interface is refused, even one the server itself implements.
  EXPECT_EQ(sink.QueryInterface(__uuidof(Orvo::IAmplifier), &out), E_NOINTERFACE);
}

TEST_F(InProcessServer, TheSixEventsArriveWithTheirArguments) { the_six_events_arrive_with_their_arguments(false); }
TEST_F(LocalServer, TheSixEventsArriveWithTheirArguments) { the_six_events_arrive_with_their_arguments(true); }

TEST_F(InProcessServer, AStateObjectCrossesByValueBothWays) { a_state_object_crosses_by_value_both_ways(false); }
TEST_F(LocalServer, AStateObjectCrossesByValueBothWays) { a_state_object_crosses_by_value_both_ways(true); }

TEST_F(InProcessServer, DisconnectingLeavesNoObjectOrSinkBehind) {
  disconnecting_leaves_no_object_or_sink_behind(false);
}
TEST_F(LocalServer, DisconnectingLeavesNoObjectOrSinkBehind) { disconnecting_leaves_no_object_or_sink_behind(true); }

TEST_F(InProcessServer, AFailedInitializeDisconnectsAndRaisesItsHresult) {
  a_failed_initialize_disconnects_and_raises_its_hresult();
}

// Error information does not cross processes under Wine: the server's own
// description is shown in process.
TEST_F(InProcessServer, AFailedSetStateLogsTheServersDescriptionAsAnError) {
  // Each record is logged as "text|level|code". The first SetState carries the description the
  // server set, and it is recorded at level 3 with E_FAIL.
  in_sta([&] {
    session s;
    s.fail(L"SetState", E_FAIL, L"The amplifier is busy");
    s.link.connect();

    struct : CLogSink {
      void add_record(const std::wstring& text, int level, HRESULT code) override {
        records.push_back(text + L"|" + std::to_wstring(level) + L"|" + std::to_wstring(code));
      }
      void set_status_text(const std::wstring& text) override { status = text; }
      std::vector<std::wstring> records;
      std::wstring status;
    } log;
    auto send_state = [&] {
      VARIANT state;
      state.vt = VT_BSTR;
      state.bstrVal = SysAllocString(state_string_of(1).c_str());
      VARIANT_BOOL applied = VARIANT_FALSE;
      const HRESULT hr = s.link.server()->SetState(state, &applied);
      VariantClear(&state);
      // Only a failed SetState is turned into a throw, and that throw is what guarded logs into
      // log.
      if (FAILED(hr)) raise_server_IAmplifier(hr, s.link.server());
    };
    guarded(log, send_state);
    EXPECT_EQ(log.records, std::vector<std::wstring>{L"The amplifier is busy|3|" + std::to_wstring(E_FAIL)});
    // A server that does not vouch for its error information: the system's text.
    ASSERT_EQ(s.control->put_SupportsErrorInfo(VARIANT_FALSE), S_OK);
    guarded(log, send_state);
    wchar_t system[512];
    // FormatMessageW ends the system text with line breaks; they are stripped below so that the
    // text matches the logged record.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(E_FAIL), 0, system, 512, nullptr);
    while (length && (system[length - 1] == L'\n' || system[length - 1] == L'\r')) --length;
    ASSERT_GT(length, 0u);
    EXPECT_EQ(log.records.back(), std::wstring(system, length) + L"|3|" + std::to_wstring(E_FAIL));
    // The status line is set when a communication error is logged.
    EXPECT_EQ(log.status, L"An error occurred communicating with the Orvo System");
  });
}

TEST_F(InProcessServer, TheServerIsTheRootNodeAndListsItsProperties) {
  in_sta([&] {
    session s;
    BSTR name = SysAllocString(L"Channels");
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 32;
    // This property is added before connecting, so it is listed after the server's own "Server"
    // property.
    ASSERT_EQ(s.control->AddProperty(name, value), S_OK);
    SysFreeString(name);
    s.link.connect();

    ptr<IIdentifier> root;
    ASSERT_EQ(s.link.server()->QueryInterface(IID_IIdentifier, root.put_void()), S_OK);
    LONG id = 0;
    EXPECT_EQ(root->get_ID(&id), S_OK);
    // The server answers IIdentifier with an ID of -1 as the root of the tree.
    EXPECT_EQ(id, -1);

    std::vector<std::wstring> items;
    for_each_property(get_properties(s.link.server()).get(), [&](const comet::com_ptr<IProperty>& property) {
      BSTR n = nullptr;
      property->get_Name(&n);
      VARIANT v;
      VariantInit(&v);
      property->get_Value(&v);
      items.push_back(std::wstring(n, SysStringLen(n)) + L"=" + value_text(v));
      SysFreeString(n);
      VariantClear(&v);
    });
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Server=Orvo Stand-in Server", L"Channels=32"}));

    // The second server interface and ISupportErrorInfo can be switched off.
    ptr<IUnknown> second;
    EXPECT_EQ(s.link.server()->QueryInterface(__uuidof(Orvo::IAmplifier2), second.put_void()), S_OK);
    // The switches apply to later QueryInterface calls. second is reset before the ptr is used
    // again.
    ASSERT_EQ(s.control->put_OffersAmplifier2(VARIANT_FALSE), S_OK);
    ASSERT_EQ(s.control->put_SupportsErrorInfo(VARIANT_FALSE), S_OK);
    second.reset();
    EXPECT_EQ(s.link.server()->QueryInterface(__uuidof(Orvo::IAmplifier2), second.put_void()), E_NOINTERFACE);
    EXPECT_EQ(s.link.server()->QueryInterface(IID_ISupportErrorInfo, second.put_void()), E_NOINTERFACE);
  });
}

TEST_F(InProcessServer, TheStandInsFirstStateReadsBackAsItselfThroughTheStateItSends) {
  in_sta([&] {
    use_capabilities();
    session s;
    BSTR first = nullptr;
    ASSERT_EQ(s.control->get_State(&first), S_OK);
    const std::wstring text(first, SysStringLen(first));
    SysFreeString(first);
    s.connect();
    ASSERT_TRUE(s.handler.last_state);
    EXPECT_EQ(as_string(s.handler.last_state.get()), text);
  });
}

TEST_F(InProcessServer, TheStandInStartsFromItsSetStateAndChecksStateStrings) {
  in_sta([&] {
    use_capabilities();
    session s;
    const std::wstring start = as_string(stable_state(state_string_of(2)).get());
    comet::bstr_t start_text(start);
    ASSERT_EQ(s.control->put_State(start_text.in()), S_OK);
    ASSERT_EQ(s.control->put_Applied(VARIANT_FALSE), S_OK);
    ASSERT_EQ(s.control->put_EventsInsideCalls(VARIANT_TRUE), S_OK);
    s.link.connect();
    ASSERT_TRUE(s.handler.last_state);
    EXPECT_EQ(as_string(s.handler.last_state.get()), start);

    const std::wstring one = as_string(stable_state(state_string_of(1)).get());
    VARIANT state;
    state.vt = VT_BSTR;
    state.bstrVal = SysAllocString(one.c_str());
    VARIANT_BOOL applied = VARIANT_TRUE;
    EXPECT_EQ(s.link.server()->SetState(state, &applied), S_OK);
    EXPECT_EQ(applied, VARIANT_FALSE);
    EXPECT_EQ(as_string(s.handler.last_state.get()), one);
    VariantClear(&state);

    // Neither a text that is no state string nor a number is a state.
    state.vt = VT_BSTR;
    state.bstrVal = SysAllocString(L"no state");
    // A string that does not parse as a state gives E_FAIL. A number gives E_INVALIDARG and is
    // logged as "<not a state>".
    EXPECT_EQ(s.link.server()->SetState(state, &applied), E_FAIL);
    VariantClear(&state);
    state.vt = VT_I4;
    state.lVal = 3;
    EXPECT_EQ(s.link.server()->SetState(state, &applied), E_INVALIDARG);
    // In the call log, 8 is VT_BSTR and 3 is VT_I4, the VARIANT types that SetState received.
    EXPECT_EQ(call_log(s.control.get()),
              L"Initialize(false)\nSetState(8, " + one + L")\nSetState(8, no state)\nSetState(3, <not a state>)\n");
  });
}

// As a server does, the stand-in fires what a call causes once the call has
// returned; a test can have chosen events fired inside chosen calls.
TEST_F(InProcessServer, WhatACallCausesArrivesAfterItOrInsideItWhenATestAsks) {
  in_sta([&] {
    session s;
    s.link.connect();
    EXPECT_TRUE(s.handler.events.empty());
    ASSERT_TRUE(wait_for([&] { return s.handler.events.size() == 2; }));
    EXPECT_EQ(s.handler.events, (std::vector<std::wstring>{L"OnInitialize 1 \"\"", L"OnChange vt=9 state"}));

    s.handler.events.clear();
    VARIANT usual;
    VariantInit(&usual);
    // Going by the expected list, VARIANT_FALSE fires the event inside the first call only and
    // VARIANT_TRUE fires it inside every call. OnEmptyChange arrives as OnChange with VT_EMPTY.
    ASSERT_EQ(s.control->FireInside(comet::bstr_t(L"CanCheckImpedance").in(), comet::bstr_t(L"OnImpedanceEnd").in(),
                                    usual, VARIANT_FALSE),
              S_OK);
    ASSERT_EQ(s.control->FireInside(comet::bstr_t(L"Properties").in(), comet::bstr_t(L"OnEmptyChange").in(), usual,
                                    VARIANT_TRUE),
              S_OK);
    EXPECT_EQ(
        s.control->FireInside(comet::bstr_t(L"Properties").in(), comet::bstr_t(L"OnNothing").in(), usual, VARIANT_TRUE),
        E_INVALIDARG);
    VARIANT_BOOL allowed = VARIANT_FALSE;
    // Both calls run twice, which gives one OnImpedanceEnd and two empty changes.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(s.link.server()->CanCheckImpedance(0, &allowed), S_OK);
      ptr<IDispatch> properties;
      EXPECT_EQ(s.link.server()->get_Properties(properties.put()), S_OK);
    }
    EXPECT_EQ(s.handler.events, (std::vector<std::wstring>{L"OnImpedanceEnd", L"OnChange vt=0", L"OnChange vt=0"}));
  });
}

// A check started on a channel reports its amplifier's readings about twice
// a second, changed each time, until it is stopped; then its end.
TEST_F(LocalServer, AnImpedanceCheckReportsChangingReadingsUntilItIsStopped) {
  in_sta([&] {
    session s;
    s.connect();
    s.handler.events.clear();
    // The check runs on channel 2, but the readings arrive under the ID of amplifier 0 as 16
    // values, [0..15].
    const LONG channel = PackObjectID(KindChannel, 0, 0, 2);
    ASSERT_EQ(s.link.server()->CheckImpedance(channel, VARIANT_TRUE), S_OK);
    ASSERT_TRUE(wait_for([&] { return s.handler.events.size() >= 3; }));
    ASSERT_EQ(s.link.server()->CheckImpedance(channel, VARIANT_FALSE), S_OK);
    ASSERT_TRUE(wait_for([&] { return s.handler.events.back() == L"OnImpedanceEnd"; }));
    const std::vector<std::wstring> check = s.handler.events;
    // Waiting 700 ms after the end is longer than the interval between readings, so a late reading
    // would show up.
    wait_ms(700);
    EXPECT_EQ(s.handler.events, check);  // nothing after the end
    const std::wstring readings =
        L"OnImpedance " + std::to_wstring(PackObjectID(KindAmplifier, 0, 0, 0)) + L" vt=8204 [0..15] ";
    for (std::size_t i = 0; i + 1 < check.size(); ++i) {
      // rfind(readings, 0) == 0 tests that the line starts with the prefix. Every line but the
      // last must be a reading.
      EXPECT_EQ(check[i].rfind(readings, 0), 0u) << check[i];
      // The last pair is skipped because it compares a reading with OnImpedanceEnd.
      if (i + 2 < check.size()) {
        EXPECT_NE(check[i], check[i + 1]);
      }
    }
  });
}

// A storm comes from a thread of the server's own: its events reach the
// client also while the client waits on its own calls to the server.
TEST_F(LocalServer, AStormReachesTheClientInsideItsOwnCalls) {
  in_sta([&] {
    session s;
    s.connect();
    s.handler.events.clear();
    // The expected 200 events are drawn from the two names given.
    ASSERT_EQ(s.control->Storm(200, 1, comet::bstr_t(L"OnReset OnImpedanceEnd").in()), S_OK);
    int inside = 0;
    const DWORD start = GetTickCount();
    // The test keeps calling the server while the storm runs, for at most 20 s. inside counts the
    // calls during which new events were handled, which shows that events were delivered while the
    // client waited on its own call.
    for (LONG left = 1; left > 0 && GetTickCount() - start < 20000;) {
      const std::size_t before = s.handler.events.size();
      VARIANT_BOOL allowed = VARIANT_FALSE;
      EXPECT_EQ(s.link.server()->CanCheckImpedance(0, &allowed), S_OK);
      if (s.handler.events.size() > before) ++inside;
      EXPECT_EQ(s.control->get_StormLeft(&left), S_OK);
    }
    // The storm may still be delivering after StormLeft reaches 0, so the test waits until all 200
    // have arrived.
    ASSERT_TRUE(wait_for([&] { return s.handler.events.size() == 200; })) << s.handler.events.size();
    EXPECT_GT(inside, 0);
    for (const std::wstring& event : s.handler.events) EXPECT_TRUE(event == L"OnReset" || event == L"OnImpedanceEnd");
  });
}
