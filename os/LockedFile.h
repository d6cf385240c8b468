#pragma once

// An open file that holds an exclusive lock on itself: the store's one way of opening a
// table file. The lock is refused to another process and also to a second opener inside
// this process; it goes away with the file, whatever ends the program. A symbolic link in
// the file's place is never opened: writing through it would change a file outside the
// folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "os/Env.h"

namespace tto::files {

class LockedFile {
 public:
  enum class Mode {
    OpenExisting,     // the file must exist
    CreateIfMissing,  // opened, or created when missing
    CreateNew,        // created; an entry of that name (file or link) is an error
  };

  // Opens the file and takes the lock. Answers nullopt, having changed nothing, when
  // another opener holds it. A file that may only be read (no write permission for
  // anyone, even where this process could write it anyway, as root can) is opened with a
  // shared lock and answers ReadOnly (writers are still kept out). Other failures throw
  // FileError.
  static std::optional<LockedFile> TryOpen(const std::filesystem::path& path, Mode mode);

  LockedFile(LockedFile&& other) noexcept = default;
  LockedFile& operator=(LockedFile&& other) noexcept = default;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile() = default;

  const std::filesystem::path& path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }

  std::uint64_t Size() const { return file_->Info().size; }
  // Reads up to out.size() bytes at offset; answers how many were read (fewer at the end).
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    return file_->ReadAt(offset, out);
  }
  // Writes every byte or throws.
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    file_->WriteAt(offset, bytes);
  }
  void Truncate(std::uint64_t size) { file_->Truncate(size); }
  // Puts what was written on the disk.
  void Sync() { file_->Sync(); }
  // Gives the file who may use model (os::File::TakeAccessOf).
  void MatchOwnerAndMode(const std::filesystem::path& model) { file_->TakeAccessOf(model); }
  // Releases the lock and closes the file. Errors on closing are reported.
  void Close();

 private:
  LockedFile(std::unique_ptr<os::File> file, std::filesystem::path path, bool readOnly);
  std::unique_ptr<os::File> file_;
  std::filesystem::path path_;
  bool readOnly_ = false;
};

}  // namespace tto::files
