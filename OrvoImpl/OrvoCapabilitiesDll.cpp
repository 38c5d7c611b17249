/*
 * Loads the capabilities library on first need and hands its export addresses to callers on any
 * thread. CapabilitiesDllPath picks the file from a machine-wide registry value or a default name.
 * LoadCapabilitiesDll loads that file and publishes its exports under an exclusive lock, and
 * CapsEntryPoints copies them out under a shared lock. CreateCapsProvider reads that copy first
 * and loads the library only while CreateInterface is still null, so a failed load is tried again
 * on the next call.
 */
#include "OrvoCapabilitiesDll.h"

#include <windows.h>

#include "com/error.h"
#include "registry/registry_key.h"

namespace orvo::impl {

const wchar_t caps_provider_key[] = L"Software\\Quarnell Limited\\Orvo";
const wchar_t caps_provider_value[] = L"Provider";
const wchar_t caps_default_file[] = L"OrvoCapabilities.dll";
const wchar_t caps_not_initialized[] = L"CapsProvidier library not initialized";

namespace {

// Written only under the exclusive lock, and read only by copying it under the shared one.
caps_entry_points g_entry_points;
SRWLOCK g_entry_points_lock = SRWLOCK_INIT;

template <class F>
F export_of(HMODULE module, const char* name) {
  // GetProcAddress gives a generic function address; it is cast through a plain function pointer
  // to F. A missing export gives null.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A directory of that name counts as missing, as does any path whose attributes cannot be read.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

caps_entry_points CapsEntryPoints() noexcept {
  AcquireSRWLockShared(&g_entry_points_lock);
  // A copy, so callers use the addresses without holding the lock.
  const caps_entry_points points = g_entry_points;
  ReleaseSRWLockShared(&g_entry_points_lock);
  return points;
}

std::wstring CapabilitiesDllPath() {
  const auto key = registry::key::open(HKEY_LOCAL_MACHINE, caps_provider_key, KEY_READ);
  // LoadCapabilitiesDll treats the empty result as a failed load.
  if (!key) return {};
  // A REG_SZ value, up to its first terminator, stored or not; else the
  // default name.
  if (key.value_type(caps_provider_value) == DWORD{REG_SZ})
    if (auto path = key.read_string(caps_provider_value)) return *path;
  // A bare file name, which file_exists resolves against the current directory.
  return caps_default_file;
}

bool LoadCapabilitiesDll() noexcept {
  try {
    const std::wstring path = CapabilitiesDllPath();
    if (path.empty() || !file_exists(path)) return false;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
    if (!module) return false;
    caps_entry_points found;
    found.DllRegister = export_of<DllRegisterProc>(module, "DllRegister");
    found.DllUnregister = export_of<DllUnregisterProc>(module, "DllUnregister");
    found.CreateInterface = export_of<CreateInterfaceProc>(module, "CreateInterface");
    // Optional: a null CheckAmplifierID does not fail the load, unlike the three checked below.
    found.CheckAmplifierID = export_of<CheckAmplifierIDProc>(module, "CheckAmplifierID");
    if (!found.DllRegister || !found.DllUnregister || !found.CreateInterface) {
      // Not a capabilities library: nothing of it is kept.
      FreeLibrary(module);
      return false;
    }
    // Kept, and the library never freed, for the life of the process.
    AcquireSRWLockExclusive(&g_entry_points_lock);
    g_entry_points = found;
    ReleaseSRWLockExclusive(&g_entry_points_lock);
    return true;
  } catch (...) {
    // Any exception from finding the path or building strings becomes a plain failure, so the
    // noexcept promise holds.
    return false;
  }
}

LONG CreateCapsProvider(com::ptr<ICapsProvider>& provider) {
  provider.reset();
  CreateInterfaceProc create = CapsEntryPoints().CreateInterface;
  if (!create) {
    if (!LoadCapabilitiesDll()) throw com::error(E_FAIL, caps_not_initialized);
    create = CapsEntryPoints().CreateInterface;
  }
  // The library's own result is passed back unchanged; the interface it makes is written into
  // provider.
  return create(provider.put());
}

}  // namespace orvo::impl
