/*
 * Loads the user session and the common and user protocol libraries at start, installs writers
 * that save a library after each change, and saves all three at exit, collecting a line for each
 * file not saved. A per-path file_state records whether the file was looked at, read whole (good),
 * may be written over (writable), was read part-way (partial), its signature when last seen and
 * the library it then held. A file not read whole is copied aside under a suffix before it is
 * written over, and a library file changed on disk since it was seen is read again with the change
 * made to it. Every write goes to a ".new" file that then replaces the file, after the previous
 * generation is copied to ".old".
 */
#include "settings_files.h"

#include "record_archive.h"

#include <sstream>

namespace Orvo {

namespace {

const wide_string options_name = u"options.xml";
const wide_string protocols_name = u"protocols.xml";
// Names beside a file for what it held: a file not read whole, the last
// complete copy of a library read part-way, a file of a newer version.
const wide_string unread_suffix = u".unread";
const wide_string complete_suffix = u".complete";
const wide_string newer_suffix = u".newer";

// The texts of archive errors are plain ASCII.
wide_string widen(const std::string& text) { return wide_string(text.begin(), text.end()); }

// Gives the ".2", ".3" and later numbers of names kept aside.
wide_string number_text(unsigned n) { return widen(std::to_string(n)); }

// FNV-1a over the file's bytes.
std::uint64_t checksum_of(const std::string& bytes) {
  // Starts from the 64-bit FNV offset basis; each byte is XORed in before the multiply by the FNV
  // prime. The unsigned char cast keeps bytes above 0x7F from sign-extending into the XOR.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// With an empty list only the heading is returned; each file's line follows a blank line.
wide_string unsaved_files_text(const std::vector<wide_string>& unsaved) {
  wide_string text = u"These data files could not be saved:";
  for (const wide_string& line : unsaved) text += u"\n\n" + line;
  return text;
}

// Two files missing or unreadable both carry the default signature, so they compare equal.
bool settings_files::signature::operator==(const signature& o) const {
  return exists == o.exists && size == o.size && time == o.time && checksum == o.checksum;
}

settings_files::settings_files(session_data& session, protocol_libraries& libraries, settings_disk& disk,
                               settings_log log, failure_report report)
    : session_(session), libraries_(libraries), disk_(disk), log_(std::move(log)), report_(std::move(report)) {}

// The writers capture this object, so they are cleared once it is gone; they are cleared only if
// start installed them.
settings_files::~settings_files() {
  if (!writers_installed_) return;
  libraries_.m_write_common = nullptr;
  libraries_.m_write_user = nullptr;
}

void settings_files::log(const wide_string& text, int level, std::int32_t code) const {
  if (log_) log_(text, level, code);
}

void settings_files::report() const {
  if (report_) report_();
}

// With switch_b nothing is read and no file is marked as looked at, so the first save of a library
// keeps the file aside before writing it. The change signal fires after each library even when its
// load failed, because a part-way read leaves protocols in it. The writers are installed only
// after loading, so loading never triggers a save.
void settings_files::start(bool switch_b) {
  if (switch_b) {
    log(u"Not loading data files due to command line option -b. Existing data files will be overwitten.", 2, 0);
  } else {
    LoadSessionData();
    const auto load = [this](wide_string (settings_disk::*folder)(), protocols& library) {
      if (const std::optional<wide_string> base = base_folder(folder, false)) LoadProtocols(*base, library);
    };
    load(&settings_disk::common_data_folder, libraries_.m_common);
    libraries_.m_changed();
    load(&settings_disk::user_data_folder, libraries_.m_user);
    libraries_.m_changed();
  }
  libraries_.m_write_common = [this](const library_change& change) { return SaveCommonProtocols(change); };
  libraries_.m_write_user = [this](const library_change& change) { return SaveUserProtocols(change); };
  writers_installed_ = true;
}

// Saves both libraries with no change, then the session; the result is the list that not_saved
// filled during these saves.
std::vector<wide_string> settings_files::exit() {
  unsaved_.clear();
  SaveCommonProtocols();
  SaveUserProtocols();
  SaveSessionData();
  return std::move(unsaved_);
}

// An empty path means the folder lookup failed, so there is no file to name.
void settings_files::not_saved(const wide_string& path) {
  if (path.empty()) {
    unsaved_.push_back(u"A data file whose folder could not be found");
    return;
  }
  wide_string line = path + u": its last good copies are the file as it was and " + path + u".old";
  const wide_string& kept = files_[path].kept_as;
  if (!kept.empty()) line += u", and what it held before this run is kept as " + kept;
  unsaved_.push_back(line);
}

// Only a file actually read gets a real signature; missing and unreadable files share the empty
// one.
settings_files::signature settings_files::signature_of(const file_content& content) const {
  if (content.status != file_content::read) return signature{};
  return signature{true, content.bytes.size(), content.time, checksum_of(content.bytes)};
}

// Tries the plain name first, then numbered ones: with "protocols.xml.unread" taken, the next try
// is "protocols.xml.unread.2", up to ".99". A name in use moves on; a failed creation stops at
// once.
std::optional<wide_string> settings_files::keep_aside(const wide_string& path, const wide_string& suffix,
                                                      const std::string& bytes) {
  for (unsigned n = 1; n < 100; ++n) {
    const wide_string name = path + suffix + (n == 1 ? wide_string() : u"." + number_text(n));
    switch (disk_.create_file(name, bytes)) {
      case settings_disk::creation::created:
        return name;
      case settings_disk::creation::taken:
        continue;
      case settings_disk::creation::failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Once the content is kept aside nothing is lost by writing, so the file becomes writable;
// otherwise it stays protected.
bool settings_files::keep_unread(const wide_string& path, const file_content& content) {
  file_state& file = files_[path];
  if (const std::optional<wide_string> kept = keep_aside(path, unread_suffix, content.bytes)) {
    log(u"Kept previous data file as: " + *kept, 2, 0);
    file.kept_as = *kept;
    file.writable = true;
    return true;
  }
  log(path + u" cannot be kept aside (" + disk_.last_error() + u"); it is not written over", 3, failure_code);
  return false;
}

void settings_files::log_unopened(const wide_string& path, const wide_string& reason) {
  log(path + u" could not be read (" + reason + u"); it is not written over until it can be read", 3, failure_code);
}

// An archive from a newer program is said to be unreadable rather than damaged. Either way a file
// kept aside becomes writable.
void settings_files::keep_damaged(const wide_string& path, const file_content& content, const archive_error& error,
                                  bool library) {
  file_state& file = files_[path];
  wide_string line = path + (error.newer() ? u" cannot be read (" : u" is damaged (") + widen(error.what()) + u")";
  if (const std::optional<wide_string> kept = keep_aside(path, unread_suffix, content.bytes)) {
    line += u"; kept as " + *kept;
    file.kept_as = *kept;
    file.writable = true;
  } else {
    line += u"; it cannot be kept aside (" + disk_.last_error() + u") and is not written over";
  }
  if (library) {
    // The library's ".old" is its last complete generation: kept aside too,
    // so that no later save rotates it away.
    const file_content old = disk_.read_file(path + u".old");
    std::optional<wide_string> complete;
    if (old.status == file_content::read) {
      try {
        protocols check;
        std::istringstream in(old.bytes);
        // The ".old" is kept as complete only if it reads whole; a throw here leaves complete
        // empty.
        read_library(in, check, disk_.text_decoder());
        complete = keep_aside(path, complete_suffix, old.bytes);
      } catch (const archive_error&) {
        // Not complete either.
      }
    }
    line += complete ? u"; the last complete copy is kept as " + *complete : u"; there is no complete copy";
  }
  log(line, 3, failure_code);
}

// The file was read whole; only if its copy cannot be kept aside is it protected, since writing it
// back would drop what the newer version added.
void settings_files::note_newer(const wide_string& path, const file_content& content) {
  file_state& file = files_[path];
  wide_string line = path + u" holds records of a newer version of the program";
  if (const std::optional<wide_string> kept = keep_aside(path, newer_suffix, content.bytes)) {
    line += u"; kept as " + *kept + u" before it is written";
    file.kept_as = *kept;
  } else {
    line += u"; it cannot be kept aside (" + disk_.last_error() + u") and is not written over";
    file.writable = false;
  }
  log(line, 2, 0);
}

// State is reset before reading. A missing file is writable because there is nothing to lose; an
// unreadable one stays protected. Only a whole read returns early; every other outcome, including
// a thrown folder or path lookup, falls through to the built-in session.
void settings_files::LoadSessionData() {
  try {
    const wide_string path = disk_.product_file(disk_.user_data_folder(), options_name);
    log(u"Opening user session data: " + path, 1, 0);
    const file_content content = disk_.read_file(path);
    file_state& file = files_[path];
    file = file_state{};
    file.looked = true;
    if (content.status == file_content::missing) {
      file.writable = true;
    } else if (content.status == file_content::failed) {
      log_unopened(path, content.reason);
    } else {
      try {
        std::istringstream in(content.bytes);
        const bool newer = read_session(in, session_, disk_.text_decoder());
        file.good = file.writable = true;
        if (newer) note_newer(path, content);
        return;
      } catch (const archive_error& e) {
        keep_damaged(path, content, e, false);
      }
    }
  } catch (...) {
    report();
    // No folder or path: the built-in session below.
  }
  log(u"Failed to open user session data", 2, failure_code);
  log(u"Opening in-built session data", 1, 0);
  bool loaded = false;
  try {
    if (const std::optional<std::string> builtin = disk_.builtin_session()) {
      std::istringstream in(*builtin);
      // The newer flag of the built-in session is not used.
      read_session(in, session_, disk_.text_decoder());
      loaded = true;
    }
  } catch (...) {
    report();
  }
  if (!loaded) log(u"Failed to load ANY session data", 2, failure_code);
}

// m_loaded is set before anything else, so it is set even when the save fails.
bool settings_files::SaveSessionData() {
  session_.m_loaded = true;
  wide_string path;
  try {
    // If this lookup throws, path stays empty and not_saved reports the missing folder.
    path = disk_.product_file(disk_.user_data_folder(), options_name);
    log(u"Saving user session data: " + path, 1, 0);
    file_state& file = files_[path];
    bool ready = file.writable;
    if (!ready) {
      // Not read whole this run: what the file holds goes aside first.
      const file_content content = disk_.read_file(path);
      if (content.status == file_content::missing)
        ready = file.writable = true;
      else if (content.status == file_content::failed)
        log_unopened(path, content.reason);
      else
        ready = keep_unread(path, content);
    }
    if (ready) {
      std::ostringstream out;
      write_session(out, session_);
      if (replace(path, out.str())) return true;
    }
  } catch (...) {
    report();
  }
  log(u"Failed to save session data", 3, failure_code);
  not_saved(path);
  return false;
}

// The state is made not good and not writable before reading, so a throw leaves the file protected
// until keep_damaged puts it aside. The signature is recorded either way, so a later save can tell
// whether the file was changed since. Only a whole read sets held, and a partial one keeps ".old"
// from being rotated.
settings_files::taken settings_files::take_library(const wide_string& path, const file_content& content,
                                                   protocols& library) {
  file_state& file = files_[path];
  file.looked = true;
  file.seen = signature_of(content);
  file.held.reset();
  file.good = file.writable = false;
  try {
    std::istringstream in(content.bytes);
    const bool newer = read_library(in, library, disk_.text_decoder());
    file.good = file.writable = true;
    file.partial = false;
    file.held = library;
    log(u"Opened protocol data: " + path, 1, 0);
    if (newer) note_newer(path, content);
    return taken::whole;
  } catch (const archive_error& e) {
    // The library keeps the protocols read before the failure.
    file.partial = true;
    keep_damaged(path, content, e, true);
    return taken::partial;
  }
}

bool settings_files::LoadProtocols(const wide_string& base, protocols& library) {
  wide_string path;
  try {
    path = disk_.product_file(base, protocols_name);
    file_state& file = files_[path];
    file = file_state{};
    file.looked = true;
    const file_content content = disk_.read_file(path);
    // A file still missing at save time then matches this empty signature.
    if (content.status == file_content::missing) {
      file.writable = true;
      file.seen = signature{};
    } else if (content.status == file_content::failed) {
      log_unopened(path, content.reason);
    } else if (take_library(path, content, library) == taken::whole) {
      return true;
    }
  } catch (...) {
    report();
  }
  log(u"Failed to load protocol data: " + path, 2, failure_code);
  return false;
}

// Returns not_read only when the file exists but cannot be opened; every other failure gives
// not_written.
library_write settings_files::SaveProtocols(const wide_string& base, protocols& library, const library_change& change) {
  wide_string path;
  library_write failed = library_write::not_written;
  bool read_again = false;
  try {
    path = disk_.product_file(base, protocols_name);
    file_state& file = files_[path];
    const file_content content = disk_.read_file(path);
    bool ready = false;
    if (content.status == file_content::failed) {
      log_unopened(path, content.reason);
      failed = library_write::not_read;
    } else if (!file.looked) {
      // Never read this run (switch B): what the file holds goes aside.
      file.looked = true;
      ready = content.status == file_content::missing || keep_unread(path, content);
    } else if (file.seen && *file.seen == signature_of(content)) {
      // As this run left it.
      ready = file.writable || keep_unread(path, content);
      // Nothing has changed since the file was written or read, so no write is needed.
      if (ready && file.held && *file.held == library) return library_write::written;
    } else if (content.status == file_content::missing) {
      ready = true;  // gone since: nothing on disk to lose
    } else {
      // Changed by another program, or not readable before: read again,
      // and make this run's change to what the file now holds.
      protocols fresh;
      read_again = true;
      if (take_library(path, content, fresh) == taken::whole) {
        // take_library has already recorded the new signature and marked the file good.
        if (change && !change(fresh)) {
          log(u"The change cannot be made to the protocol data as another program left it: " + path, 3, failure_code);
        } else {
          // Without a change the file holds all there is to write.
          library = std::move(fresh);
          if (!change) return library_write::written;
          ready = true;
        }
      } else {
        // Damaged meanwhile: kept aside, so this run's library is written.
        ready = file.writable;
      }
    }
    if (ready) {
      std::ostringstream out;
      write_library(out, library);
      if (replace(path, out.str())) {
        file.held = library;
        // The signature is taken from the file as it now is on disk, so the next save can tell
        // whether anything else wrote it since.
        file.seen = signature_of(disk_.read_file(path));
        log(u"Saved protocol data: " + path, 1, 0);
        return library_write::written;
      }
    }
  } catch (...) {
    report();
  }
  log(u"Failed to save protocol data: " + path, 3, failure_code);
  // The library in memory is not what the file holds: the next write reads
  // the file again rather than writing over it.
  if (read_again) files_[path].seen.reset();
  not_saved(path);
  return failed;
}

library_write settings_files::SaveCommonProtocols(const library_change& change) {
  return in_folder(&settings_disk::common_data_folder, libraries_.m_common, change);
}

library_write settings_files::SaveUserProtocols(const library_change& change) {
  return in_folder(&settings_disk::user_data_folder, libraries_.m_user, change);
}

// A failed folder lookup has already been logged and listed as unsaved by base_folder.
library_write settings_files::in_folder(wide_string (settings_disk::*folder)(), protocols& library,
                                        const library_change& change) {
  const std::optional<wide_string> base = base_folder(folder, true);
  return base ? SaveProtocols(*base, library, change) : library_write::not_written;
}

// Any exception from the folder lookup becomes an empty result; saving and loading log it at
// different levels.
std::optional<wide_string> settings_files::base_folder(wide_string (settings_disk::*folder)(), bool saving) {
  try {
    return (disk_.*folder)();
  } catch (...) {
    report();
    // Without a folder there is no path: the failure line names none.
    if (saving) {
      log(u"Failed to save protocol data: ", 3, failure_code);
      not_saved({});
    } else {
      log(u"Failed to load protocol data: ", 2, failure_code);
    }
    return std::nullopt;
  }
}

bool settings_files::replace(const wide_string& path, const std::string& content) {
  // The file is untouched until the new content is wholly written; a failed write removes the
  // partial ".new".
  const wide_string temporary = path + u".new";
  if (!disk_.write_file(temporary, content)) {
    disk_.remove_file(temporary);
    return false;
  }
  file_state& file = files_[path];
  // ".old" takes only a file this run read whole or wrote, and not while
  // the library in memory comes from a read that failed part-way: then it
  // keeps the last complete generation.
  if (file.good && !file.partial) disk_.copy_file(path, path + u".old");
  if (!disk_.replace_file(temporary, path)) {
    disk_.remove_file(temporary);
    return false;
  }
  // The file now holds what this run wrote, so later saves rotate it into ".old".
  file.good = file.writable = true;
  return true;
}

}  // namespace Orvo
