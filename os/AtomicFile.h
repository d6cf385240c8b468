#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tto {

// Replaces the content of a file so that readers only ever see the old content or the
// new one, never a half-written file: the bytes go to a temporary file in the target's
// folder, are flushed to disk, and the temporary file is renamed over the target. A
// symbolic link is followed, so the link stays and its target is replaced. An existing
// file keeps its permissions; one we may not write (read-only) is not replaced.
//
// On failure the temporary file is removed, the target stays as it was, and a RunError is
// thrown whose text is failureText (program text) with the target's path in place of %s.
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
  [[noreturn]] void Fail();
  void Discard() noexcept;

  std::filesystem::path target_;  // as given: named in errors
  std::filesystem::path file_;  // the file it finally names, through any links (at the first flush)
  std::string failureText_;
  std::string buffer_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
  bool failed_ = false;  // a failure removed the temporary file: nothing more is written
};

}  // namespace tto
