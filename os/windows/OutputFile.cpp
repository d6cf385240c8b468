#include "os/OutputFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"
#include "os/windows/Win32.h"
#include "os/windows/WindowsError.h"

namespace tto {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(std::string_view failureText, const fs::path& target,
                       const std::string& reason) {
  throw RunError(files::FailureText(failureText, target, reason));
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The standard output's or error's handle when it writes to the file described (the
// output redirected to that very file), if any.
HANDLE StandardHandleOf(const os::FileInfo& file) {
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE stream = ::GetStdHandle(which);
    BY_HANDLE_FILE_INFORMATION data{};
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE ||
        ::GetFileType(stream) != FILE_TYPE_DISK || !::GetFileInformationByHandle(stream, &data)) {
      continue;
    }
    const os::FileId id{data.dwVolumeSerialNumber,
                        (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow};
    if (id == file.id) return stream;
  }
  return nullptr;
}

// Writes every byte at the handle's position; answers 0, or the error of the failure.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    if (!::WriteFile(handle, bytes.data(), piece, &put, nullptr)) return ::GetLastError();
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(put);
  }
  return 0;
}

}  // namespace

void WriteOutputFile(const fs::path& target, std::string_view bytes, std::string_view failureText) {
  os::Env& env = os::Env::Current();
  try {
    const std::optional<os::FileInfo> info = env.Stat(target, true);
    using Type = os::FileInfo::Type;
    // Nothing there yet: a new file, wherever the links lead.
    const Type type = info ? info->type : Type::RegularFile;
    if (type == Type::Folder) Fail(failureText, target, files::ReasonText(os::ErrorKind::IsFolder));
    if (type == Type::Disk || type == Type::Other) {
      Fail(failureText, target, files::ReasonText(os::ErrorKind::NotAFile));
    }
    if (const HANDLE stream = info ? StandardHandleOf(*info) : nullptr) {
      if (const DWORD error = WriteAll(stream, bytes); error != 0) {
        throw os::windows::Error(error, files::Operation::Write, target);
      }
      return;
    }
    if (type == Type::Stream) {
      // NUL, the console or a pipe is the destination itself: written, never replaced.
      const std::unique_ptr<os::File> file =
          env.Open(target, {.access = os::OpenFor::Access::Write, .refuseLinks = false});
      file->Write(AsBytes(bytes));
      file->Close();
      return;
    }
    WriteFileAtomically(files::FollowLinks(target), bytes, failureText);
  } catch (const files::FileError& error) {
    Fail(failureText, target, files::ReasonText(error));
  }
}

}  // namespace tto
