// CActiveServersArray: the process-wide table of open port engines under
// one lock. An engine whose last facade is released closes its port at
// once and goes to the deletion queue, which the program's main thread
// empties. A port that is being closed is opened again only once it is
// closed.
#pragma once

#include <condition_variable>
#include <string>
#include <vector>

#include "Queue.h"
#include "SerialImp.h"
#include "com/lock.h"
#include "core/active_servers.h"

class CActiveServersArray {
 public:
  explicit CActiveServersArray(CQueue<CSerialImp*>& deletion_queue) noexcept : m_deletion_queue(deletion_queue) {}

  // Finds or opens the engine of a port: E_ACCESSDENIED when attach-only
  // finds none, E_FAIL when all slots are taken, else the open's failure.
  HRESULT FindOrOpen(const std::wstring& port, bool attach_only, CSerialImp** engine) noexcept;
  // One use of the engine less; the last hands it to the deletion queue.
  void Release(CSerialImp* engine) noexcept;

 private:
  bool Closing(const std::string& device) const noexcept;

  orvo::com::critical_section m_lock;
  rasper::active_servers<CSerialImp> m_table;
  std::vector<std::string> m_closing;  // devices whose engine is closing its port
  std::condition_variable_any m_closed;
  CQueue<CSerialImp*>& m_deletion_queue;
};
