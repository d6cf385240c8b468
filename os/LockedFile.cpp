/*
 * Opens table files under an exclusive lock, falling back to a shared read-only open when writing
 * is refused or the file is marked read-only, and turns a lock held elsewhere into nullopt.
 * TryOpen maps the Mode onto the Env's create choice, checks that the opened entry is a regular
 * file, and hands the File to the private constructor; Close releases it.
 */
#include "os/LockedFile.h"

#include <utility>

namespace tto::files {

namespace {

using os::OpenFor;

OpenFor::Create CreateOf(LockedFile::Mode mode) {
  switch (mode) {
    case LockedFile::Mode::OpenExisting:
      return OpenFor::Create::Existing;
    case LockedFile::Mode::CreateIfMissing:
      return OpenFor::Create::IfMissing;
    case LockedFile::Mode::CreateNew:
      return OpenFor::Create::New;
  }
  // Reached only if mode holds a value outside the enumerators; it falls back to requiring an
  // existing file.
  return OpenFor::Create::Existing;
}

std::unique_ptr<os::File> OpenForReading(const std::filesystem::path& path) {
  return os::Env::Current().Open(
      path, {.access = OpenFor::Access::Read, .lock = OpenFor::Locking::Shared});
}

}  // namespace

std::optional<LockedFile> LockedFile::TryOpen(const std::filesystem::path& path, Mode mode) {
  try {
    bool readOnly = false;
    std::unique_ptr<os::File> file;
    try {
      file = os::Env::Current().Open(path, {.create = CreateOf(mode),
                                            .access = OpenFor::Access::ReadWrite,
                                            .lock = OpenFor::Locking::Exclusive});
    } catch (const FileError& error) {
      const bool refused =
          error.kind() == os::ErrorKind::Denied || error.kind() == os::ErrorKind::ReadOnly;
      // The read-only fallback applies only when opening an existing file was refused; a refused
      // create, or a failure from any other step, still throws.
      if (!refused || mode != Mode::OpenExisting || error.operation() != Operation::Open) throw;
      file = OpenForReading(path);
      readOnly = true;
    }
    const os::FileInfo info = file->Info();
    // A table is a plain file, never a device or a folder.
    if (info.type != os::FileInfo::Type::RegularFile) {
      // Any non-regular entry, a device included, is reported with kind IsFolder.
      throw FileError(os::ErrorKind::IsFolder, Operation::Open, path);
    }
    if (!readOnly && mode == Mode::OpenExisting && info.readOnly) {
      // Read-only to everyone: kept from writers, and open to other readers.
      file.reset();
      // The exclusive handle is dropped first because its own lock would otherwise refuse this
      // process's shared one.
      file = OpenForReading(path);
      readOnly = true;
    }
    return LockedFile(std::move(file), path, readOnly);
  } catch (const FileError& error) {
    // Only a lock refusal becomes nullopt; a refusal of the fallback's shared lock lands here too,
    // since OpenForReading throws inside the same try.
    if (error.kind() == os::ErrorKind::InUse && error.operation() == Operation::Lock) {
      return std::nullopt;
    }
    throw;
  }
}

LockedFile::LockedFile(std::unique_ptr<os::File> file, std::filesystem::path path, bool readOnly)
    : file_(std::move(file)), path_(std::move(path)), readOnly_(readOnly) {}

void LockedFile::Close() {
  // exchange empties file_ before Close runs, so a throwing Close still leaves this object closed
  // and a second Close does nothing.
  if (file_) std::exchange(file_, nullptr)->Close();
}

}  // namespace tto::files
