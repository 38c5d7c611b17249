/*
 * Carries out copy, move, rename, delete, comment and store on the two protocol libraries, the
 * user one or the common one chosen by a bool. Each change first checks the library as it stands
 * and is refused without any write. Otherwise it goes through change_and_write, which changes the
 * library in memory, calls that library's writer and restores a saved copy when the writer reports
 * anything but written or throws. Only after a successful write do the relocation signal (rename,
 * move, delete) and then m_changed fire. A failed result names the library left unwritten and
 * whether its file could not be read. A move writes two libraries in turn, the target first.
 */
#include "protocol_changes.h"

#include <boost/algorithm/string/trim.hpp>

#include <cwctype>
#include <string>
#include <utility>

namespace Orvo {

namespace {

// Used as the trim predicate; each UTF-16 unit is tested on its own as a wide character.
bool is_blank(char16_t c) { return std::iswspace(static_cast<std::wint_t>(c)) != 0; }

change_result result(change_result::status_type status, bool unwritten_user = false, bool unread = false) {
  change_result r;
  r.status = status;
  r.unwritten_user = unwritten_user;
  r.unread = unread;
  return r;
}

// Applies `change` to one library and writes it. When the write fails (or
// throws) the library gets its earlier content back.
library_write change_and_write(protocol_libraries& libraries, bool user, const library_change& change) {
  protocols& library = libraries.library(user);
  // The whole library is copied before the change, so a failed or throwing write restores it
  // exactly.
  protocols before = library;
  change(library);
  const library_writer& writer = user ? libraries.m_write_user : libraries.m_write_common;
  library_write written = library_write::written;
  try {
    // With no writer set, the change counts as written and lives in memory only.
    if (writer) written = writer(change);
  } catch (...) {
    // Restored before rethrowing, so the exception leaves the library as it was.
    library = std::move(before);
    throw;
  }
  if (written != library_write::written) library = std::move(before);
  return written;
}

change_result unwritten(library_write written, bool user) {
  // unread is set only when the writer reported not_read.
  return result(change_result::not_written, user, written == library_write::not_read);
}

void relocated(protocol_libraries& libraries, bool from_user, const wide_string& from_name,
               std::optional<protocol_place> to) {
  libraries.m_relocated(protocol_place{from_user, from_name}, to);
}

}  // namespace

wide_string trim_protocol_name(const wide_string& name) { return boost::algorithm::trim_copy_if(name, is_blank); }

bool is_valid_protocol_name(const wide_string& name) {
  const wide_string trimmed = trim_protocol_name(name);
  if (trimmed.empty()) return false;
  static const char untitled[] = "UNTITLED";
  // Only an eight-unit name can match: " untitled " trims to "untitled" and is invalid, while
  // "Untitled2" passes on its length alone.
  if (trimmed.size() != sizeof untitled - 1) return true;
  for (std::size_t i = 0; i < trimmed.size(); ++i)
    if (std::towupper(static_cast<std::wint_t>(trimmed[i])) != static_cast<std::wint_t>(untitled[i])) return true;
  return false;
}

wide_string make_copy_name(const protocols& library, const wide_string& name) {
  wide_string copy = u"Copy of " + name;
  // With "Copy of A" and "Copy [1] of A" held, the result is "Copy [2] of A".
  for (unsigned n = 1; library.contains(copy); ++n) {
    const std::string number = std::to_string(n);
    copy = u"Copy [" + wide_string(number.begin(), number.end()) + u"] of " + name;
  }
  return copy;
}

change_result copy_protocol(protocol_libraries& libraries, bool user, const wide_string& name) {
  const protocols& library = libraries.library(user);
  const auto found = library.m_protocols.find(name);
  if (found == library.m_protocols.end()) return result(change_result::refused);
  // The lambda inserts this copy, not the found entry, which would not outlive the library being
  // put back after a failed write.
  const protocol record = found->second;
  const wide_string copy_name = make_copy_name(library, name);
  const library_write written =
      change_and_write(libraries, user, [&](protocols& l) { return l.m_protocols.emplace(copy_name, record).second; });
  if (written != library_write::written) return unwritten(written, user);
  libraries.m_changed();
  return result(change_result::done);
}

change_result move_protocol(protocol_libraries& libraries, const wide_string& name, bool from_user) {
  const bool to_user = !from_user;
  const protocols& source = libraries.library(from_user);
  const auto found = source.m_protocols.find(name);
  if (found == source.m_protocols.end()) return result(change_result::refused);
  const protocol record = found->second;
  const protocols& target = libraries.library(to_user);
  // The name is chosen against the target as it stands: "A" already there becomes "Copy of A".
  const wide_string target_name = target.contains(name) ? make_copy_name(target, name) : name;
  // The target holds the protocol on disk before the source lets it go.
  library_write written = change_and_write(
      libraries, to_user, [&](protocols& l) { return l.m_protocols.emplace(target_name, record).second; });
  // The source has not been touched yet, so nothing has moved and no change signal fires.
  if (written != library_write::written) return unwritten(written, to_user);
  // A protocol already gone from the source is where the move takes it.
  written = change_and_write(libraries, from_user, [&](protocols& l) { return l.m_protocols.erase(name), true; });
  if (written != library_write::written) {
    libraries.m_changed();  // the target gained a copy
    return unwritten(written, from_user);
  }
  // Listeners learn the old place and the new one, with the name the target gave it.
  relocated(libraries, from_user, name, protocol_place{to_user, target_name});
  libraries.m_changed();
  return result(change_result::done);
}

change_result rename_protocol(protocol_libraries& libraries, bool user, const wide_string& old_name,
                              const wide_string& new_name) {
  if (!is_valid_protocol_name(new_name)) return result(change_result::refused);
  const wide_string trimmed = trim_protocol_name(new_name);
  const protocols& library = libraries.library(user);
  const auto found = library.m_protocols.find(old_name);
  // A trimmed new name equal to the old one is held by the library, so it is refused too.
  if (found == library.m_protocols.end() || library.contains(trimmed)) return result(change_result::refused);
  const library_write written = change_and_write(libraries, user, [&](protocols& l) {
    if (!l.contains(old_name) || l.contains(trimmed)) return false;
    // Extracting and reinserting the node changes the key without copying the protocol.
    auto node = l.m_protocols.extract(old_name);
    node.key() = trimmed;
    l.m_protocols.insert(std::move(node));
    return true;
  });
  if (written != library_write::written) return unwritten(written, user);
  relocated(libraries, user, old_name, protocol_place{user, trimmed});
  libraries.m_changed();
  return result(change_result::done);
}

change_result delete_protocol(protocol_libraries& libraries, bool user, const wide_string& name) {
  // Refused before any write, so a missing name leaves both files alone.
  if (!libraries.library(user).contains(name)) return result(change_result::refused);
  const library_write written =
      change_and_write(libraries, user, [&](protocols& l) { return l.m_protocols.erase(name), true; });
  if (written != library_write::written) return unwritten(written, user);
  // nullopt tells listeners the protocol has no new place.
  relocated(libraries, user, name, std::nullopt);
  libraries.m_changed();
  return result(change_result::done);
}

change_result set_protocol_comment(protocol_libraries& libraries, bool user, const wide_string& name,
                                   const wide_string& comment) {
  if (!libraries.library(user).contains(name)) return result(change_result::refused);
  const library_write written = change_and_write(libraries, user, [&](protocols& l) {
    const auto found = l.m_protocols.find(name);
    if (found == l.m_protocols.end()) return false;
    found->second.set_comment(comment);
    return true;
  });
  if (written != library_write::written) return unwritten(written, user);
  libraries.m_changed();
  return result(change_result::done);
}

change_result store_protocol(protocol_libraries& libraries, bool user, const wide_string& name,
                             const protocol& working) {
  const wide_string trimmed = trim_protocol_name(name);
  // Only emptiness is checked here; is_valid_protocol_name is not called.
  if (trimmed.empty()) return result(change_result::refused);
  const library_write written = change_and_write(libraries, user, [&](protocols& l) {
    l[trimmed].replace_keeping_comment(working);
    return true;
  });
  if (written != library_write::written) return unwritten(written, user);
  // No relocation signal: the protocol stays under its name.
  libraries.m_changed();
  return result(change_result::done);
}

}  // namespace Orvo
