/*
 * Provides CSettingsDisk's Windows file access: whole-file reads with the last-write time, writes
 * whose success also requires a full write, a flush and a clean close, exclusive creation that
 * tells a taken name from a failure, copy and replace, and a built-in session read from an XML
 * resource. Calls that return only a flag record the system's message through noted into
 * m_last_error, which last_error hands out until the next failure. Reads instead carry their
 * failure reason in the returned file_content. String conversion helpers and an ANSI decoder
 * complete the set.
 */
#include "settings_disk.h"

#include "OrvoPaths.h"
#include "comet/error.h"
#include "zel/com_stream.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace Orvo {

// Each code unit is copied as it is, with no conversion between encodings; the same holds for the
// reverse below.
std::wstring to_wstring(const Orvo::wide_string& text) { return std::wstring(text.begin(), text.end()); }

Orvo::wide_string to_wide_string(const std::wstring& text) { return Orvo::wide_string(text.begin(), text.end()); }

namespace {

// Text of the system's ANSI code page.
std::u16string decode_ansi(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures and the second one fills; a failed measure gives 0 and so an
  // empty result.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return to_wide_string(wide);
}

// The system's text for an error code, without its line end.
Orvo::wide_string system_message(DWORD error) {
  std::wstring message = comet::system_message(static_cast<HRESULT>(error));
  // Trailing CR, LF and spaces are stripped. An empty message becomes, for example, "error 5".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) message = L"error " + std::to_wstring(error);
  return to_wide_string(message);
}

// The file is closed on every return path of read_file, including the early failures.
struct handle_closer {
  HANDLE handle;
  ~handle_closer() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

}  // namespace

}  // namespace Orvo

namespace OrvoPaths {

bool open_builtin_session(HMODULE module, IStream** stream) {
  *stream = nullptr;
  // Resource memory belongs to the module, so it is copied into movable global memory, the kind of
  // handle CreateStreamOnHGlobal takes. With TRUE the stream frees that memory on release; if
  // creating the stream fails, it is freed here.
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(builtin_session_resource), L"XML");
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  // A missing or empty resource returns false with *stream left null.
  if (!data || size == 0) return false;
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return false;
  void* target = ::GlobalLock(copy);
  if (!target) {
    ::GlobalFree(copy);
    return false;
  }
  std::memcpy(target, data, size);
  ::GlobalUnlock(copy);
  if (FAILED(::CreateStreamOnHGlobal(copy, TRUE, stream))) {
    ::GlobalFree(copy);
    *stream = nullptr;
    return false;
  }
  return true;
}

}  // namespace OrvoPaths

namespace Orvo {

Orvo::wide_string CSettingsDisk::user_data_folder() {
  // An empty override base falls back to the OrvoPaths folder; the common folder below works the
  // same way.
  return to_wide_string(m_user_base.empty() ? OrvoPaths::get_user_data_folder() : m_user_base);
}

Orvo::wide_string CSettingsDisk::common_data_folder() {
  return to_wide_string(m_common_base.empty() ? OrvoPaths::get_common_data_folder() : m_common_base);
}

Orvo::wide_string CSettingsDisk::product_file(const Orvo::wide_string& base, const Orvo::wide_string& name) {
  return to_wide_string(OrvoPaths::path_append(OrvoPaths::get_product_folder(to_wstring(base)), to_wstring(name)));
}

Orvo::file_content CSettingsDisk::read_file(const Orvo::wide_string& path) {
  Orvo::file_content content;
  const handle_closer file{::CreateFileW(to_wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A missing file or folder is not a failure: the content is returned as constructed, not
    // marked failed.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return content;
    return failed(content, error);
  }
  FILETIME written{};
  if (!::GetFileTime(file.handle, nullptr, nullptr, &written)) return failed(content, ::GetLastError());
  char buffer[65536];
  DWORD got = 0;
  while (true) {
    // The file is read in 64 KB chunks until a read returns zero bytes.
    if (!::ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr)) return failed(content, ::GetLastError());
    if (got == 0) break;
    content.bytes.append(buffer, got);
  }
  content.status = Orvo::file_content::read;
  // The two FILETIME halves form one 64-bit count; for example, high 1 and low 2 give 0x100000002.
  content.time = std::uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime;
  return content;
}

bool CSettingsDisk::write_file(const Orvo::wide_string& path, const std::string& content) {
  return write(path, content, CREATE_ALWAYS);
}

Orvo::settings_disk::creation CSettingsDisk::create_file(const Orvo::wide_string& path, const std::string& content) {
  if (write(path, content, CREATE_NEW)) return creation::created;
  // A file or a folder of that name: the next name may do.
  if (::GetFileAttributesW(to_wstring(path).c_str()) != INVALID_FILE_ATTRIBUTES) return creation::taken;
  return creation::failed;
}

bool CSettingsDisk::write(const Orvo::wide_string& path, const std::string& content, DWORD disposition) {
  HANDLE handle =
      ::CreateFileW(to_wstring(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return noted(false);
  DWORD written = 0;
  // A short write counts as a failure, and the flush must also succeed before the data counts as
  // written.
  const bool ok = ::WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size() && ::FlushFileBuffers(handle);
  // The error is recorded now, before CloseHandle can change the thread's last error.
  noted(ok);
  // The file counts as written only when it also closes cleanly; a file
  // this call made and could not fill is not left behind.
  const bool closed = noted(::CloseHandle(handle) != FALSE);
  // Only a file that this call created is deleted; with CREATE_ALWAYS a partly written file stays.
  if (!(ok && closed) && disposition == CREATE_NEW) ::DeleteFileW(to_wstring(path).c_str());
  return ok && closed;
}

bool CSettingsDisk::noted(bool ok) {
  // A success leaves the previous message in place.
  if (!ok) m_last_error = system_message(::GetLastError());
  return ok;
}

Orvo::file_content& CSettingsDisk::failed(Orvo::file_content& content, DWORD error) {
  content.status = Orvo::file_content::failed;
  // Partly read bytes are dropped, so a failed read never returns data.
  content.bytes.clear();
  content.reason = system_message(error);
  return content;
}

Orvo::wide_string CSettingsDisk::last_error() { return m_last_error; }

bool CSettingsDisk::copy_file(const Orvo::wide_string& from, const Orvo::wide_string& to) {
  // FALSE lets the copy overwrite an existing target.
  return noted(::CopyFileW(to_wstring(from).c_str(), to_wstring(to).c_str(), FALSE) != FALSE);
}

bool CSettingsDisk::replace_file(const Orvo::wide_string& from, const Orvo::wide_string& to) {
  // The target is replaced, and with write-through the call returns only after the move has been
  // flushed.
  return noted(::MoveFileExW(to_wstring(from).c_str(), to_wstring(to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE);
}

// The result is ignored and m_last_error is not touched.
void CSettingsDisk::remove_file(const Orvo::wide_string& path) { ::DeleteFileW(to_wstring(path).c_str()); }

std::optional<std::string> CSettingsDisk::builtin_session() {
  IStream* raw = nullptr;
  if (!OrvoPaths::open_builtin_session(m_module, &raw)) {
    // A missing built-in session breaks into the debugger before returning nothing.
    zel::debug_break();
    return std::nullopt;
  }
  const auto stream = orvo::com::ptr<IStream>::attach(raw);
  zel::basic_com_istream<char> in(stream.get());
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A stream error while reading yields nothing instead of partial text.
  if (in.bad()) return std::nullopt;
  return content;
}

// decode_ansi uses the system's ANSI code page (CP_ACP).
Orvo::ansi_decoder CSettingsDisk::text_decoder() { return decode_ansi; }

}  // namespace Orvo
