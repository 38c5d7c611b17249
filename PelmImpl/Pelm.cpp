// rand_s
#define _CRT_RAND_S
#include <stdlib.h>

#include "Pelm.h"

#include <ocidl.h>

#include "MasterController.h"
#include "PelmTx.h"
#include "Reply.h"
#include "StoredBaudRate.h"
#include "core/device.h"

using orvo::com::ptr;
using orvo::com::scoped_lock;
using orvo::com::set_error;

// Every set_error call in this file passes this as the source of its error information.
const wchar_t pelm_source[] = L"Quarnell.PelmEx";

namespace {
// Usage counts change, and a device object is found closed or not, under
// one lock across the process, so that a program attaching to a port's
// object never gets one whose last user is just dropping the port. It is
// never held while another object is called.
orvo::com::critical_section& usage_lock() {
  // Built on the first call, once even when several threads make that call together, and shared by
  // every caller in the process.
  static orvo::com::critical_section lock;
  return lock;
}

// The port's connection point for _ICommServerEventMethods, or null when the port has none;
// callers check for null before Advise or Unadvise.
ptr<IConnectionPoint> event_point(ICommServer* port) {
  ptr<IConnectionPointContainer> container;
  ptr<IConnectionPoint> point;
  if (SUCCEEDED(ptr<ICommServer>(port).query(container)))
    container->FindConnectionPoint(IID__ICommServerEventMethods, point.put());
  return point;
}
}  // namespace

// IPelm is answered with the IPelm2 base, as pelm() casts through it, and IID_IDataProcessor with
// the ICommClient interface; any other IID gets null.
void* CPelm::query_extra(REFIID iid) noexcept {
  if (iid == IID_IPelm) return pelm();
  if (iid == IID_IDataProcessor) return client();
  return nullptr;
}

// iid names the interface the error information is raised for, so GetSlave can report under
// IPelm2; the caller goes on to call the port after m_lock is released.
ptr<ICommServer> CPelm::attached_port(HRESULT& hr, REFIID iid) {
  scoped_lock hold(m_lock);
  hr = m_port ? S_OK : set_error(E_UNEXPECTED, pelm_source, L"The device object is not attached to a port", iid);
  return m_port;
}

HRESULT CPelm::unsupported() noexcept { return set_error(E_NOTIMPL, pelm_source, L"Method is obsolete", IID_IPelm); }

HRESULT CPelm::constant(LONG value, LONG* out) noexcept {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// ------------------------------------------------------------ slaves

STDMETHODIMP CPelm::RegisterSlave(IPelmSlave* slave, BYTE address, LONG* cookie) {
  HRESULT hr;
  // The attach check comes before the argument checks, so a detached object answers E_UNEXPECTED
  // even for a null slave or cookie.
  if (!attached_port(hr, IID_IPelm)) return hr;
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!slave) return set_error(E_INVALIDARG, pelm_source, L"No slave was given", IID_IPelm);
  ptr<IPelmSlave> present;
  {
    scoped_lock hold(m_lock);
    present = m_slaves[address].slave;
  }
  // A live slave keeps its address; asked without the lock held, as it
  // may live in another process.
  if (present && SUCCEEDED(present->IsAlive())) return S_FALSE;
  // Declared before the lock, so it is destroyed after the lock is released: the replaced slave's
  // reference is dropped while m_lock is free.
  ptr<IPelmSlave> dropped;
  scoped_lock hold(m_lock);
  slot& s = m_slaves[address];
  // A different slave registered between the two locked sections keeps the slot; an empty slot, or
  // one still holding the dead slave seen above, is replaced.
  if (s.slave && !(s.slave == present)) return S_FALSE;  // taken meanwhile
  dropped = std::move(s.slave);
  s.slave = ptr<IPelmSlave>(slave);
  // NewCookie reads every slot's cookie, so it runs under m_lock; the dead slave's old cookie is
  // overwritten and names nothing afterwards.
  s.cookie = NewCookie();
  *cookie = s.cookie;
  return S_OK;
}

STDMETHODIMP CPelm::UnregisterSlave(LONG cookie) {
  HRESULT hr;
  if (!attached_port(hr, IID_IPelm)) return hr;
  ptr<IPelmSlave> dropped;
  scoped_lock hold(m_lock);
  for (slot& s : m_slaves) {
    // Cookie 0 never matches. A match empties the slot and zeroes its cookie, so the same cookie
    // fails a second time.
    if (cookie != 0 && s.cookie == cookie && s.slave) {
      dropped = std::move(s.slave);
      s.cookie = 0;
      return S_OK;
    }
  }
  return set_error(E_FAIL, pelm_source, L"No slave is registered under this cookie", IID_IPelm);
}

// Draws until a value is free; at most 256 of the 2^31 - 1 possible cookies are in use, so few
// draws are needed.
LONG CPelm::NewCookie() const noexcept {
  for (;;) {
    unsigned int random = 0;
    rand_s(&random);
    // The mask clears the sign bit: random 0x80000005 gives 5. With 0 rejected below, cookies lie
    // in 1 to 0x7FFFFFFF.
    const LONG cookie = static_cast<LONG>(random & 0x7FFFFFFF);
    bool used = cookie == 0;
    for (const slot& s : m_slaves) used = used || s.cookie == cookie;
    if (!used) return cookie;
  }
}

// Errors are raised under IPelm2, and a null out pointer gets E_INVALIDARG rather than E_POINTER;
// an empty slot answers S_FALSE.
STDMETHODIMP CPelm::GetSlave(BYTE address, IPelmSlave** slave) {
  HRESULT hr;
  if (!attached_port(hr, IID_IPelm2)) return hr;
  if (!slave) return set_error(E_INVALIDARG, pelm_source, L"No place for the slave was given", IID_IPelm2);
  scoped_lock hold(m_lock);
  m_slaves[address].slave.copy_to(slave);
  return *slave ? S_OK : S_FALSE;
}

STDMETHODIMP CPelm::ProcessData(BYTE* data, LONG count, BYTE** reply, LONG* reply_count) {
  // A failure from no_reply on the out parameters is returned before the packet is read.
  if (const HRESULT hr = no_reply(reply, reply_count); FAILED(hr)) return hr;
  if (!data || count <= 0) return hand_out(&pelm::reply_no_slave_address, 1, reply, reply_count);
  ptr<IPelmSlave> slave;
  {
    scoped_lock hold(m_lock);
    // The first byte is the slave's address; as a BYTE it always indexes within the 256 slots.
    slave = m_slaves[data[0]].slave;
  }
  if (slave) {
    BYTE* answer = nullptr;
    LONG size = 0;
    // The slave gets the bytes after the address: packet 07 01 gives slave 7 the byte 01 with
    // count 1, and a packet of the address alone gives it null and 0.
    const HRESULT hr = slave->ProcessData(count > 1 ? data + 1 : nullptr, count - 1, &answer, &size);
    // The slave's buffer becomes the reply as it is, and its ownership passes to the caller.
    if (SUCCEEDED(hr) && answer && size > 0) {
      *reply = answer;
      *reply_count = size;
      return S_OK;
    }
    // A failed, empty or null answer is freed here (CoTaskMemFree accepts null); such answers and
    // an empty slot all get the same one-byte reply_no_slave_answer.
    CoTaskMemFree(answer);
  }
  return hand_out(&pelm::reply_no_slave_answer, 1, reply, reply_count);
}

// ------------------------------------------------------------ the port

STDMETHODIMP CPelm::CheckOpen() {
  HRESULT hr;
  attached_port(hr, IID_IPelm);
  return hr;
}

STDMETHODIMP CPelm::get_CommServer(ICommServer** port) {
  if (!port) return E_POINTER;
  *port = nullptr;
  scoped_lock hold(m_lock);
  if (!m_port) return set_error(E_NOINTERFACE, pelm_source, L"The device object is not attached to a port", IID_IPelm);
  return m_port.copy_to(port);
}

STDMETHODIMP CPelm::Close() { return ReleaseUsage(); }

STDMETHODIMP CPelm::IsAlive() {
  // Read under the usage lock so it agrees with AddUsage; an object that was never attached counts
  // as alive.
  scoped_lock usage(usage_lock());
  return m_closed ? E_FAIL : S_OK;
}

STDMETHODIMP CPelm::AddUsage() {
  scoped_lock usage(usage_lock());
  // A closed object refuses a new user, so Attach in another program takes address 16 instead of
  // sharing an object that is dropping its port.
  if (m_closed) return set_error(E_UNEXPECTED, pelm_source, L"The device object has been closed", IID_IPelmUsage);
  ++m_usage;
  return S_OK;
}

STDMETHODIMP CPelm::ReleaseUsage() {
  ptr<ICommServer> port;
  DWORD cookie = 0;
  {
    scoped_lock usage(usage_lock());
    // The count never goes below zero: a Close beyond the usages given changes nothing.
    if (m_usage <= 0) return S_FALSE;  // not in use: nothing to give back
    if (--m_usage > 0) return S_OK;
    // The last user is gone: the object gives up address 16 (another device
    // object may take it from now on), stops listening and drops the port.
    scoped_lock hold(m_lock);
    m_closed = static_cast<bool>(m_port);
    port = std::move(m_port);
    cookie = std::exchange(m_sink_cookie, 0);
  }
  // No lock is held while the port is called: it fires events to every
  // client's sinks, which may call this process back.
  if (port) {
    // The address is given up before the sink is unadvised; the port's reference is dropped when
    // port leaves scope.
    port->UnregisterClient(client());
    if (cookie)
      if (auto point = event_point(port.get())) point->Unadvise(cookie);
  }
  return S_OK;
}

bool CPelm::Attached() {
  scoped_lock hold(m_lock);
  return static_cast<bool>(m_port);
}

HRESULT CPelm::AlreadyAttached() noexcept {
  return set_error(E_UNEXPECTED, pelm_source, L"The device object is already attached to a port", IID_IPelmUsage);
}

HRESULT CPelm::TakeAddress(ICommServer* port, bool& registered) {
  registered = false;
  {
    scoped_lock usage(usage_lock());
    scoped_lock hold(m_lock);
    // The port and a first usage are set before RegisterClient is called, so the object counts as
    // attached from the moment it holds the address.
    if (m_port) return AlreadyAttached();
    m_port = ptr<ICommServer>(port);
    m_closed = false;
    ++m_usage;
  }
  LONG taken = 0;
  const HRESULT hr = port->RegisterClient(client(), pelm::device_object_address, &taken);
  // A call that succeeds with nothing taken is not a registration: hr stays a success and Attach
  // tries another round.
  registered = SUCCEEDED(hr) && taken;
  if (!registered) {
    scoped_lock usage(usage_lock());
    scoped_lock hold(m_lock);
    m_port.reset();
    --m_usage;
  }
  return hr;
}

STDMETHODIMP CPelm::Attach(ICommServer* port, IPelm** device) {
  if (!port) return set_error(E_INVALIDARG, pelm_source, L"No port was given", IID_IPelmUsage);
  if (!device) return E_POINTER;
  *device = nullptr;
  if (Attached()) return AlreadyAttached();
  // Nothing is locked while the port is called (see ReleaseUsage). Another
  // device object may take the address meanwhile: it is then shared, as one
  // found there at once is.
  bool registered = false;
  // Up to three rounds, each sharing a device object found at address 16 or else trying to
  // register there; a round is lost when that object is closing or another takes the address in
  // between.
  for (int attempt = 0; attempt < 3 && !registered; ++attempt) {
    ptr<ICommClient> present;
    if (SUCCEEDED(port->GetClient(pelm::device_object_address, present.put())) && present) {
      ptr<IPelm> other = present.as<IPelm>();
      ptr<IPelmUsage> other_usage = present.as<IPelmUsage>();
      if (!other || !other_usage)
        return set_error(E_ACCESSDENIED, pelm_source, L"Another client holds the port's device address",
                         IID_IPelmUsage);
      // One whose last user has just closed it refuses; its address is
      // taken from it below.
      if (SUCCEEDED(other_usage->AddUsage())) {
        *device = other.detach();
        return S_OK;
      }
    }
    if (const HRESULT hr = TakeAddress(port, registered); FAILED(hr)) return hr;
  }
  if (!registered)
    return set_error(E_ACCESSDENIED, pelm_source, L"Another client holds the port's device address", IID_IPelmUsage);
  *device = pelm();
  pelm()->AddRef();
  DWORD cookie = 0;
  auto point = event_point(port);
  // As a sink of the port, this object vetoes rates in OnBaudRateChanging; a port without the
  // connection point fails the attach.
  HRESULT hr = point ? point->Advise(static_cast<_ICommServerEventMethods*>(this), &cookie) : E_NOINTERFACE;
  if (SUCCEEDED(hr)) {
    scoped_lock hold(m_lock);
    m_sink_cookie = cookie;
  }
  // Put after advising, so this object's own veto accepts it; another sink refusing it fails the
  // attach, which then frees address 16.
  if (SUCCEEDED(hr)) hr = port->put_BaudRate(stored_baud_rate());
  if (FAILED(hr)) {
    // Undone in the order that frees the address before the port goes.
    (*device)->Release();
    *device = nullptr;
    // Brings the usage from 1 to 0, which unregisters address 16 and unadvises the sink.
    ReleaseUsage();
    return hr;
  }
  return S_OK;
}

STDMETHODIMP CPelm::OnBaudRateChanging(LONG rate, VARIANT_BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = rate == stored_baud_rate() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ------------------------------------------------------------ conversations

STDMETHODIMP CPelm::CreateMasterController(IPelmMasterCallback* callback) {
  HRESULT hr;
  auto port = attached_port(hr, IID_IPelm);
  if (!port) return hr;
  if (!callback) return set_error(E_INVALIDARG, pelm_source, L"No callback was given", IID_IPelm);
  ptr<ICommClient> controller;
  // Any failure from make is reported with the memory text, keeping make's HRESULT.
  if (FAILED(hr = CPelmMasterController::make(controller, callback)))
    return set_error(hr, pelm_source, L"Insufficant memory to complete operation", IID_IPelm);
  return port->RequestConversation(controller.get(), pelm::master_address);
}

STDMETHODIMP CPelm::FindDevices(IFindPelmCallback* callback) {
  HRESULT hr;
  auto port = attached_port(hr, IID_IPelm);
  if (!port) return hr;
  // The port is set to the stored rate before the callback is checked, and the result of that call
  // is not looked at.
  port->put_BaudRate(stored_baud_rate());
  if (!callback) return set_error(E_INVALIDARG, pelm_source, L"No callback was given", IID_IPelm);
  ptr<ICommClient> find;
  if (FAILED(hr = CFindPelm::make(find, pelm(), callback)))
    return set_error(hr, pelm_source, L"Insufficant memory to complete operation", IID_IPelm);
  return port->RequestConversation(find.get(), pelm::find_address);
}

STDMETHODIMP CPelm::Reset() {
  HRESULT hr;
  auto port = attached_port(hr, IID_IPelm);
  if (!port) return hr;
  ptr<ICommClient> reset;
  if (FAILED(hr = CPelmReset::make(reset, pelm())))
    return set_error(hr, pelm_source, L"Insufficant memory to complete operation", IID_IPelm);
  return port->RequestConversation(reset.get(), pelm::master_address);
}
