/*
 * Implements the amplifier COM object that a client drives. Each method logs its call, fires any
 * events configured to happen "inside" that call, fails on request, then raises connection-point
 * events. Those events fire either at once or through a zero-delay thread timer after the call
 * returns. Configured state, properties and the live object are kept in process_state under its
 * lock. create hands out the registered live object again rather than making a second one. A storm
 * thread fires randomly chosen events through sinks marshalled to it, while the object's own
 * thread uses the advised sinks directly.
 */
#include "amplifier.h"

#include <oleauto.h>

#include <map>
#include <random>
#include <string>

#include "com/error.h"
#include "core/impedance_check.h"
#include "properties.h"

namespace stand_in {

namespace {

// The source name given to every error this object sets.
const wchar_t* const source = L"OrvoServer.OrvoAmplifier";

// Any nonzero value counts as true, so both VARIANT_TRUE (-1) and 1 print "true".
std::wstring flag(VARIANT_BOOL value) { return value != VARIANT_FALSE ? L"true" : L"false"; }

// The state a SetState argument gives, as its string: a state string as it
// is, a state object's AsString (the object is not kept).
HRESULT state_text(const VARIANT& argument, std::wstring& text) {
  const VARIANT* value = &argument;
  // One level of by-reference VARIANT is unwrapped. A null inner pointer leaves the outer one,
  // which then fails at the default case.
  if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal) value = value->pvarVal;
  BSTR string = nullptr;
  IUnknown* object = nullptr;
  switch (value->vt) {
    case VT_BSTR:
      string = value->bstrVal;
      break;
    case VT_BSTR | VT_BYREF:
      string = *value->pbstrVal;
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      object = value->punkVal;
      break;
    case VT_DISPATCH | VT_BYREF:
    case VT_UNKNOWN | VT_BYREF:
      object = *value->ppunkVal;
      break;
    default:
      // The text is set even on failure, because SetState logs it before it looks at the result.
      text = L"<not a state>";
      return orvo::com::set_error(E_INVALIDARG, source, L"The state is neither a state string nor a state object",
                                  IID_IOrvoAmplifier);
  }
  if (value->vt == VT_BSTR || value->vt == (VT_BSTR | VT_BYREF)) {
    // A null BSTR gives an empty string: SysStringLen of null is 0.
    text.assign(string ? string : L"", SysStringLen(string));
    return S_OK;
  }
  orvo::com::ptr<IAmplifierState> state;
  // A null object, or one without IAmplifierState, is rejected with E_INVALIDARG.
  if (!object || FAILED(object->QueryInterface(IID_IAmplifierState, state.put_void()))) {
    text = L"<object>";
    return orvo::com::set_error(E_INVALIDARG, source, L"The state object offers no IAmplifierState",
                                IID_IOrvoAmplifier);
  }
  BSTR as_string = nullptr;
  const HRESULT hr = state->get_AsString(&as_string);
  if (SUCCEEDED(hr)) text.assign(as_string ? as_string : L"", SysStringLen(as_string));
  // Freed whether the getter worked or not; SysFreeString ignores null.
  SysFreeString(as_string);
  return hr;
}

// The GlobalDeblock of a state object given to SetState; -1 for a string.
int given_deblock(const VARIANT& argument) {
  const VARIANT* value = &argument;
  if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal) value = value->pvarVal;
  IUnknown* object = value->vt == VT_DISPATCH || value->vt == VT_UNKNOWN                             ? value->punkVal
                     : value->vt == (VT_DISPATCH | VT_BYREF) || value->vt == (VT_UNKNOWN | VT_BYREF) ? *value->ppunkVal
                                                                                                     : nullptr;
  orvo::com::ptr<IAmplifierState> state;
  VARIANT_BOOL deblock = VARIANT_FALSE;
  if (!object || FAILED(object->QueryInterface(IID_IAmplifierState, state.put_void())) ||
      FAILED(state->get_GlobalDeblock(&deblock)))
    return -1;
  return deblock != VARIANT_FALSE ? 1 : 0;
}

}  // namespace

namespace {

// Work on a thread timer of the object's thread: once (after the call that
// set it has returned, when that thread's loop turns) or at every tick; the
// object's end drops it.
struct thread_timer {
  CStandInAmplifier* amplifier;
  std::function<void(CStandInAmplifier&)> work;
  bool repeat;
};
// Keyed by the id SetTimer returns. Timers without a window run only through the message loop of
// the thread that set them.
std::map<UINT_PTR, thread_timer>& thread_timers() {
  static std::map<UINT_PTR, thread_timer> timers;  // of the apartment's thread
  return timers;
}

void CALLBACK run_thread_timer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = thread_timers().find(id);
  // A tick can still arrive for an id already erased, so the timer is killed and nothing runs.
  if (found == thread_timers().end()) {
    KillTimer(nullptr, id);
    return;
  }
  // Copied, because the work may call kill_thread_timer on its own id, and that would destroy a
  // function that is still running.
  const thread_timer timer = found->second;  // the work may drop it
  // A one-shot entry is removed before its work runs, so work that sets new timers finds the map
  // already without it.
  if (!timer.repeat) {
    KillTimer(nullptr, id);
    thread_timers().erase(found);
  }
  orvo::com::ptr<IOrvoAmplifier> alive(static_cast<IOrvoAmplifier*>(timer.amplifier));
  timer.work(*timer.amplifier);
}

UINT_PTR set_thread_timer(CStandInAmplifier* amplifier, UINT ms, bool repeat,
                          std::function<void(CStandInAmplifier&)> work) {
  // With no window and id 0, SetTimer makes a fresh id, or returns 0 on failure. Nothing is
  // recorded then, and the caller gets 0.
  const UINT_PTR id = SetTimer(nullptr, 0, ms, run_thread_timer);
  if (id) thread_timers()[id] = {amplifier, std::move(work), repeat};
  return id;
}

void kill_thread_timer(UINT_PTR id) {
  // 0 stands for "no timer", which is what m_check_timer holds when no check runs.
  if (!id) return;
  KillTimer(nullptr, id);
  thread_timers().erase(id);
}

// The readings of one step of a check, as OnImpedance carries them: a
// one-dimensional array of VARIANTs holding bytes.
HRESULT readings_variant(unsigned step, VARIANT& out) {
  VariantInit(&out);
  const auto readings = impedance_readings(step);
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(readings.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(readings.size()); ++i) {
    VARIANT reading;
    reading.vt = VT_UI1;
    reading.bVal = readings[static_cast<std::size_t>(i)];
    SafeArrayPutElement(array, &i, &reading);
  }
  out.vt = VT_ARRAY | VT_VARIANT;
  out.parray = array;
  return S_OK;
}

// Anything VariantChangeType can turn into VT_I4 is accepted; for example, the string "3" gives 3.
// A failure throws, and fire_named calls this inside orvo::com::guard.
LONG number_of(const VARIANT& value) {
  VARIANT number;
  VariantInit(&number);
  const HRESULT hr = VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I4);
  if (FAILED(hr)) throw orvo::com::error(hr, L"The event's argument is not a number");
  return number.lVal;
}

std::wstring text_of(const VARIANT& value) {
  // Only a direct VT_BSTR is accepted; a by-reference string throws.
  if (value.vt != VT_BSTR) throw orvo::com::error(E_INVALIDARG, L"The event's argument is not a text");
  return std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal));
}

}  // namespace

// Records the creating thread, which fire compares against to choose its sinks. The object then
// registers itself as the process's amplifier, replacing any earlier one.
CStandInAmplifier::CStandInAmplifier() noexcept
    : m_thread(GetCurrentThreadId()), m_events(*this, DIID_IOrvoAmplifierEvents, true) {
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  p.amplifier = this;
}

CStandInAmplifier::~CStandInAmplifier() {
  // The storm goes first, so that its thread stops touching members. Then this object's timers are
  // removed, so that no callback runs on a destroyed object.
  stop_storm();
  for (auto i = thread_timers().begin(); i != thread_timers().end();) {
    if (i->second.amplifier == this) {
      KillTimer(nullptr, i->first);
      i = thread_timers().erase(i);
    } else {
      ++i;
    }
  }
  process_state& p = process();
  orvo::com::scoped_lock hold(p.lock);
  // Cleared only if no later object has replaced the registration.
  if (p.amplifier == this) p.amplifier = nullptr;
}

HRESULT CStandInAmplifier::after_call(std::function<HRESULT(CStandInAmplifier&)> fire) {
  bool inside = false;
  {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    inside = p.current.events_inside_calls;
  }
  // With events_inside_calls set, or if no timer can be made, the event fires now and its HRESULT
  // is returned. Otherwise it fires once the thread's loop turns, and its result is dropped.
  if (inside || !set_thread_timer(this, 0, false, [fire](CStandInAmplifier& a) { fire(a); })) return fire(*this);
  return S_OK;
}

void CStandInAmplifier::fire_inside(const wchar_t* call, LONG object) {
  // Stops recursion when a sink fired here calls back into the amplifier.
  if (m_firing_inside) return;
  std::vector<inside_event> due;
  {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    auto& inside = p.current.inside;
    for (auto i = inside.begin(); i != inside.end();) {
      if (i->call != call) {
        ++i;
        continue;
      }
      due.push_back(*i);
      // Entries marked `every` stay; the rest fire once and are removed. Example: for two SetState
      // entries, one with `every`, the first call fires both and the next call fires only that
      // one.
      i = i->every ? i + 1 : inside.erase(i);
    }
  }
  // Events are fired after the lock is released, so a sink that calls back can take it.
  m_firing_inside = true;
  for (const inside_event& e : due) fire_named(e.event, e.argument.get(), object);
  m_firing_inside = false;
}

HRESULT CStandInAmplifier::fire_readings(LONG id) {
  VARIANT values;
  // m_step advances on each firing, so successive readings walk through successive steps.
  const HRESULT hr = readings_variant(m_step++, values);
  if (FAILED(hr)) return hr;
  fire_impedance(id, values);
  VariantClear(&values);
  return S_OK;
}

HRESULT CStandInAmplifier::fire_named(const std::wstring& event, const VARIANT& argument, LONG object) {
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&]() -> HRESULT {
    // An empty argument means "use the usual values" for whichever event is named.
    const bool usual = argument.vt == VT_EMPTY;
    if (event == L"OnInitialize") {
      fire_initialize(usual ? 1 : number_of(argument), L"");
    } else if (event == L"OnChange") {
      if (usual) return fire_change(VT_DISPATCH);
      const std::wstring text = text_of(argument);
      return fire_change(VT_DISPATCH, -1, &text);
    } else if (event == L"OnEmptyChange") {
      return fire_change(VT_EMPTY);
    } else if (event == L"OnImpedance") {
      if (!usual) return fire_readings(number_of(argument));
      // With no number given, an object id is mapped through checked_amplifier. Otherwise the
      // running check's amplifier is used, and when none runs, checked_amplifier(0).
      return fire_readings(object ? checked_amplifier(object) : m_checking ? m_checked.load() : checked_amplifier(0));
    } else if (event == L"OnImpedanceEnd") {
      fire_impedance_end();
    } else if (event == L"OnError") {
      fire_error(0, usual ? L"The stand-in server was asked for an error" : text_of(argument));
    } else if (event == L"OnReset") {
      fire_reset();
    } else {
      return orvo::com::set_error(E_INVALIDARG, source, L"No event of that name");
    }
    return S_OK;
  });
}

void CStandInAmplifier::start_check(LONG amplifier) {
  // Any earlier check's timer is dropped first, so only one repeating check exists.
  kill_thread_timer(m_check_timer);
  m_checked = amplifier;
  m_checking = true;
  // Every 500 ms the readings for m_checked fire again; the first readings come right after the
  // call, through after_call.
  m_check_timer = set_thread_timer(this, 500, true, [](CStandInAmplifier& a) { a.fire_readings(a.m_checked); });
  after_call([amplifier](CStandInAmplifier& a) { return a.fire_readings(amplifier); });
}

void CStandInAmplifier::stop_check() {
  kill_thread_timer(m_check_timer);
  m_check_timer = 0;
  m_checking = false;
  // OnImpedanceEnd follows the call that stopped the check.
  after_call([](CStandInAmplifier& a) {
    a.fire_impedance_end();
    return S_OK;
  });
}

HRESULT CStandInAmplifier::start_storm(LONG count, LONG pace, std::vector<std::wstring> events) {
  stop_storm();
  // A count of 0 or less only ends a running storm.
  if (count <= 0) return S_OK;
  m_storm_events = std::move(events);
  // A pace of 0 or less means no sleep between events.
  m_storm_pace = pace > 0 ? pace : 0;
  // The sinks advised now, each marshalled once for the storm's thread.
  for (const auto& sink : m_events.sinks<IDispatch>()) {
    IStream* stream = nullptr;
    // The storm thread is in the multithreaded apartment, so each sink is marshalled through a
    // stream instead of being passed as a raw pointer.
    if (SUCCEEDED(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, sink.get(), &stream)))
      m_storm_streams.push_back(stream);
  }
  m_storm_left = count;
  m_storm_stop = false;
  m_storm = CreateThread(nullptr, 0, run_storm, this, 0, nullptr);
  if (!m_storm) {
    const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
    for (IStream* stream : m_storm_streams) {
      // If the thread cannot start, the marshalled data is released, so no stream is left behind.
      CoReleaseMarshalData(stream);
      stream->Release();
    }
    m_storm_streams.clear();
    m_storm_left = 0;
    return hr;
  }
  return S_OK;
}

void CStandInAmplifier::stop_storm() noexcept {
  if (!m_storm) return;
  m_storm_stop = true;
  // The storm's last event may be on its way into a sink of this
  // apartment: take calls while waiting.
  DWORD index = 0;
  // While this thread waits, it keeps taking COM calls. A plain wait could block forever if the
  // storm thread were stuck calling a sink in this apartment.
  CoWaitForMultipleHandles(0, INFINITE, 1, &m_storm, &index);
  CloseHandle(m_storm);
  m_storm = nullptr;
  m_storm_left = 0;
}

DWORD WINAPI CStandInAmplifier::run_storm(void* self) {
  static_cast<CStandInAmplifier*>(self)->storm();
  return 0;
}

void CStandInAmplifier::storm() {
  // If joining fails, the streams are released without being unmarshalled, and the storm ends at
  // once with nothing fired.
  const bool joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  for (IStream* stream : m_storm_streams) {
    orvo::com::ptr<IDispatch> sink;
    // CoGetInterfaceAndReleaseStream also releases the stream, so the list is only cleared
    // afterwards.
    if (joined && SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, sink.put_void())))
      m_storm_sinks.push_back(std::move(sink));
    else if (!joined)
      stream->Release();
  }
  m_storm_streams.clear();
  if (!joined) {
    m_storm_left = 0;
    return;
  }
  std::minstd_rand pick(42);  // the same storm every run
  VARIANT usual;
  VariantInit(&usual);
  // Each turn fires one event chosen from the list with its usual values, until the count runs out
  // or stop_storm asks it to end.
  while (!m_storm_stop && m_storm_left > 0) {
    const std::wstring& event = m_storm_events[pick() % m_storm_events.size()];
    fire_named(event, usual, 0);
    --m_storm_left;
    if (m_storm_pace) Sleep(static_cast<DWORD>(m_storm_pace));
  }
  // The proxies are released before CoUninitialize, while COM is still set up on this thread.
  m_storm_sinks.clear();
  CoUninitialize();
}

HRESULT CStandInAmplifier::create(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  orvo::com::ptr<IOrvoAmplifier> live;
  {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    // The registered object is read under the lock; it is not created there.
    if (p.amplifier) live = orvo::com::ptr<IOrvoAmplifier>(static_cast<IOrvoAmplifier*>(p.amplifier));
  }
  // With no live amplifier a new object is made. Otherwise every client gets the same object, and
  // aggregation is refused.
  if (!live) return object::create(outer, iid, out);
  if (outer) return CLASS_E_NOAGGREGATION;
  return live->QueryInterface(iid, out);
}

orvo::com::connection_point* CStandInAmplifier::find_connection_point(REFIID iid) noexcept {
  return iid == DIID_IOrvoAmplifierEvents ? &m_events : nullptr;
}

void CStandInAmplifier::fire(DISPID id, VARIANT* arguments, UINT count) {
  // The storm's thread calls the sinks as they were marshalled for it.
  const auto sinks = GetCurrentThreadId() == m_thread ? m_events.sinks<IDispatch>() : m_storm_sinks;
  for (const auto& sink : sinks) {
    DISPPARAMS params{arguments, nullptr, count, 0};
    // Each sink's result is ignored. DISPPARAMS lists arguments right to left, so arguments[0] is
    // the last parameter.
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
}

void CStandInAmplifier::fire_number_and_text(DISPID id, LONG number, const std::wstring& text) {
  VARIANT arguments[2];
  // The text is the second parameter and the number the first, because the array runs in reverse.
  arguments[0].vt = VT_BSTR;
  arguments[0].bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  arguments[1].vt = VT_I4;
  arguments[1].lVal = number;
  fire(id, arguments, 2);
  // Only the BSTR needs freeing; the VT_I4 holds no resource.
  VariantClear(&arguments[0]);
}

void CStandInAmplifier::fire_initialize(LONG success, const std::wstring& message) {
  fire_number_and_text(1, success, message);
}

HRESULT CStandInAmplifier::fire_change(VARTYPE type) { return fire_change(type, -1); }

HRESULT CStandInAmplifier::fire_change(VARTYPE type, int deblock, const std::wstring* given) {
  orvo::com::ptr<IDispatch> state;
  const VARTYPE base = type & VT_TYPEMASK;
  // Only the object types build a state, from the given text or else from the current configured
  // state string.
  if (base == VT_DISPATCH || base == VT_UNKNOWN || base == VT_VARIANT) {
    std::wstring text;
    if (given) {
      text = *given;
    } else {
      process_state& p = process();
      orvo::com::scoped_lock hold(p.lock);
      text = p.current.state;
    }
    const HRESULT hr = make_state(text, state.put());
    if (FAILED(hr)) return orvo::com::set_error(hr, source, L"No state object can be made from the state string");
    orvo::com::ptr<IAmplifierState> settable;
    // A deblock of 0 or 1 is written into the new state; -1 keeps whatever make_state produced.
    if (deblock >= 0 && SUCCEEDED(state->QueryInterface(IID_IAmplifierState, settable.put_void())))
      settable->put_GlobalDeblock(deblock ? VARIANT_TRUE : VARIANT_FALSE);
  }
  IDispatch* dispatch = state.get();
  IUnknown* unknown = state.get();
  VARIANT argument, inner;
  VariantInit(&argument);
  VariantInit(&inner);
  argument.vt = type;
  switch (type) {
    // The by-reference forms point at locals. They stay valid because fire calls every sink before
    // returning.
    case VT_VARIANT | VT_BYREF:  // a VARIANT holding the object by value
      inner.vt = VT_DISPATCH;
      inner.pdispVal = dispatch;
      argument.pvarVal = &inner;
      break;
    case VT_DISPATCH:
      argument.pdispVal = dispatch;
      break;
    case VT_UNKNOWN:
      argument.punkVal = unknown;
      break;
    case VT_DISPATCH | VT_BYREF:
      argument.ppdispVal = &dispatch;
      break;
    case VT_UNKNOWN | VT_BYREF:
      argument.ppunkVal = &unknown;
      break;
    case VT_I4:
      argument.lVal = 42;
      break;
    case VT_EMPTY:
    case VT_NULL:
      break;
    default:
      // Unlisted types fail before anything fires.
      return orvo::com::set_error(E_INVALIDARG, source, L"OnChange is fired with objects, VT_I4, VT_EMPTY or VT_NULL");
  }
  // The argument borrows the state: the sinks take their own references.
  fire(2, &argument, 1);
  return S_OK;
}

void CStandInAmplifier::fire_impedance(LONG id, const VARIANT& values) {
  VARIANT arguments[2];
  VariantInit(&arguments[0]);
  // A deep copy, so the caller keeps and clears its own array.
  VariantCopy(&arguments[0], const_cast<VARIANT*>(&values));
  arguments[1].vt = VT_I4;
  arguments[1].lVal = id;
  fire(3, arguments, 2);
  VariantClear(&arguments[0]);
}

void CStandInAmplifier::fire_impedance_end() { fire(4, nullptr, 0); }

void CStandInAmplifier::fire_error(LONG code, const std::wstring& description) {
  fire_number_and_text(5, code, description);
}

void CStandInAmplifier::fire_reset() { fire(6, nullptr, 0); }

STDMETHODIMP CStandInAmplifier::Reserved1() {
  // Logged so a test can see the call; it always fails with E_NOTIMPL.
  log_call(L"Reserved1()");
  return E_NOTIMPL;
}
STDMETHODIMP CStandInAmplifier::Reserved2() {
  log_call(L"Reserved2()");
  return E_NOTIMPL;
}
STDMETHODIMP CStandInAmplifier::Reserved3() {
  log_call(L"Reserved3()");
  return E_NOTIMPL;
}

STDMETHODIMP CStandInAmplifier::Initialize(VARIANT_BOOL reset) {
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&] {
    log_call(L"Initialize(" + flag(reset) + L")");
    // Inside events fire before the requested failure is checked, so they fire even when the call
    // then fails.
    fire_inside(L"Initialize", 0);
    const HRESULT hr = requested_failure(L"Initialize", IID_IOrvoAmplifier);
    if (FAILED(hr)) return hr;
    // Initialising ends a running check (the client closes its view).
    kill_thread_timer(m_check_timer);
    m_check_timer = 0;
    m_checking = false;
    // Deferred by after_call: OnInitialize with success 1, then OnChange carrying the current
    // state.
    return after_call([](CStandInAmplifier& a) {
      a.fire_initialize(1, L"");
      return a.fire_change(VT_DISPATCH);
    });
  });
}

STDMETHODIMP CStandInAmplifier::SetState(VARIANT state, VARIANT_BOOL* applied) {
  // Checked before the guard, so a null pointer fails without logging or events.
  if (!applied) return E_POINTER;
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&] {
    std::wstring text;
    HRESULT hr = state_text(state, text);
    log_call(L"SetState(" + std::to_wstring(state.vt) + L", " + text + L")");
    fire_inside(L"SetState", 0);
    if (FAILED(hr)) return hr;
    hr = requested_failure(L"SetState", IID_IOrvoAmplifier);
    if (FAILED(hr)) return hr;
    // A state string must load into a state object; the load's failure is
    // the call's.
    orvo::com::ptr<IDispatch> check;
    hr = make_state(text, check.put());
    // The text is only checked by loading it into an object, which is dropped at once; nothing is
    // stored until it loads.
    if (FAILED(hr)) return orvo::com::set_error(hr, source, L"The state string is not valid", IID_IOrvoAmplifier);
    check.reset();
    bool answer = true;
    {
      process_state& p = process();
      orvo::com::scoped_lock hold(p.lock);
      p.current.state = text;
      // The answer comes from the configured `applied` flag, not from the state itself.
      answer = p.current.applied;
    }
    *applied = answer ? VARIANT_TRUE : VARIANT_FALSE;
    // A state object's GlobalDeblock is not in its string: the fired state
    // keeps the one the object had.
    const int deblock = given_deblock(state);
    return after_call([deblock](CStandInAmplifier& a) { return a.fire_change(VT_DISPATCH, deblock); });
  });
}

STDMETHODIMP CStandInAmplifier::get_Properties(IDispatch** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&] {
    log_call(L"Properties()");
    fire_inside(L"Properties", 0);
    const HRESULT hr = requested_failure(L"Properties", IID_IOrvoAmplifier);
    if (FAILED(hr)) return hr;
    std::vector<property_item> items;
    {
      process_state& p = process();
      orvo::com::scoped_lock hold(p.lock);
      // The items are copied under the lock, and the collection is built after the lock is
      // released.
      items = p.current.properties;
    }
    orvo::com::ptr<ICollection> collection;
    const HRESULT made = CServerProperties::make(collection, items);
    if (FAILED(made)) return made;
    return collection->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(value));
  });
}

STDMETHODIMP CStandInAmplifier::CheckImpedance(LONG id, VARIANT_BOOL on) {
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&] {
    log_call(L"CheckImpedance(" + std::to_wstring(id) + L", " + flag(on) + L")");
    fire_inside(L"CheckImpedance", id);
    const HRESULT hr = requested_failure(L"CheckImpedance", IID_IOrvoAmplifier);
    if (FAILED(hr)) return hr;
    // `on` starts a check on the amplifier that checked_amplifier maps `id` to; any other value
    // stops the running check.
    if (on != VARIANT_FALSE)
      start_check(checked_amplifier(id));
    else
      stop_check();
    return S_OK;
  });
}

STDMETHODIMP CStandInAmplifier::CanCheckImpedance(LONG id, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  return orvo::com::guard(source, IID_IOrvoAmplifier, [&] {
    log_call(L"CanCheckImpedance(" + std::to_wstring(id) + L")");
    fire_inside(L"CanCheckImpedance", id);
    const HRESULT hr = requested_failure(L"CanCheckImpedance", IID_IOrvoAmplifier);
    *result = SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  });
}

STDMETHODIMP CStandInAmplifier::ChangeSerialNumber(LONG old_number, LONG new_number) {
  return orvo::com::guard(source, IID_IOrvoAmplifier2, [&] {
    log_call(L"ChangeSerialNumber(" + std::to_wstring(old_number) + L", " + std::to_wstring(new_number) + L")");
    fire_inside(L"ChangeSerialNumber", 0);
    // Nothing changes; only the log, the inside events and any requested failure happen. The error
    // is reported against IID_IOrvoAmplifier2.
    return requested_failure(L"ChangeSerialNumber", IID_IOrvoAmplifier2);
  });
}

STDMETHODIMP CStandInAmplifier::get_ID(LONG* value) {
  if (!value) return E_POINTER;
  // These getters neither log nor fail on request; they only fire inside events.
  fire_inside(L"ID", 0);
  *value = -1;
  return S_OK;
}

STDMETHODIMP CStandInAmplifier::get_Name(BSTR* value) {
  if (!value) return E_POINTER;
  fire_inside(L"Name", 0);
  *value = SysAllocString(L"Orvo System");
  // A failed allocation leaves null, which is reported as E_OUTOFMEMORY.
  return *value ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CStandInAmplifier::get_Parent(IDispatch** value) {
  if (!value) return E_POINTER;
  fire_inside(L"Parent", 0);
  *value = nullptr;
  return S_OK;
}

}  // namespace stand_in
