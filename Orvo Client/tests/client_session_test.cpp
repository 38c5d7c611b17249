// The client session without a window, over a server of the test's own that
// fires events from inside the session's calls as a server in another
// process does (argument: the capabilities library).
#include <objbase.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/object.h"
#include "recording_sink.h"
#include "client_session.h"
#include "state_fixture.h"
#include "state_walk.h"
#include "test_states.h"

namespace {

// Copies each wchar_t of the text element by element into Orvo::wide_string, so stored protocols
// can be built from the std::wstring texts of the test states.
Orvo::wide_string u16(const std::wstring& text) { return Orvo::wide_string(text.begin(), text.end()); }

// Answers every call (SetState: applied), after running `inside` with the
// call's name; advising and unadvising only count.
class CEventfulServer
    : public orvo::com::object<CEventfulServer, IOrvoAmplifier, IConnectionPointContainer, IConnectionPoint> {
 public:
  // Reporting a count of zero tells a caller there is no type information to ask for; the other
  // dispatch members answer E_NOTIMPL.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Reserved1() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved2() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
  // Every amplifier method funnels through call(), so `inside` sees one of five names:
  // "Initialize", "SetState", "Properties", "CheckImpedance" or "CanCheckImpedance".
  STDMETHODIMP Initialize(VARIANT_BOOL) override { return call(L"Initialize"); }
  // applied is set to VARIANT_TRUE even when refuse_set_state makes the call fail, so a refusal
  // shows only in the HRESULT.
  STDMETHODIMP SetState(VARIANT, VARIANT_BOOL* applied) override {
    *applied = VARIANT_TRUE;
    return call(L"SetState");
  }
  // Hands out the object set in SetUp and adds a reference for the caller; the name passed on is
  // "Properties", which the first test's table matches.
  STDMETHODIMP get_Properties(IDispatch** value) override {
    *value = properties.get();
    (*value)->AddRef();
    return call(L"Properties");
  }
  STDMETHODIMP CheckImpedance(LONG, VARIANT_BOOL) override { return call(L"CheckImpedance"); }
  STDMETHODIMP CanCheckImpedance(LONG, VARIANT_BOOL* result) override {
    *result = VARIANT_TRUE;
    return call(L"CanCheckImpedance");
  }
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // The server serves as its own connection point for any IID and adds a reference for the out
  // pointer, as COM requires.
  STDMETHODIMP FindConnectionPoint(REFIID, IConnectionPoint** point) override {
    *point = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  // Hands out cookie 1 and keeps no sink; events reach the session only when a test calls its
  // On... methods directly, from inside `inside` or outside it.
  STDMETHODIMP Advise(IUnknown*, DWORD* cookie) override {
    *cookie = 1;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // Runs synchronously within the server method, so an event raised here lands while the session
  // is still inside its outgoing call, which is how a server in another process can call back.
  std::function<void(const std::wstring&)> inside;
  // The HRESULT that SetState returns; every other method returns S_OK.
  HRESULT refuse_set_state = S_OK;
  comet::com_ptr<IDispatch> properties;

 private:
  // The hook runs before the result is chosen, so any events it raises are already queued by the
  // time the session sees the call's outcome.
  HRESULT call(const wchar_t* name) {
    if (inside) inside(name);
    return std::wstring(name) == L"SetState" ? refuse_set_state : S_OK;
  }
};

class ClientSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // fake() later downcasts server, so server must hold the object created here.
    CEventfulServer::create(nullptr, IID_IOrvoAmplifier, reinterpret_cast<void**>(server.put()));
    // get_Properties hands out the IDispatch of what get_amplifiers returns for state `one`.
    fake()->properties = comet::query<IDispatch>(get_amplifiers(one.get()));
    // Every connect in these tests goes through this factory, so each one reaches the same
    // CEventfulServer and its hooks; the lambda returns a copy of the com_ptr each time.
    session.link().set_factory([this] { return server; });
  }
  // The static_cast is valid only because SetUp filled server with a CEventfulServer.
  CEventfulServer* fake() { return static_cast<CEventfulServer*>(server.get()); }
  // OnChange with a state object (none: VT_EMPTY).
  void change(IAmplifierState* state) {
    // A default variant_t stays VT_EMPTY, which is what change(nullptr) sends.
    comet::variant_t value;
    if (state) value = comet::variant_t(static_cast<IUnknown*>(state));
    session.OnChange(value.get());
  }
  // The texts logged since the record at `first`.
  std::vector<std::wstring> texts(std::size_t first = 0) {
    std::vector<std::wstring> result;
    // Starts at `first`; if `first` is at or past the end, the result is empty.
    for (std::size_t i = first; i < log.records.size(); ++i) result.push_back(log.records[i].text);
    return result;
  }

  comet::com_ptr<IAmplifierState> one = stable_state(state_string_of(1)), two = stable_state(state_string_of(2));
  CRecordingSink log;
  // The session logs into `log`, so `log` must be declared before it, since members are
  // initialised in declaration order.
  Orvo::client_session session{log};
  comet::com_ptr<Orvo::IAmplifier> server;
};

// Each pass of the loop below disconnects, connects again where needed, and arms the hook for one
// server call; it then checks that the three events fired inside that call end up in the log in
// arrival order.
TEST_F(ClientSession, AnEventArrivingInsideEachCallToTheServerIsHandledAfterItInArrivalOrder) {
  // Each entry pairs the name that call() hands to `inside` with the session method that leads to
  // that server call; "Properties" is the name get_Properties passes.
  const std::vector<std::pair<std::wstring, std::function<void()>>> calls = {
      {L"Initialize", [&] { session.connect(false); }},
      {L"SetState", [&] { session.ApplyState(comet::bstr_t(L"state").in()); }},
      {L"CanCheckImpedance", [&] { session.QueryImpedanceAllowed(1); }},
      {L"CheckImpedance", [&] { session.CheckImpedance(1); }},
      {L"Properties", [&] { session.properties(); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Disconnecting first gives each entry a fresh link; every entry but Initialize connects
    // beforehand, because for Initialize the connect is itself the call under test.
    session.disconnect();
    if (name != L"Initialize") session.connect(false);
    // Records before this index come from the connect and from earlier rounds, and are left out of
    // the comparison.
    const std::size_t first = log.records.size();
    std::size_t waiting = 0;
    // The target is copied into the hook, which does nothing on any other call, so the connect
    // that precedes the non-Initialize entries fires no events.
    fake()->inside = [&, target = name](const std::wstring& called) {
      if (called != target) return;
      session.OnError(1, comet::bstr_t(L"first").in());
      change(one.get());
      session.OnError(2, comet::bstr_t(L"last").in());
      // Read while still inside the server call: the three events are expected to be waiting at
      // this point, not yet handled.
      waiting = session.queued();
    };
    call();
    fake()->inside = nullptr;
    // 3 is the two errors plus the one change, all queued before the call returned.
    EXPECT_EQ(waiting, 3u);
    EXPECT_EQ(texts(first), (std::vector<std::wstring>{L"OnError", L"first", L"OnChange", L"OnError", L"last"}));
    // The queued OnChange was handled once the call returned, so the session now holds `one`.
    EXPECT_EQ(session.held_state(), one.get());
  }
}

// The frame drains at a posted message's turn: until then the events wait,
// and one arriving meanwhile joins them at the back.
TEST_F(ClientSession, QueuedEventsWaitForTheDrainRequestAndKeepTheirOrder) {
  int requests = 0;
  // With a drain request set, the test expects queued events to stay put after the call and the
  // session to ask once for a later drain.
  session.set_drain_request([&] { ++requests; });
  session.connect(false);
  fake()->inside = [&](const std::wstring&) { session.OnError(1, comet::bstr_t(L"inside").in()); };
  session.ApplyState(comet::bstr_t(L"state").in());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(session.queued(), 1u);
  const std::size_t first = log.records.size();
  session.OnError(2, comet::bstr_t(L"after").in());
  // The record index was taken after the call, yet the expected log holds both errors in arrival
  // order: the one queued inside the call comes ahead of the later one.
  EXPECT_EQ(texts(first), (std::vector<std::wstring>{L"OnError", L"inside", L"OnError", L"after"}));
  // Only the drain empties the queue.
  session.drain();
  EXPECT_EQ(session.queued(), 0u);
}

TEST_F(ClientSession, HeldStateHistoriesAndModifiedMarkFollowEachEvent) {
  session.connect(false);
  // `stored` holds the text of state `one`, so the modified mark is expected to be false exactly
  // while the session's state string matches it.
  Orvo::protocol stored;
  stored.set_state_string(u16(as_string(one.get())));
  change(one.get());
  session.update_modified(&stored);
  EXPECT_EQ(session.state_string().w_str(), as_string(one.get()));
  EXPECT_EQ(session.amplifier_count(), 1);
  EXPECT_FALSE(session.modified());

  // ApplyState without an argument, then the server's answer arriving as OnChange(two): the
  // previous string is expected at the back of the undo history.
  session.ApplyState();
  change(two.get());
  session.update_modified(&stored);
  EXPECT_EQ(session.undo_history().back().w_str(), as_string(one.get()));
  EXPECT_TRUE(session.modified());
  // Undo followed by the server's change back to `one` empties the undo history and leaves `two`
  // on the redo history.
  session.Undo();
  change(one.get());
  EXPECT_TRUE(session.undo_history().empty());
  EXPECT_EQ(session.redo_history().back().w_str(), as_string(two.get()));

  comet::variant_t none;
  // An impedance event with an empty variant is expected to set impedance_running; after the
  // OnError and OnReset that follow, the flag is expected to be clear.
  session.OnImpedance(7, none.get());
  EXPECT_TRUE(session.impedance_running());
  session.OnError(1, nullptr);
  session.OnReset();
  EXPECT_FALSE(session.impedance_running());
  // OnInitialize marks the session initialised and leaves both the held state and the redo history
  // as they were.
  session.OnInitialize(1, nullptr);
  EXPECT_TRUE(session.initialised());
  EXPECT_EQ(session.held_state(), one.get());
  EXPECT_EQ(session.redo_history().size(), 1u);

  // A change with no state clears the held state and logs E_POINTER as the code of the last
  // record.
  change(nullptr);
  EXPECT_EQ(session.held_state(), nullptr);
  EXPECT_EQ(log.records.back().code, E_POINTER);
  // Disconnecting empties the redo history but keeps the last state string.
  session.disconnect();
  EXPECT_TRUE(session.redo_history().empty());
  EXPECT_EQ(session.state_string().w_str(), as_string(one.get()));
}

TEST_F(ClientSession, GlobalDeblockIsAllowedOnlyWhileAStateWithAnAmplifierIsHeld) {
  session.connect(false);
  EXPECT_FALSE(session.deblock_allowed());
  // The state built from state_string_of(0) is expected to leave deblocking off, like having no
  // state at all.
  change(stable_state(state_string_of(0)).get());
  EXPECT_FALSE(session.deblock_allowed());
  change(one.get());
  EXPECT_TRUE(session.deblock_allowed());
  change(nullptr);
  EXPECT_FALSE(session.deblock_allowed());
  change(one.get());
  // reset is expected to turn deblocking off even though the last change was `one`.
  session.reset();
  EXPECT_FALSE(session.deblock_allowed());
}

TEST_F(ClientSession, AProtocolItCouldNotSendStaysModifiedUntilTheServersStateArrives) {
  Orvo::protocol stored;
  stored.set_state_string(u16(as_string(one.get())));
  // With no connect yet, open_protocol throws and the protocol counts as modified.
  EXPECT_ANY_THROW(session.open_protocol(stored));  // no server
  session.update_modified(&stored);
  EXPECT_TRUE(session.modified());
  session.connect(false);
  // The server now fails SetState with E_FAIL, and open_protocol is expected to throw again.
  fake()->refuse_set_state = E_FAIL;
  EXPECT_ANY_THROW(session.open_protocol(stored));
  session.update_modified(&stored);
  EXPECT_TRUE(session.modified());
  // Only the server's state arriving through OnChange, matching `stored`, clears the mark.
  change(one.get());
  session.update_modified(&stored);
  EXPECT_FALSE(session.modified());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2 || FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  orvo::impl::testing::UseCapabilitiesLibrary(argv[1]);
  const int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
