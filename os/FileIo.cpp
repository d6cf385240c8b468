/*
 * Reads and copies files through the Env in force and lets every FileError pass to the caller.
 */
#include "os/FileIo.h"

namespace tto::files {

std::string ReadToEnd(os::File& file) {
  std::string bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const std::size_t got = file.Read(buffer);
    bytes.append(reinterpret_cast<const char*>(buffer), got);
    // File::Read returns fewer bytes only at the end, so a short read, zero included, ends the
    // loop without a further call.
    if (got < sizeof buffer) return bytes;
  }
}

FileForReading OpenRegularFile(const std::filesystem::path& path) {
  FileForReading opened;
  // Links are followed here; Info describes what was actually opened, so a link to a regular file
  // passes and a folder or device is refused.
  opened.file = os::Env::Current().Open(path, {.refuseLinks = false});
  const os::FileInfo info = opened.file->Info();
  if (info.type != os::FileInfo::Type::RegularFile) {
    throw FileError(
        info.type == os::FileInfo::Type::Folder ? os::ErrorKind::IsFolder : os::ErrorKind::NotAFile,
        Operation::Open, path);
  }
  opened.size = info.size;
  return opened;
}

std::vector<std::uint8_t> ReadFileRange(const std::filesystem::path& path, std::uint64_t offset,
                                        std::size_t length) {
  const std::unique_ptr<os::File> file = os::Env::Current().Open(path, {.refuseLinks = false});
  std::vector<std::uint8_t> bytes(length);
  // Shrinks the vector to the count ReadAt returned, so a range that runs past the end gives fewer
  // bytes.
  bytes.resize(file->ReadAt(offset, bytes));
  return bytes;
}

void CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  FileForReading from = OpenRegularFile(source);
  std::unique_ptr<os::File> to = os::Env::Current().Open(
      target, {os::OpenFor::Create::New, os::OpenFor::Access::Write, os::OpenFor::Locking::None});
  std::vector<std::uint8_t> buffer(1 << 16);
  for (std::size_t got; (got = from.file->Read(buffer)) > 0;) {
    to->Write(std::span<const std::uint8_t>(buffer.data(), got));
  }
  // Sync, then Close, so a write failure that shows only at either step is thrown instead of lost
  // when the object goes away.
  to->Sync();
  to->Close();
}

}  // namespace tto::files
