#include "core/active_servers.h"

namespace rasper {

bool same_port_name(const std::string& a, const std::string& b) noexcept {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // Names of different lengths never match, so COM5 and COM51 differ before any letter is folded.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::optional<std::string> device_name(const std::string& port) {
  if (port.find('\0') != std::string::npos) return std::nullopt;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0, end = port.size();
  while (begin < end && blank(port[begin])) ++begin;
  if (port.compare(begin, 4, "\\\\.\\") == 0) begin += 4;
  while (end > begin && (blank(port[end - 1]) || port[end - 1] == ':')) --end;
  if (begin == end) return std::nullopt;
  std::string name = port.substr(begin, end - begin);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

std::string device_path(const std::string& device) { return "\\\\.\\" + device; }

}  // namespace rasper
