// The stand-in's amplifier server object: the server interfaces, the
// system's root node (IIdentifier, ID -1) and the connection point of the
// server's events; and the Properties collection it hands out. It lives on
// its apartment's thread; events a call causes go out from a thread timer
// of that thread once the call has returned, a storm's from a thread of its
// own.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "OrvoImpl_h.h"
#include "OrvoServer_h.h"
#include "com/connection_points.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "process_state.h"

namespace stand_in {

// A dispatch entry whose interfaces the process settings can switch off:
// the second server interface and ISupportErrorInfo.
template <class Base>
class switched : public Base {
 public:
  void* find_interface(REFIID iid) noexcept {
    process_state& p = process();
    orvo::com::scoped_lock hold(p.lock);
    if (iid == IID_IOrvoAmplifier2 && !p.current.offers_amplifier2) return nullptr;
    if (iid == IID_ISupportErrorInfo && !p.current.supports_error_info) return nullptr;
    return Base::find_interface(iid);
  }
};

class CStandInAmplifier
    : public orvo::com::object<CStandInAmplifier, switched<orvo::com::dispatch<IOrvoAmplifier2, IOrvoAmplifier>>,
                               switched<orvo::com::dispatch<IIdentifier>>,
                               orvo::com::connection_point_container<CStandInAmplifier>> {
 public:
  CStandInAmplifier() noexcept;
  ~CStandInAmplifier() override;

  // The class factory's creation: the live object when there is one.
  static HRESULT create(IUnknown* outer, REFIID iid, void** out) noexcept;

  orvo::com::connection_point* find_connection_point(REFIID iid) noexcept;
  std::vector<orvo::com::connection_point*> connection_point_list() { return {&m_events}; }
  std::size_t sink_count() const noexcept { return m_events.sink_count(); }

  // The events, to every advised sink (through IDispatch::Invoke), from
  // the object's thread or any other.
  void fire_initialize(LONG success, const std::wstring& message);
  HRESULT fire_change(VARTYPE type);  // see IStandInControl::FireChange
  // OnChange with a new state object made from `text` (the current state
  // when null) whose GlobalDeblock is `deblock` (-1: as the string makes it).
  HRESULT fire_change(VARTYPE type, int deblock, const std::wstring* text = nullptr);
  void fire_impedance(LONG id, const VARIANT& values);
  void fire_impedance_end();
  void fire_error(LONG code, const std::wstring& description);
  void fire_reset();
  // An event by its name with an argument, or its usual one when the
  // argument is VT_EMPTY (see IStandInControl); `object` is the object ID
  // the firing call was given (0 when none).
  HRESULT fire_named(const std::wstring& event, const VARIANT& argument, LONG object);

  // Storm: `count` events picked from `events` at random, one every `pace`
  // ms, from a thread of the object's own, to the sinks advised when it
  // starts. Another storm replaces it; the object's end stops it.
  HRESULT start_storm(LONG count, LONG pace, std::vector<std::wstring> events);
  void stop_storm() noexcept;
  LONG storm_left() const noexcept { return m_storm_left; }

  // IOrvoAmplifier
  STDMETHODIMP Reserved1() override;
  STDMETHODIMP Reserved2() override;
  STDMETHODIMP Reserved3() override;
  STDMETHODIMP Initialize(VARIANT_BOOL reset) override;
  STDMETHODIMP SetState(VARIANT state, VARIANT_BOOL* applied) override;
  STDMETHODIMP get_Properties(IDispatch** value) override;
  STDMETHODIMP CheckImpedance(LONG id, VARIANT_BOOL on) override;
  STDMETHODIMP CanCheckImpedance(LONG id, VARIANT_BOOL* result) override;
  // IOrvoAmplifier2
  STDMETHODIMP ChangeSerialNumber(LONG old_number, LONG new_number) override;
  // IIdentifier
  STDMETHODIMP get_ID(LONG* value) override;
  STDMETHODIMP get_Name(BSTR* value) override;
  STDMETHODIMP get_Parent(IDispatch** value) override;

 private:
  void fire(DISPID id, VARIANT* arguments, UINT count);  // arguments last first
  void fire_number_and_text(DISPID id, LONG number, const std::wstring& text);

  // Runs `fire` after the current call has returned (from a thread timer)
  // or, when a test asks for it, at once; its result, or S_OK when posted.
  HRESULT after_call(std::function<HRESULT(CStandInAmplifier&)> fire);
  // The events a test asked to fire inside `call` (given `object`).
  void fire_inside(const wchar_t* call, LONG object);
  // The impedance check: started on an amplifier, or stopped.
  void start_check(LONG amplifier);
  void stop_check();
  HRESULT fire_readings(LONG id);
  static DWORD WINAPI run_storm(void* self);
  void storm();  // the storm thread's work

  counted m_counted;
  const DWORD m_thread;  // the apartment's
  orvo::com::connection_point m_events;
  bool m_firing_inside = false;
  std::atomic<LONG> m_checked{0};  // the amplifier of the running check
  std::atomic<bool> m_checking{false};
  UINT_PTR m_check_timer = 0;       // while a check runs
  std::atomic<unsigned> m_step{0};  // of the readings
  HANDLE m_storm = nullptr;
  std::atomic<bool> m_storm_stop{false};
  std::atomic<LONG> m_storm_left{0};
  LONG m_storm_pace = 0;
  std::vector<std::wstring> m_storm_events;
  std::vector<IStream*> m_storm_streams;                 // handed to the storm's thread
  std::vector<orvo::com::ptr<IDispatch>> m_storm_sinks;  // the storm thread's own
};

}  // namespace stand_in
