#include "ActiveServersArray.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>

#include "PortName.h"

namespace {
constexpr DWORD kClosePortWait = 5000;
}  // namespace

HRESULT CActiveServersArray::FindOrOpen(const std::wstring& port, bool attach_only, CSerialImp** engine) noexcept {
  *engine = nullptr;
  try {
    // One engine per device, however a client writes its name.
    const auto device = rasper::device_name(NarrowPortName(port));
    if (!device) return E_INVALIDARG;
    std::unique_lock<orvo::com::critical_section> hold(m_lock);
    // Closing a port takes its engine's reader and writer a moment; a
    // thread that does not stop is given up after a bound, and so is the
    // wait here.
    m_closed.wait_for(hold, std::chrono::seconds(10), [&] { return !Closing(*device); });
    auto open = [&](const std::string& name, std::int32_t& error) -> CSerialImp* {
      auto made = std::make_unique<CSerialImp>();
      const HRESULT hr = made->Open(port, name);
      if (FAILED(hr)) {
        error = hr;
        return nullptr;
      }
      return made.release();
    };
    using status = rasper::active_servers<CSerialImp>::status;
    const auto r = m_table.find_or_open(*device, attach_only, open);
    switch (r.what) {
      case status::found:
      case status::opened:
        *engine = r.engine;
        return S_OK;
      case status::not_open:
        return E_ACCESSDENIED;
      case status::full:
        return E_FAIL;
      case status::failed:
        return r.error;
    }
    return E_UNEXPECTED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool CActiveServersArray::Closing(const std::string& device) const noexcept {
  return std::find(m_closing.begin(), m_closing.end(), device) != m_closing.end();
}

void CActiveServersArray::Release(CSerialImp* engine) noexcept {
  try {
    {
      std::lock_guard<orvo::com::critical_section> hold(m_lock);
      if (!m_table.release(engine)) return;
      m_closing.push_back(engine->DeviceName());
    }
    engine->ClosePort(kClosePortWait);
    {
      std::lock_guard<orvo::com::critical_section> hold(m_lock);
      m_closing.erase(std::find(m_closing.begin(), m_closing.end(), engine->DeviceName()));
    }
    m_closed.notify_all();
    m_deletion_queue.Push(engine);
  } catch (const std::bad_alloc&) {
    // The engine cannot wait for the main thread: it goes here.
    CSerialImp::Dispose(engine);
  }
}
