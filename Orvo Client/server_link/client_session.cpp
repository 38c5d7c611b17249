/*
 * Receives the amplifier server's events through the link and handles them strictly one at a time,
 * in arrival order. Each public call that talks to the server takes a hold, which raises m_depth.
 * Any event that arrives during such a call, as a single-threaded apartment lets it, waits in
 * m_queue until the outermost hold ends. Handling an event updates the held state object, its
 * string, the amplifier count and the impedance flags, then emits the signals the frame listens
 * to. ApplyState and send_history_entry move state strings between the undo and redo deques, and
 * update_modified keeps the working protocol's modified mark.
 */
#include "client_session.h"

#include <utility>

#include "core/frame_rules.h"
#include "protocol_state.h"
#include "res/resource.h"
#include "state_walk.h"

namespace Orvo {

namespace {

// The kinds select a branch in handle; they are stored as a plain int in event::kind.
enum event_kind { on_initialize, on_change, on_impedance, on_impedance_end, on_error, on_reset };

// A copy that outlives the call: by-reference values are followed, arrays
// and strings copied.
comet::variant_t kept(const VARIANT& value) {
  comet::variant_t copy;
  // VariantCopyInd follows VT_BYREF and copies arrays and strings deeply; comet::check throws on a
  // failing HRESULT, which OnChange catches.
  comet::check(::VariantCopyInd(copy.out(), const_cast<VARIANT*>(&value)));
  return copy;
}

}  // namespace

// Holds nest: each one only raises m_depth, and its destructor's leave lowers it, so only the
// outermost hold's end can start a drain.
client_session::hold::hold(client_session& session) noexcept : m_session(session) { m_session.enter(); }

client_session::hold::~hold() { m_session.leave(); }

client_session::client_session(CLogSink& log) : m_log(log) {}

// The outermost hold has ended: the queue is drained at once or at the
// request's turn. Inside a drain the draining loop takes what came.
void client_session::leave() {
  // The decrement comes first, so a nested hold only counts down. Example: depth 2 gives 1 and
  // returns; depth 1 gives 0 and drains if anything is queued. m_draining stops a drain from
  // starting inside handle's own hold.
  if (--m_depth > 0 || m_queue.empty() || m_draining) return;
  if (m_drain_request)
    m_drain_request();
  else
    drain();
}

// Events leave the queue from its front only, and only here: an event that
// comes while others wait joins them at the back, so none overtakes
// another; every event handled may queue more, which this loop handles too
// before it returns.
void client_session::drain() {
  // A posted drain request can run while a new hold is alive; it returns then, and that hold's
  // leave asks again.
  if (m_depth > 0 || m_draining) return;
  m_draining = true;
  while (!m_queue.empty()) {
    // The event is moved out before pop_front so it survives its slot; handle takes its own hold,
    // so events raised by slots queue instead of recursing into handle.
    const event next = std::move(m_queue.front());
    m_queue.pop_front();
    handle(next);
  }
  m_draining = false;
}

// Every event joins the queue; with nothing of the session's on the stack
// the queue is drained at once.
bool client_session::take(event&& e) {
  // The result says whether the event was handled now (true) or left waiting under a hold (false).
  // Example: OnChange arriving while SendState waits finds m_depth 1, is queued and returns false;
  // SendState's leave then drains it.
  m_queue.push_back(std::move(e));
  if (m_depth > 0) return false;
  drain();
  return true;
}

void client_session::OnInitialize(long success, BSTR message) {
  // The message is copied with its length, because the event may be handled after the caller has
  // freed its BSTR.
  take({on_initialize, success, comet::bstr_t(message, ::SysStringLen(message)), {}});
}

void client_session::OnChange(const VARIANT& state) {
  // A value that cannot be copied is handled as it is, and refused there.
  comet::variant_t value;
  try {
    value = kept(state);
  } catch (...) {
    // The original vt is kept as a long inside a VT_ERROR variant; change() raises E_INVALIDARG
    // for VT_ERROR, so the failure is logged by the guard in handle.
    value = comet::variant_t(static_cast<long>(state.vt));
    value.in()->vt = VT_ERROR;
  }
  take({on_change, 0, {}, std::move(value)});
}

void client_session::OnImpedance(long id, const VARIANT& values) {
  comet::variant_t value;
  // An array that cannot be copied leaves value empty; impedance_readings still opens the check
  // and then ignores the readings at its type test.
  try {
    value = kept(values);
  } catch (...) {
  }
  take({on_impedance, id, {}, std::move(value)});
}

void client_session::OnImpedanceEnd() { take({on_impedance_end, 0, {}, {}}); }

void client_session::OnError(long code, BSTR description) {
  take({on_error, code, comet::bstr_t(description, ::SysStringLen(description)), {}});
}

void client_session::OnReset() { take({on_reset, 0, {}, {}}); }

// Each event sets "Ready", shows the activity and logs its name before its
// own work, inside the guard.
void client_session::event_start(const wchar_t* name, bool ready) {
  if (ready) status(IDS_READY);
  activity();
  Log(name, log_event, 0);
}

void client_session::handle(const event& e) {
  // With this hold alive and m_draining set, events raised while handling wait for the draining
  // loop rather than nesting.
  hold busy(*this);
  switch (e.kind) {
    case on_initialize:
      guarded(m_log, [&] {
        status(IDS_READY);
        close_impedance();
        Log(L"OnInitialize", log_event, 0);
        m_global_deblock = false;
        m_initialised = true;
        // number carries the success flag; a failure without a message text still logs a fixed
        // explanation with E_FAIL.
        if (e.number) {
          initialized(true);
          Log(L"Orvo Client initialized successfully", log_information, 0);
        } else {
          initialized(false);
          Log(e.text.length() ? e.text.c_str() : L"No detailed error message available", log_error, E_FAIL);
        }
      });
      // activity is emitted after the guarded block, so it runs even when a slot inside the block
      // threw.
      activity();
      break;
    case on_change:
      guarded(m_log, [&] {
        event_start(L"OnChange");
        change(e.value.get());
      });
      break;
    case on_impedance:
      guarded(m_log, [&] {
        event_start(L"OnImpedance");
        impedance_readings(e.number, e.value.get());
      });
      break;
    case on_impedance_end:
      guarded(m_log, [&] {
        event_start(L"OnImpedanceEnd");
        close_impedance();
      });
      break;
    case on_error:
      guarded(m_log, [&] {
        // ready is false here, so an error leaves the status text as it is instead of setting
        // Ready.
        event_start(L"OnError", false);
        Log(e.text.c_str(), log_error, E_FAIL);
      });
      break;
    case on_reset:
      guarded(m_log, [&] {
        event_start(L"OnReset");
        close_impedance();
        Log(L"Orvo System was reset", log_information, 0);
      });
      break;
    default:
      break;
  }
}

void client_session::change(const VARIANT& state) {
  IUnknown* object = nullptr;
  // Objects are queried for IAmplifierState below. Empty and null give no object, so m_state is
  // emptied and E_POINTER raised; any other type raises E_INVALIDARG before m_state is touched.
  switch (state.vt) {
    case VT_DISPATCH:
    case VT_UNKNOWN:
      object = state.punkVal;
      break;
    case VT_EMPTY:
    case VT_NULL:
      break;
    default:
      comet::raise(E_INVALIDARG);
  }
  comet::com_ptr<IAmplifierState> held;
  if (object) comet::check(object->QueryInterface(IID_IAmplifierState, held.put_void()));
  // The new object replaces the old one before it is read, so a failure later in this method still
  // leaves it held.
  m_state = std::move(held);
  if (!m_state) {
    drop_state();
    comet::raise(E_POINTER);
  }
  IAmplifierState* s = m_state.get();
  m_amplifiers = 0;
  // A state whose amplifier collection cannot be read counts as zero amplifiers, which makes
  // deblock_allowed false instead of failing the event.
  try {
    m_amplifiers = get_collection_count(get_amplifiers(s).get());
  } catch (...) {
  }
  m_state_string = get_state_string(s);
  const std::wstring text = m_state_string.w_str();
  // The working protocol takes the delivered string and m_unsent is cleared, so a protocol that
  // failed to send counts as held again.
  m_protocol.set_state_string(Orvo::wide_string(text.begin(), text.end()));
  m_unsent = false;
  VARIANT_BOOL deblock = VARIANT_FALSE;
  const HRESULT hr = s->get_GlobalDeblock(&deblock);
  // A failure here raises after m_state and the strings are updated, so state_changed is not
  // emitted for this event.
  if (FAILED(hr)) raise_IAmplifierState(hr, s);
  m_global_deblock = deblock != VARIANT_FALSE;
  state_changed();
}

void client_session::impedance_readings(long id, const VARIANT& values) {
  // The first OnImpedance of a check emits impedance_started before the values are examined, even
  // when they turn out unusable.
  if (!m_impedance_running) {
    impedance_started(id);
    m_impedance_running = true;
  }
  // Only a one-dimensional VARIANT array is read; anything else is ignored once the check is open.
  if (values.vt != (VT_ARRAY | VT_VARIANT) || !values.parray || ::SafeArrayGetDim(values.parray) != 1) return;
  LONG lower = 0, upper = -1;
  comet::check(::SafeArrayGetLBound(values.parray, 1, &lower));
  comet::check(::SafeArrayGetUBound(values.parray, 1, &upper));
  // An empty array (upper below lower) gives no bytes. Every byte starts as 0xFF. Example: bounds
  // 0..3 give four bytes; if element 2 cannot become VT_UI1, {v0, v1, 0xFF, 0xFF} is emitted and
  // the error rethrown to the guard.
  std::vector<unsigned char> bytes(upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0, 0xFF);
  try {
    for (LONG i = lower; i <= upper; ++i) {
      comet::variant_t element;
      comet::check(::SafeArrayGetElement(values.parray, &i, element.out()));
      bytes[static_cast<std::size_t>(i - lower)] = element.change_type(VT_UI1).get().bVal;
    }
  } catch (...) {
    impedance(bytes);
    throw;
  }
  impedance(bytes);
}

void client_session::close_impedance() {
  // impedance_closed is emitted once per running check, however many of OnImpedanceEnd, OnReset,
  // OnInitialize or disconnect follow.
  if (!m_impedance_running) return;
  m_impedance_running = false;
  impedance_closed();
}

void client_session::drop_state() noexcept {
  m_state.reset();
  m_amplifiers = 0;
}

// Connection.
void client_session::connect(bool reset) {
  // A connect while already connected does nothing, even when reset is asked.
  if (m_link.connected()) return;
  status(IDS_COMMUNICATING);
  m_state.reset();
  m_initialised = false;
  // The hold keeps OnInitialize, which the server may send from inside Initialize, queued until
  // connect has returned.
  hold busy(*this);
  try {
    m_link.connect(reset);
  } catch (...) {
    disconnect();
    throw;
  }
}

void client_session::disconnect() noexcept {
  // Slots run inside guarded, so one that throws cannot escape this noexcept method.
  guarded(m_log, [&] {
    close_impedance();
    disconnected();
  });
  m_link.disconnect();
  // Events still queued from the old connection are dropped, so none is handled against a new
  // link.
  m_queue.clear();
  m_undo.clear();
  m_redo.clear();
  m_initialised = false;
  drop_state();
  m_impedance_allowed = false;
}

void client_session::reset() {
  // One hold spans both steps, so events from the new Initialize are handled only after connect
  // returns.
  hold busy(*this);
  disconnect();
  connect(true);
}

// Sending.
bool client_session::SendState(const VARIANT& state) {
  hold busy(*this);
  status(IDS_COMMUNICATING);
  Orvo::IAmplifier* server = comet::checked(m_link.server());
  VARIANT_BOOL applied = VARIANT_FALSE;
  const HRESULT hr = server->SetState(state, &applied);
  if (FAILED(hr)) raise_server_IAmplifier(hr, server);
  // A partial apply only warns and returns false; only a failed HRESULT raises.
  if (!applied) Log(L"The update to the Orvo system was only partially applied", log_warning, 1);
  return applied != VARIANT_FALSE;
}

// The operations below hold events for their whole length: what the server
// sends while they run is handled once they have returned.
bool client_session::ApplyState(const BSTR state) {
  hold busy(*this);
  comet::variant_t sent;
  // Without a string, the held object is sent, as IDispatch when it offers it, else as IUnknown.
  if (state) {
    sent = comet::variant_t(comet::bstr_t(state, ::SysStringLen(state)));
  } else {
    comet::com_ptr<IDispatch> object;
    IAmplifierState* held = comet::checked(m_state);
    if (SUCCEEDED(held->QueryInterface(IID_IDispatch, object.put_void())))
      sent = comet::variant_t(object.get());
    else
      sent = comet::variant_t(static_cast<IUnknown*>(held));
  }
  // The undo entry is pushed before sending, and Redo is cleared only after SendState returns; a
  // raise keeps the entry on Undo and leaves Redo as it was.
  m_undo.push_back(m_state_string);
  const bool applied = SendState(sent.get());
  m_redo.clear();
  return applied;
}

void client_session::SetGlobalDeblock(bool on) {
  hold busy(*this);
  IAmplifierState* state = comet::checked(m_state);
  VARIANT_BOOL current = VARIANT_FALSE;
  HRESULT hr = state->get_GlobalDeblock(&current);
  if (FAILED(hr)) raise_IAmplifierState(hr, state);
  // When the setting already matches, nothing is sent and the histories stay untouched.
  if ((current != VARIANT_FALSE) == on) return;
  status(IDS_COMMUNICATING);
  // The held object is changed in place and then sent whole by ApplyState, which records the
  // previous string for Undo.
  hr = state->put_GlobalDeblock(on ? VARIANT_TRUE : VARIANT_FALSE);
  if (FAILED(hr)) raise_IAmplifierState(hr, state);
  ApplyState();
}

void client_session::send_history_entry(std::deque<comet::bstr_t>& from, std::deque<comet::bstr_t>& to) {
  if (from.empty()) return;
  hold busy(*this);
  // Example: undo {s1, s2} with current s3: Undo pushes s3 to redo, sends s2 and pops it, leaving
  // undo {s1}. If SendState raises, s2 stays on undo while s3 is already on redo.
  to.push_back(m_state_string);
  // A null entry (a state never delivered) still goes as a string.
  const comet::bstr_t& entry = from.back();
  comet::variant_t sent(entry.in() ? entry : comet::bstr_t(L"", 0));
  SendState(sent.get());
  from.pop_back();
}

void client_session::open_protocol(const Orvo::protocol& opened) {
  hold busy(*this);
  // The protocol is replaced before sending; after a failure m_unsent keeps update_modified
  // reporting it as modified.
  m_protocol = opened;
  try {
    const comet::variant_t state(
        comet::bstr_t(std::wstring(m_protocol.m_state_string.begin(), m_protocol.m_state_string.end())));
    SendState(state.get());
  } catch (...) {
    // The amplifiers do not hold it.
    m_unsent = m_modified = true;
    throw;
  }
}

bool client_session::SendSerialNumber(const VARIANT& old_number, const VARIANT& new_number) {
  hold busy(*this);
  comet::com_ptr<Orvo::IAmplifier2> second;
  // Without a connection or IAmplifier2 this returns false without raising; the short-circuit
  // reads server() only when connected.
  if (!m_link.connected() || FAILED(m_link.server()->QueryInterface(__uuidof(Orvo::IAmplifier2), second.put_void())))
    return false;
  const auto as_long = [](const VARIANT& v) {
    // VT_I4 is read directly; any other type is converted, which raises when it cannot become a
    // long.
    return v.vt == VT_I4 ? v.lVal : comet::variant_t(v).change_type(VT_I4).get().lVal;
  };
  const long old_value = as_long(old_number), new_value = as_long(new_number);
  const HRESULT hr = second->ChangeSerialNumber(old_value, new_value);
  if (FAILED(hr)) raise_server_IAmplifier2(hr, second.get());
  return true;
}

void client_session::CheckImpedance(long id) {
  status(IDS_COMMUNICATING);
  Orvo::IAmplifier* server = comet::checked(m_link.server());
  hold busy(*this);
  // The second argument is VARIANT_TRUE only when no check is running.
  const HRESULT hr = server->CheckImpedance(id, m_impedance_running ? VARIANT_FALSE : VARIANT_TRUE);
  if (FAILED(hr)) raise_server_IAmplifier(hr, server);
}

void client_session::QueryImpedanceAllowed(long id) {
  VARIANT_BOOL allowed = VARIANT_FALSE;
  Orvo::IAmplifier* server = comet::checked(m_link.server());
  hold busy(*this);
  const HRESULT hr = server->CanCheckImpedance(id, &allowed);
  if (FAILED(hr)) raise_server_IAmplifier(hr, server);
  m_impedance_allowed = allowed != VARIANT_FALSE;
}

comet::com_ptr<ICollection> client_session::properties() {
  hold busy(*this);
  return get_properties(m_link.server());
}

comet::com_ptr<IIdentifier> client_session::GetObjectByID(long id) {
  return comet::query<IIdentifier>(get_object_by_id(comet::checked(m_state), id));
}

std::vector<Orvo::wide_string> client_session::excluded_texts(const Orvo::wide_string& name) const {
  const auto& exclusions = m_protocol.m_exclusion_set.m_map;
  const auto found = exclusions.find(name);
  // A name without exclusions gives an empty list; the found list is returned as a copy.
  return found == exclusions.end() ? std::vector<Orvo::wide_string>() : found->second;
}

// A stored state that cannot be compared counts as different; it is not
// logged, as the comparison runs at every idle turn.
void client_session::update_modified(const Orvo::protocol* stored) {
  // m_unsent short-circuits the comparison: an opened protocol the amplifiers never took counts as
  // modified. Otherwise the current string is compared with the stored protocol's state through a
  // variant.
  m_modified = m_unsent ||
               Orvo::protocol_modified(stored, m_protocol, [&](const Orvo::wide_string&, const Orvo::wide_string& now) {
                 try {
                   comet::variant_t state(comet::bstr_t(std::wstring(now.begin(), now.end())));
                   return Orvo::state_equals(*stored, state.get());
                 } catch (...) {
                   return false;
                 }
               });
}

}  // namespace Orvo
