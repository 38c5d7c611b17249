// What the window-layer tests share: a hidden parent window, pumping the
// queue, and the exception log of the run.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "win/hook.h"

namespace orvo::testing {

// Dispatches every message waiting in this thread's queue.
void pump_messages();

// Collects what the layer's catch-all logs while it lives.
class exception_log {
 public:
  exception_log();
  ~exception_log();
  const std::vector<std::string>& entries() const;
};

// A plain top-level window of a system class, destroyed with the object.
class scratch_window {
 public:
  scratch_window();
  ~scratch_window();
  operator HWND() const noexcept { return m_hWnd; }

 private:
  HWND m_hWnd;
};

// The record sizes (cbSize) of the tooltip tool and rebar band messages
// sent on this thread while it lives, with the window each went to.
class control_record_sizes {
 public:
  control_record_sizes();
  // The sizes sent to `window`, or to any window when it is null.
  std::set<UINT> sent_to(HWND window = nullptr) const;

 private:
  std::vector<std::pair<HWND, UINT>> m_sent;
  WTL::thread_hook m_hook;
};

}  // namespace orvo::testing
