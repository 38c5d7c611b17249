/*
 * Helpers for the window-layer tests: draining the thread's queue, gathering what the layer's
 * exception logger reports into one process-wide list, a throwaway top-level window, and a
 * call-window hook that records the cbSize of each tooltip-tool and rebar-band message sent on the
 * thread. An exception_log installs its collector when built and removes it when destroyed, so its
 * entries cover only its own lifetime.
 */
#include "win_test_support.h"

#include <commctrl.h>

#include "win/guard.h"

namespace orvo::testing {
namespace {
// A single list is shared by every exception_log, so only one log should be alive at a time.
std::vector<std::string> g_entries;
void collect(const char* where, const char* what) { g_entries.push_back(std::string(where) + ": " + what); }
}  // namespace

void pump_messages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

exception_log::exception_log() {
  g_entries.clear();
  WTL::set_exception_logger(collect);
}
exception_log::~exception_log() { WTL::set_exception_logger(nullptr); }
const std::vector<std::string>& exception_log::entries() const { return g_entries; }

control_record_sizes::control_record_sizes() {
  m_hook.install(WH_CALLWNDPROC, [this](int code, WPARAM, LPARAM lParam, LRESULT&) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Hook codes other than HC_ACTION map to 0, which matches no case.
    switch (code == HC_ACTION ? call->message : 0) {
      case TTM_ADDTOOLW:
      case TTM_DELTOOLW:
      case TTM_NEWTOOLRECTW:
      case TTM_SETTOOLINFOW:
      case TTM_GETTOOLINFOW:
      case TTM_UPDATETIPTEXTW:
      case RB_INSERTBANDW:
      case RB_SETBANDINFOW:
      case RB_GETBANDINFOW:
        // cbSize is the first field of both record types, so reading one UINT serves all nine
        // messages. A null lParam is skipped.
        if (call->lParam) m_sent.emplace_back(call->hwnd, *reinterpret_cast<const UINT*>(call->lParam));
        break;
      default:
        break;
    }
    return false;
  });
}

std::set<UINT> control_record_sizes::sent_to(HWND window) const {
  std::set<UINT> sizes;
  for (const auto& [to, size] : m_sent)
    if (!window || to == window) sizes.insert(size);
  return sizes;
}

scratch_window::scratch_window()
    : m_hWnd(::CreateWindowExW(0, L"STATIC", L"scratch", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr)) {}
scratch_window::~scratch_window() { ::DestroyWindow(m_hWnd); }

}  // namespace orvo::testing
