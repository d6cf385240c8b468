#include "os/AtomicFile.h"

#include <random>
#include <string>
#include <utility>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/Env.h"
#include "os/FileError.h"
#include "os/Files.h"

namespace tto {

namespace files {

namespace {

// Temporaries are hidden files: "." + target name + this marker + a tag of digits.
constexpr std::string_view kMarker = ".~tto";

}  // namespace

std::string NewTemporaryTag() {
  static std::mt19937_64 random{std::random_device{}()};
  return std::to_string(random() % 1000000000);
}

std::filesystem::path TemporaryPath(const std::filesystem::path& target, std::string_view tag) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string stem = target.filename().string().substr(0, 200);  // room in NAME_MAX
  return folder / ("." + stem + std::string(kMarker) + std::string(tag));
}

bool IsTemporaryName(std::string_view fileName) {
  return fileName.starts_with('.') && fileName.find(kMarker) != std::string_view::npos;
}

std::string TemporaryTarget(std::string_view fileName) {
  const std::size_t marker = fileName.rfind(kMarker);
  if (!fileName.starts_with('.') || marker == std::string_view::npos) return {};
  return std::string(fileName.substr(1, marker - 1));
}

std::string TemporaryTag(std::string_view fileName) {
  const std::size_t marker = fileName.rfind(kMarker);
  if (marker == std::string_view::npos) return {};
  return std::string(fileName.substr(marker + kMarker.size()));
}

TemporaryFile CreateTemporaryBeside(const std::filesystem::path& target) {
  os::Env& env = os::Env::Current();
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path candidate = TemporaryPath(target, NewTemporaryTag());
    try {
      return {candidate, env.Open(candidate, {.create = os::OpenFor::Create::New,
                                              .access = os::OpenFor::Access::ReadWrite,
                                              .lock = os::OpenFor::Locking::Exclusive})};
    } catch (const FileError& error) {
      if (error.kind() != os::ErrorKind::Exists || attempt == 100) throw;
    }
  }
}

}  // namespace files

namespace {

namespace fs = std::filesystem;

// Large enough that writing costs one system call per megabyte, small enough that memory
// stays flat whatever the file's size.
constexpr std::size_t kBufferSize = 1 << 20;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Removes the temporaries that killed writers of this same target left beside it (a
// return killed while writing its result file leaves one beside the school file). Only our
// own names for this target, and only those no live writer holds; a failure here leaves
// them for the next time and never stops the write.
void RemoveLeftoversOf(const fs::path& target) noexcept {
  try {
    const fs::path probe = files::TemporaryPath(target, "");
    const std::string targetName = files::TemporaryTarget(probe.filename().string());
    for (const fs::path& entry : files::ListFolder(probe.parent_path())) {
      const std::string name = entry.filename().string();
      if (!files::IsTemporaryName(name) || files::TemporaryTarget(name) != targetName) continue;
      const std::string tag = files::TemporaryTag(name);
      if (tag.empty() || tag.find_first_not_of("0123456789") != std::string::npos) continue;
      if (files::IsSymbolicLink(entry) || !files::IsHeld(entry)) files::RemoveQuietly(entry);
    }
  } catch (...) {
  }
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                         std::string_view failureText) {
  WriteFileAtomically(target,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      failureText);
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes,
                         std::string_view failureText) {
  AtomicFileWriter writer(target, failureText);
  writer.Write(bytes);
  writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(fs::path target, std::string_view failureText)
    : target_(std::move(target)), failureText_(failureText) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (bytes.size() >= kBufferSize) {
    Flush();
    try {
      file_->Write(AsBytes(bytes));
    } catch (const files::FileError& error) {
      Fail(error);
    }
    return;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  // The buffer grows as the file does: a settings file of a hundred bytes costs no more.
  buffer_.append(bytes);
}

void AtomicFileWriter::Flush() {
  if (failed_) Fail(os::ErrorKind::Other);
  try {
    if (!file_) Begin();
    file_->Write(AsBytes(buffer_));
  } catch (const files::FileError& error) {
    Fail(error);
  }
  buffer_.clear();
}

void AtomicFileWriter::Begin() {
  os::Env& env = os::Env::Current();
  const std::optional<os::FileInfo> existing = env.Stat(target_, false);
  using Type = os::FileInfo::Type;
  // A link is replaced, not followed; a folder or a device is never replaced, and a
  // read-only file is not replaced behind its owner's back: Windows refuses to write it.
  if (existing && existing->type == Type::Folder) Fail(os::ErrorKind::IsFolder);
  if (existing && existing->type != Type::RegularFile && existing->type != Type::Link) {
    Fail(os::ErrorKind::NotAFile);
  }
  const bool replacesFile = existing && existing->type == Type::RegularFile;
  if (replacesFile) {
    // Root may write any file, but a file without write permission is read-only to
    // everyone here, as it is on Windows.
    if (existing->readOnly) Fail(os::ErrorKind::Denied);
    env.CheckMayWrite(target_);
  }
  RemoveLeftoversOf(target_);
  files::TemporaryFile temporary = files::CreateTemporaryBeside(target_);
  temporary_ = std::move(temporary.path);
  file_ = std::move(temporary.file);
  if (replacesFile) file_->TakeAccessOf(target_);
}

void AtomicFileWriter::Commit() {
  Flush();
  try {
    file_->Sync();
    file_->Close();
    files::RenameFile(temporary_, target_);
  } catch (const files::FileError& error) {
    Fail(error);
  }
  committed_ = true;
  temporary_.clear();
  // The rename is done either way; syncing the folder makes it survive a power cut.
  try {
    files::SyncFolder(target_.parent_path());
  } catch (const files::FileError&) {
  }
}

void AtomicFileWriter::Discard() noexcept {
  file_.reset();
  if (!committed_ && !temporary_.empty()) files::RemoveQuietly(temporary_);
  temporary_.clear();
  buffer_.clear();
}

void AtomicFileWriter::Fail(const files::FileError& error) {
  Fail(error.kind(), error.systemText());
}

void AtomicFileWriter::Fail(os::ErrorKind kind, std::string_view systemText) {
  const bool again = failed_;
  Discard();
  failed_ = true;
  // The system's reason ("no queda espacio en el disco") says why; a writer that failed
  // before has said it already.
  throw RunError(
      files::FailureText(failureText_, target_, again ? "" : files::ReasonText(kind, systemText)));
}

}  // namespace tto
