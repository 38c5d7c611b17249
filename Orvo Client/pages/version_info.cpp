/*
 * Reads a module's version resource once into a byte block together with its first language and
 * code-page pair, then answers string queries against that pair. Also gives the compiler's build
 * date and time as wide strings.
 */
#include "version_info.h"

#include "core/about_rules.h"

namespace Orvo {

namespace {
std::wstring widen(const char* text) {
  std::wstring out;
  // Each byte widens to the same code point, which keeps the ASCII text of __DATE__ and __TIME__
  // exact.
  for (; *text; ++text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return out;
}
}  // namespace

version_data read_version_translation(HMODULE module) {
  version_data data;
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return data;
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, 1040 ...) until the whole path fits.
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.data(), &ignored);
  if (size == 0) return data;
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoW(path.data(), 0, size, block.data())) return data;
  WORD* pair = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pair), &length) && pair &&
      length >= 2 * sizeof(WORD)) {
    data.translation = version_translation(pair[0], pair[1]);
  }
  data.block = std::move(block);
  return data;
}

std::wstring query_version_string(const version_data& data, const wchar_t* name) {
  // An empty block means reading failed, so every query returns an empty string.
  if (data.block.empty()) return {};
  const std::wstring query = version_string_query(data.translation, name);
  wchar_t* text = nullptr;
  UINT length = 0;
  // VerQueryValueW takes a non-const block but only reads it.
  auto* block = const_cast<BYTE*>(data.block.data());
  if (!::VerQueryValueW(block, query.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return {};
  return std::wstring(text);
}

std::wstring build_date_text() { return widen(__DATE__); }
std::wstring build_time_text() { return widen(__TIME__); }

}  // namespace Orvo
