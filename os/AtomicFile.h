#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "os/Env.h"

namespace tto {

// Replaces the content of a file so that readers only ever see the old content or the
// new one, never a half-written file: the bytes go to a temporary file in the target's
// folder, are flushed to disk, and the temporary file is renamed over the target. A
// symbolic link in the target's place is replaced by the file, never written through, so
// nothing outside the folder changes. An existing file keeps its permissions; one we may
// not write (read-only) is not replaced.
//
// On failure the temporary file is removed, the target stays as it was, and a RunError is
// thrown whose text is failureText (program text) with the target's path in place of %s,
// followed by the system's reason ("no queda espacio en el disco").
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string_view failureText = "Unable to write to %s");
void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string_view failureText = "Unable to write to %s");

// The same replacement for content written as it is produced, so that a large file never
// has to be held in memory whole. Bytes are gathered in a buffer; the temporary file is
// created when the buffer first fills (or at Commit), so a short file that fails earlier
// for another reason never touches the folder. Commit renames the temporary file into
// place; an object that goes away uncommitted (an error, an exception) removes it and
// leaves the target as it was. Every failure is the RunError described above.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target,
                            std::string_view failureText = "Unable to write to %s");
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  void Flush();
  // Creates the temporary file beside the target.
  void Begin();
  void Discard() noexcept;

  [[noreturn]] void Fail(os::ErrorKind kind, std::string_view systemText = {});
  [[noreturn]] void Fail(const files::FileError& error);

  std::filesystem::path target_;  // as given: named in errors; a link there is replaced
  std::string failureText_;
  std::string buffer_;
  std::filesystem::path temporary_;
  std::unique_ptr<os::File> file_;
  bool committed_ = false;
  bool failed_ = false;  // a failure removed the temporary file: nothing more is written
};

namespace files {

// A new file beside target, created exclusively (never through a link) under a name that
// IsTemporaryName recognises, so that a later run can remove what a killed one left. It
// holds a lock on itself while it is open, so a temporary nobody holds is the leftover of
// a writer that was killed.
struct TemporaryFile {
  std::filesystem::path path;
  std::unique_ptr<os::File> file;
};
// Throws FileError (Open) when the folder takes no new file.
TemporaryFile CreateTemporaryBeside(const std::filesystem::path& target);

// A fresh tag for a temporary name (digits).
std::string NewTemporaryTag();

// The name CreateTemporaryBeside would give a temporary for target with this tag.
std::filesystem::path TemporaryPath(const std::filesystem::path& target, std::string_view tag);
// Whether a file name is one of our temporaries.
bool IsTemporaryName(std::string_view fileName);
// The target's file name a temporary name stands for ("PROFT.DBF"), and its tag.
std::string TemporaryTarget(std::string_view fileName);
std::string TemporaryTag(std::string_view fileName);

}  // namespace files
}  // namespace tto
