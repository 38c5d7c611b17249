/*
 * Implements one client's facade of a port: each ICommServer call goes to the bound engine, and
 * the engine calls Sinks to fire port events through this facade's two connection points. Bind
 * must succeed before any ICommServer method, since they all use m_engine. FireVtable and
 * FireDispatch each call one kind of sink and report whether every sink allowed a change, and
 * CPortSinks::Fire chains the two. The component properties are read and replaced on the engine
 * itself, so every facade of a port shares one encoder, decoder and CRC generator.
 */
#include "CommServer.h"

#include <type_traits>

#include "RasperProcess.h"

using orvo::com::ptr;
using orvo::com::scoped_lock;

namespace {
const wchar_t kSource[] = L"Quarnell.CommServerConstructor";

// The variant holds the reference that Get returned, so the caller owns it and must release it.
template <class I>
HRESULT ComponentVariant(CComponent<I>& component, VARIANT* out) noexcept {
  if (!out) return E_POINTER;
  VariantInit(out);
  out->vt = VT_UNKNOWN;
  out->punkVal = component.Get().detach();
  return S_OK;
}
}  // namespace

CCommServer::CCommServer() noexcept
    : m_vtable_events(*this, IID__ICommServerEventMethods),
      m_dispatch_events(*this, DIID__DCommServerEvents, /*dispatch_fallback*/ true) {}

// Unbind comes first, so the engine stops collecting this facade's sinks in FireAll before the
// facade gives up its use of the engine. The release may close the port and queue the engine for
// deletion.
CCommServer::~CCommServer() {
  if (m_engine) {
    m_engine->Unbind(m_cookie);
    RasperProcess().servers.Release(m_engine);
  }
}

// Held under the facade's lock, so two concurrent Binds cannot both see m_engine unset. If the
// engine's Bind throws bad_alloc, m_engine stays null and the call can be made again. The cookie
// is kept for the Unbind in the destructor.
HRESULT CCommServer::Bind(CSerialImp* engine) noexcept {
  scoped_lock hold(m_lock);
  if (m_engine) return E_UNEXPECTED;
  try {
    m_cookie = engine->Bind(this);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  m_engine = engine;
  return S_OK;
}

orvo::com::connection_point* CCommServer::find_connection_point(REFIID iid) noexcept {
  if (iid == IID__ICommServerEventMethods) return &m_vtable_events;
  if (iid == DIID__DCommServerEvents) return &m_dispatch_events;
  return nullptr;
}

std::vector<orvo::com::connection_point*> CCommServer::connection_point_list() {
  return {&m_vtable_events, &m_dispatch_events};
}

// ------------------------------------------------------------------ events

CPortSinks CCommServer::Sinks() { return {m_vtable_events.sink_unknowns(), m_dispatch_events.sink_unknowns()}; }

namespace {
// Each vtable sink is called in turn with a vote that starts at true. Only the two Changing events
// pass the vote, so no other event can be vetoed. The first sink that votes false stops the loop,
// and later sinks are not called. A bad_alloc while listing the sinks ends the firing with true,
// as if every sink had allowed it.
bool FireVtable(const std::vector<ptr<IUnknown>>& sinks, PortEvent event, LONG argument) noexcept {
  try {
    for (const auto& sink : orvo::com::connection_point::typed_sinks<_ICommServerEventMethods>(sinks)) {
      VARIANT_BOOL allow = VARIANT_TRUE;
      switch (event) {
        case PortEvent::BaudRateChanging:
          sink->OnBaudRateChanging(argument, &allow);
          break;
        case PortEvent::BaudRateChanged:
          sink->OnBaudRateChanged();
          break;
        case PortEvent::ConversationTimeoutChanging:
          sink->OnConversationTimeoutChanging(argument, &allow);
          break;
        case PortEvent::ConversationTimeoutChanged:
          sink->OnConversationTimeoutChanged();
          break;
        case PortEvent::ClientRegistered:
          sink->OnClientRegistered(static_cast<BYTE>(argument));
          break;
        case PortEvent::ClientUnregistered:
          sink->OnClientUnregistered(static_cast<BYTE>(argument));
          break;
      }
      if (allow == VARIANT_FALSE) return false;
    }
  } catch (const std::bad_alloc&) {
  }
  return true;
}

bool FireDispatch(const std::vector<ptr<IUnknown>>& sinks, PortEvent event, LONG argument) noexcept {
  // For a Changing event the argument is the proposed rate or time-out, passed as VT_I4. For a
  // client event it is the address, passed as VT_UI1. Other events take no argument.
  const bool changing = event == PortEvent::BaudRateChanging || event == PortEvent::ConversationTimeoutChanging;
  const bool with_address = event == PortEvent::ClientRegistered || event == PortEvent::ClientUnregistered;
  try {
    for (const auto& sink : orvo::com::connection_point::typed_sinks<IDispatch>(sinks)) {
      VARIANT arg;
      VariantInit(&arg);
      if (changing) {
        arg.vt = VT_I4;
        arg.lVal = argument;
      } else if (with_address) {
        arg.vt = VT_UI1;
        arg.bVal = static_cast<BYTE>(argument);
      }
      // cArgs is 1 only when arg was filled in; with 0 the empty arg is never read.
      DISPPARAMS params{&arg, nullptr, (changing || with_address) ? 1u : 0u, 0};
      VARIANT vote;
      VariantInit(&vote);
      vote.vt = VT_BOOL;
      vote.boolVal = VARIANT_TRUE;
      // The DISPID is the PortEvent value itself, so the enumerators must match the ids of the
      // dispatch interface. Invoke's result is ignored: a sink that fails counts as allowing the
      // change.
      sink->Invoke(static_cast<DISPID>(event), IID_NULL, 0x400, DISPATCH_METHOD, &params, &vote, nullptr, nullptr);
      // A sink that returns nothing leaves the vote as it was.
      bool allow = true;
      // Only Changing events read the vote. A vote of another type is coerced, so a VT_I4 of 0
      // becomes false and vetoes. A value that cannot be coerced leaves allow true.
      if (changing && vote.vt != VT_EMPTY) {
        if (SUCCEEDED(VariantChangeType(&vote, &vote, 0, VT_BOOL))) allow = vote.boolVal != VARIANT_FALSE;
      }
      // Frees whatever the sink put in the vote, such as a BSTR, before the next sink is called.
      VariantClear(&vote);
      if (!allow) return false;
    }
  } catch (const std::bad_alloc&) {
  }
  return true;
}

}  // namespace

// && short-circuits: after a veto from the first kind of sink, the second kind hears nothing of
// the event. The engine passes dispatch_first as true for rate and time-out events and false for
// client events.
bool CPortSinks::Fire(PortEvent event, LONG argument, bool dispatch_first) const noexcept {
  if (dispatch_first) return FireDispatch(dispatch, event, argument) && FireVtable(vtable, event, argument);
  return FireVtable(vtable, event, argument) && FireDispatch(dispatch, event, argument);
}

// ------------------------------------------------------------- ICommServer

STDMETHODIMP CCommServer::get_PortName(BSTR* name) {
  if (!name) return E_POINTER;
  scoped_lock hold(m_lock);
  *name = SysAllocString(m_engine->PortName().c_str());
  // SysAllocString gives null when memory runs out, and that is reported as E_OUTOFMEMORY.
  return *name ? S_OK : E_OUTOFMEMORY;
}

// The engine only queues the request for its conversation thread, so holding the lock here does
// not last the length of a conversation.
STDMETHODIMP CCommServer::RequestConversation(ICommClient* client, BYTE address) {
  scoped_lock hold(m_lock);
  return orvo::com::guard(kSource, IID_ICommServer, [&] { return m_engine->RequestConversation(client, address); });
}

// The calls that fire events run without the facade's lock (the engine is
// bound once, before the facade is handed out): a sink may call this facade
// from another thread inside the event.
STDMETHODIMP CCommServer::RegisterClient(ICommClient* client, BYTE address, LONG* registered) {
  return orvo::com::guard(kSource, IID_ICommServer,
                          [&] { return m_engine->RegisterClient(client, address, registered); });
}

STDMETHODIMP CCommServer::UnregisterClient(ICommClient* client) {
  return orvo::com::guard(kSource, IID_ICommServer, [&] { return m_engine->UnregisterClient(client); });
}

namespace {
// A decoder taken off the port hands it no more packets.
template <class I>
void Unbind(const ptr<I>& old) noexcept {
  // Only decoders have a callback to clear; encoders and CRC generators are simply released.
  if constexpr (std::is_same_v<I, IPacketDecoder>)
    if (old) old->SetCallback(nullptr);
}
}  // namespace

// A string names the component by ProgID, and the component is created here. An object must expose
// I. A VT_UNKNOWN that is null clears the component and returns S_FALSE. Any other variant type
// gives E_INVALIDARG. On every failure the current component stays in place.
template <class I>
HRESULT CCommServer::PutComponent(const VARIANT& value, CComponent<I>& component) noexcept {
  scoped_lock hold(m_lock);
  ptr<I> made;
  if (value.vt == VT_BSTR) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(value.bstrVal, &clsid);
    if (SUCCEEDED(hr)) hr = orvo::com::create_instance(clsid, made);
    if (FAILED(hr))
      return orvo::com::set_error(
          hr, kSource, L"Unable to create the component " + std::wstring(value.bstrVal ? value.bstrVal : L""),
          IID_ICommServer);
  } else if (value.vt == VT_UNKNOWN && value.punkVal) {
    if (FAILED(value.punkVal->QueryInterface(__uuidof(I), made.put_void())))
      return orvo::com::set_error(E_NOINTERFACE, kSource, L"The object lacks the component's interface",
                                  IID_ICommServer);
  } else if (value.vt == VT_UNKNOWN) {
    Unbind(component.Exchange(nullptr));
    return S_FALSE;
  } else {
    return orvo::com::set_error(E_INVALIDARG, kSource, L"A component is given by its ProgID or as an object",
                                IID_ICommServer);
  }
  // The new decoder is attached before the exchange, so if AttachDecoder fails the old decoder
  // stays current and still bound.
  if constexpr (std::is_same_v<I, IPacketDecoder>) {
    // A new decoder hands its packets to this port at once.
    const HRESULT hr = m_engine->AttachDecoder(made.get());
    if (FAILED(hr)) return hr;
  }
  // The engine's component is replaced, so every facade of the port sees the new one at once.
  Unbind(component.Exchange(std::move(made)));
  return S_OK;
}

// These six go to the engine's shared components; a change made through one facade is seen by all
// facades of the same port.
STDMETHODIMP CCommServer::get_Encoder(VARIANT* encoder) { return ComponentVariant(m_engine->m_encoder, encoder); }
STDMETHODIMP CCommServer::put_Encoder(VARIANT encoder) { return PutComponent(encoder, m_engine->m_encoder); }
STDMETHODIMP CCommServer::get_Decoder(VARIANT* decoder) { return ComponentVariant(m_engine->m_decoder, decoder); }
STDMETHODIMP CCommServer::put_Decoder(VARIANT decoder) { return PutComponent(decoder, m_engine->m_decoder); }
STDMETHODIMP CCommServer::get_CRCGenerator(VARIANT* generator) { return ComponentVariant(m_engine->m_crc, generator); }
STDMETHODIMP CCommServer::put_CRCGenerator(VARIANT generator) { return PutComponent(generator, m_engine->m_crc); }

STDMETHODIMP CCommServer::get_BaudRate(LONG* rate) {
  scoped_lock hold(m_lock);
  // The rate is read from the driver each time, so it reflects a change made through any facade.
  return m_engine->GetBaudRate(rate);
}

STDMETHODIMP CCommServer::put_BaudRate(LONG rate) {
  // A rate of 0 would hang up a real line.
  if (rate <= 0)
    return orvo::com::set_error(E_INVALIDARG, kSource, L"The baud rate must be a positive number", IID_ICommServer);
  // The engine fires BaudRateChanging to every facade's sinks first; a false vote gives E_FAIL and
  // leaves the rate unchanged.
  return m_engine->SetBaudRate(rate);
}

STDMETHODIMP CCommServer::GetClient(BYTE address, ICommClient** client) {
  scoped_lock hold(m_lock);
  return m_engine->GetClient(address, client);
}

STDMETHODIMP CCommServer::get_ConversationTimeout(LONG* milliseconds) {
  if (!milliseconds) return E_POINTER;
  scoped_lock hold(m_lock);
  *milliseconds = m_engine->ConversationTimeout();
  return S_OK;
}

STDMETHODIMP CCommServer::put_ConversationTimeout(LONG milliseconds) {
  // Zero or less would be an endless wait for every client of the port.
  if (milliseconds <= 0)
    return orvo::com::set_error(
        E_INVALIDARG, kSource, L"The conversation time-out must be a positive number of milliseconds", IID_ICommServer);
  // A veto from a sink gives E_FAIL. Otherwise the new time-out also bounds a conversation wait
  // already under way, counted from the start of that wait.
  return m_engine->SetConversationTimeout(milliseconds);
}

STDMETHODIMP CCommServer::get_BytesWritten(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_engine->BytesWritten();
  return S_OK;
}

STDMETHODIMP CCommServer::get_BytesRead(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_engine->BytesRead();
  return S_OK;
}
