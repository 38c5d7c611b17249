// Reading and writing the client's three data files: the session
// ("options.xml") and the common and user-specific protocol libraries
// ("protocols.xml"), with the start and exit orders and their log lines.
//
// A file that is there but was not read whole in this run is never written
// over unless what it held is first kept aside under a name of its own; a
// file that cannot even be opened is left alone until it can be read. A
// library changed on disk by another program (a second client) since this
// run last read or wrote it is read again and this run's change is made to
// what it holds.
#pragma once

#include "archive_text.h"
#include "record_archive.h"
#include "records.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// Failure code of the log lines (E_FAIL).
constexpr std::int32_t failure_code = std::int32_t(0x80004005u);

// What a read of a file found.
struct file_content {
  enum status_type {
    read,     // bytes holds the whole file
    missing,  // there is no such file
    failed    // the file is there but could not be opened or read
  };
  status_type status = missing;
  std::string bytes;
  wide_string reason;      // failed: why, in the system's words
  std::uint64_t time = 0;  // read: the file's last write time
};

// What the files need from the system: the data folders, files by wide path
// and the built-in session. Folder and path functions may throw.
class settings_disk {
 public:
  virtual ~settings_disk() = default;
  virtual wide_string user_data_folder() = 0;
  virtual wide_string common_data_folder() = 0;
  // The path of name in the product folder below base, creating folders.
  virtual wide_string product_file(const wide_string& base, const wide_string& name) = 0;
  virtual file_content read_file(const wide_string& path) = 0;
  // Creates or truncates path with content; false when any step failed.
  virtual bool write_file(const wide_string& path, const std::string& content) = 0;
  enum class creation { created, taken, failed };
  // Creates path with content only when nothing bears that name; a failed
  // creation leaves nothing under the name.
  virtual creation create_file(const wide_string& path, const std::string& content) = 0;
  virtual bool copy_file(const wide_string& from, const wide_string& to) = 0;
  // Moves from over to, replacing it, written through to the disk.
  virtual bool replace_file(const wide_string& from, const wide_string& to) = 0;
  virtual void remove_file(const wide_string& path) = 0;
  // Why the last operation that failed did, in the system's words.
  virtual wide_string last_error() { return {}; }
  // The session archive built into the program, or nothing.
  virtual std::optional<std::string> builtin_session() = 0;
  // Decoder of archive texts that are not UTF-8.
  virtual ansi_decoder text_decoder() { return nullptr; }
};

// A log line: text, level (1 information, 2 warning, 3 error), code.
using settings_log = std::function<void(const wide_string& text, int level, std::int32_t code)>;
// Reports the exception being handled (called only inside a catch block,
// before the failure's own log line); must not throw.
using failure_report = std::function<void()>;

// The text that names the files exit() could not write.
wide_string unsaved_files_text(const std::vector<wide_string>& unsaved);

class settings_files {
 public:
  settings_files(session_data& session, protocol_libraries& libraries, settings_disk& disk, settings_log log,
                 failure_report report = {});
  // Takes back the library writers it installed.
  ~settings_files();
  settings_files(const settings_files&) = delete;
  settings_files& operator=(const settings_files&) = delete;

  // At start: without switch B the session, the common library (then the
  // change signal), the user library (then the signal); with switch B
  // nothing is read. Then the libraries' writers are SaveCommonProtocols
  // and SaveUserProtocols, through which every change writes its library.
  void start(bool switch_b);
  // At exit: the common library, the user library, then the session. Gives
  // for each file that was not written a line naming it and where its last
  // good copies lie.
  std::vector<wide_string> exit();

  void LoadSessionData();
  // True when the file holds the session afterwards.
  bool SaveSessionData();
  // True when the file was read whole.
  bool LoadProtocols(const wide_string& base, protocols& library);
  // Writes the library when it differs from what its file holds, after
  // `change` was made to it (see the header's note on other programs).
  library_write SaveProtocols(const wide_string& base, protocols& library, const library_change& change = {});
  library_write SaveCommonProtocols(const library_change& change = {});
  library_write SaveUserProtocols(const library_change& change = {});

 private:
  // A file as this run last read or wrote it.
  struct signature {
    bool exists = false;
    std::uint64_t size = 0, time = 0, checksum = 0;
    bool operator==(const signature& o) const;
  };
  // What this run knows of one file.
  struct file_state {
    bool looked = false;            // a read was tried this run
    bool good = false;              // the file in place was read whole or written by this run
    bool writable = false;          // may be written over: good, missing, or what it held kept aside
    bool partial = false;           // the library came from a read that failed part-way
    std::optional<signature> seen;  // as last read or written; none when not read
    std::optional<protocols> held;  // library content the file holds, when known
    wide_string kept_as;            // where what it held lies aside
  };
  // What a read of a library into memory came to.
  enum class taken { whole, partial };

  library_write in_folder(wide_string (settings_disk::*folder)(), protocols& library, const library_change& change);
  // The base folder, or nothing (logged without a path) when the system
  // cannot give it.
  std::optional<wide_string> base_folder(wide_string (settings_disk::*folder)(), bool saving);
  // Reads a library file's content into library and notes what was found;
  // a damaged or newer file is kept aside and logged.
  taken take_library(const wide_string& path, const file_content& content, protocols& library);
  // Keeps bytes under the first free name of path + suffix, path + suffix
  // + ".2", ...; the name, or nothing when no copy could be made whole.
  std::optional<wide_string> keep_aside(const wide_string& path, const wide_string& suffix, const std::string& bytes);
  // Keeps what a file not read this run holds aside before it is written
  // over; false (logged) when it cannot.
  bool keep_unread(const wide_string& path, const file_content& content);
  // The Error of a file that is there but could not be opened or read.
  void log_unopened(const wide_string& path, const wide_string& reason);
  // The Error of a damaged file, kept aside (and for a library its last
  // complete copy, the ".old", too).
  void keep_damaged(const wide_string& path, const file_content& content, const archive_error& error, bool library);
  // The Warning of a file with records of a newer class version, kept aside.
  void note_newer(const wide_string& path, const file_content& content);
  // Notes for exit() a file that was not written.
  void not_saved(const wide_string& path);
  // Writes content over path through a temporary beside it; the previous
  // file goes to ".old" when this run read it whole or wrote it. Returns
  // whether the file was written.
  bool replace(const wide_string& path, const std::string& content);
  signature signature_of(const file_content& content) const;
  void log(const wide_string& text, int level, std::int32_t code) const;
  void report() const;

  session_data& session_;
  protocol_libraries& libraries_;
  settings_disk& disk_;
  settings_log log_;
  failure_report report_;
  std::map<wide_string, file_state> files_;
  std::vector<wide_string> unsaved_;
  bool writers_installed_ = false;
};

}  // namespace Orvo
