/*
 * Starts the System Information program. read_msinfo_registry looks up its path under the MSInfo
 * registry keys, and choose_msinfo_path decides which path to use and whether that file must
 * exist. The path is then launched through shell_execute, which calls an installed std::function
 * when there is one and ShellExecuteExW otherwise. The path is logged before the launch, and a
 * failure is logged as a warning with the system's message text, so the caller only ever sees S_OK
 * or S_FALSE.
 */
#include "system_info.h"

#include <string>
#include <utility>

#include "core/about_rules.h"
#include "registry/registry_key.h"
#include "res/about_resources.h"
#include "win/window_traits.h"

namespace Orvo {

namespace {

shell_execute_call& shell_call() {
  // Function-local static, created on first use and empty until set_shell_execute_call installs a
  // call.
  static shell_execute_call call;
  return call;
}

constexpr REGSAM read_write = KEY_READ | KEY_WRITE;  // 0x2001F

// A string value of at most max_registry_path characters; other shapes count as unreadable.
std::optional<std::wstring> path_value(const orvo::registry::key& key, const wchar_t* name) {
  const std::optional<DWORD> type = key.value_type(name);
  if (!type || (*type != REG_SZ && *type != REG_EXPAND_SZ)) return std::nullopt;
  std::optional<std::wstring> text = key.read_string(name);
  // Over-long strings count as unreadable: a value of max_registry_path + 1 characters gives
  // nullopt, as does a DWORD value.
  if (text && text->size() > max_registry_path) return std::nullopt;
  return text;
}

msinfo_registry read_msinfo_registry() {
  msinfo_registry found;
  const auto tools =
      orvo::registry::key::open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Shared Tools\\MSInfo", read_write);
  // Without the MSInfo key all fields stay empty and tools_key_opened stays false, which leaves
  // the decision to choose_msinfo_path.
  if (!tools) return found;
  found.tools_key_opened = true;
  found.path = path_value(tools, L"Path");
  // A usable Path value wins; the Shared Tools Location key is read only when Path is missing or
  // unreadable.
  if (found.path) return found;
  const auto location =
      orvo::registry::key::open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Shared Tools Location", read_write);
  if (location) found.tools_location = path_value(location, L"MSInfo");
  return found;
}

bool file_exists(const std::wstring& path) noexcept {
  if (too_long_for_a_file(path)) return false;
  WIN32_FIND_DATAW data;
  // Only whether anything matches matters; the search handle is closed at once.
  HANDLE found = ::FindFirstFileW(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  ::FindClose(found);
  return true;
}

std::wstring system_text(HRESULT code) {
  wchar_t text[512] = {};
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(code), 0, text, 512, nullptr);
  // FormatMessageW returns 0 for codes it has no system text for, which gives the placeholder.
  return n ? std::wstring(text, n) : std::wstring(L"<unknown>");
}

std::wstring resource_string(UINT id) {
  const wchar_t* text = nullptr;
  // With a length of 0, LoadStringW stores a read-only pointer into the resource and returns the
  // string's length. The text is not null-terminated, hence the explicit length.
  const int n = ::LoadStringW(WTL::resource_instance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

void log(const system_info_context& context, const std::wstring& text, int level, HRESULT code) noexcept {
  if (context.log) Log(*context.log, text.c_str(), level, code);
}

}  // namespace

shell_execute_call set_shell_execute_call(shell_execute_call call) {
  // Returning the previous call lets a test restore it; installing an empty function brings back
  // ShellExecuteExW.
  return std::exchange(shell_call(), std::move(call));
}

BOOL shell_execute(SHELLEXECUTEINFOW* info) { return shell_call() ? shell_call()(info) : ::ShellExecuteExW(info); }

HRESULT start_system_information(const system_info_context& context) noexcept {
  try {
    const msinfo_choice choice = choose_msinfo_path(read_msinfo_registry());
    HRESULT code = S_OK;
    // When the chosen path must exist and does not, E_FAIL is logged and no launch is tried.
    if (choice.must_exist && !file_exists(choice.path)) {
      code = E_FAIL;
    } else {
      log(context, choice.path, log_information, S_OK);
      SHELLEXECUTEINFOW info = {};
      info.cbSize = sizeof info;
      // SEE_MASK_FLAG_NO_UI suppresses the shell's error dialogs, so a failure shows up only in
      // the log.
      info.fMask = SEE_MASK_FLAG_NO_UI;
      info.hwnd = context.owner;
      info.lpFile = choice.path.c_str();
      info.nShow = SW_SHOWNORMAL;
      if (shell_execute(&info)) return S_OK;
      // GetLastError is read right after the failed shell call, before anything else can overwrite
      // it.
      code = hresult_from_error_code(static_cast<std::int32_t>(::GetLastError()));
    }
    log(context, resource_string(IDS_UNABLE_TO_LOCATE_FILE) + choice.path + L" - " + system_text(code), log_warning,
        code);
  } catch (...) {
    log(context, L"System Information could not be started", log_warning, E_OUTOFMEMORY);
  }
  // Every failure path, including a caught exception, ends in S_FALSE rather than a failure code.
  return S_FALSE;
}

}  // namespace Orvo
