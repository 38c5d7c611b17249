/*
 * Reads the version of the comctl32 already in the process (it is not loaded here) through its
 * DllGetVersion, comparing major first, then minor.
 */
#include "common_controls.h"

#include <shlwapi.h>

bool common_controls_at_least(DWORD major, DWORD minor) noexcept {
  HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
  auto get_version = comctl ? reinterpret_cast<HRESULT(CALLBACK*)(DLLVERSIONINFO*)>(
                                  reinterpret_cast<void*>(::GetProcAddress(comctl, "DllGetVersion")))
                            : nullptr;
  DLLVERSIONINFO info{sizeof info, 0, 0, 0, 0};
  if (!get_version || FAILED(get_version(&info))) return false;
  // For example, 5.82 passes 5.81, and 6.0 passes 5.81.
  return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}
