#pragma once

#include <memory>
#include <utility>

#include "os/Env.h"

namespace tto::os {

// An Env that passes every call on to another (by default the one in force when it was
// made), for an Env that watches or changes a few calls and leaves the rest as they were.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& next = Env::Current()) : next_(next) {}

  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenFor how) override {
    return next_.Open(path, how);
  }
  std::optional<FileInfo> Stat(const std::filesystem::path& path, bool followLinks) override {
    return next_.Stat(path, followLinks);
  }
  void CheckMayWrite(const std::filesystem::path& path) override { next_.CheckMayWrite(path); }
  bool IsHeld(const std::filesystem::path& path) override { return next_.IsHeld(path); }
  std::filesystem::path ReadLink(const std::filesystem::path& path) override {
    return next_.ReadLink(path);
  }
  std::filesystem::path RealPath(const std::filesystem::path& path) override {
    return next_.RealPath(path);
  }
  std::vector<std::filesystem::path> List(const std::filesystem::path& folder) override {
    return next_.List(folder);
  }
  void Replace(const std::filesystem::path& from, const std::filesystem::path& to,
               const std::filesystem::path* keepOldAs = nullptr) override {
    next_.Replace(from, to, keepOldAs);
  }
  void Remove(const std::filesystem::path& path) override { next_.Remove(path); }
  void RemoveFolder(const std::filesystem::path& path) override { next_.RemoveFolder(path); }
  void MakeFolder(const std::filesystem::path& path) override { next_.MakeFolder(path); }
  void SyncFolder(const std::filesystem::path& folder) override { next_.SyncFolder(folder); }
  std::unique_ptr<Lock> LockFolder(const std::filesystem::path& folder) override {
    return next_.LockFolder(folder);
  }
  std::time_t Now() override { return next_.Now(); }
  std::optional<std::string> Variable(const char* name) override { return next_.Variable(name); }
  std::filesystem::path TemporaryFolder() override { return next_.TemporaryFolder(); }
  std::filesystem::path RunningExecutable() override { return next_.RunningExecutable(); }

 private:
  Env& next_;
};

// A File that passes every call on to another, for a wrapper Env that changes a few calls
// of the files it opens.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> next) : next_(std::move(next)) {}

  std::size_t Read(std::span<std::uint8_t> out) override { return next_->Read(out); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return next_->ReadAt(offset, out);
  }
  void Write(std::span<const std::uint8_t> bytes) override { next_->Write(bytes); }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    next_->WriteAt(offset, bytes);
  }
  FileInfo Info() override { return next_->Info(); }
  void Truncate(std::uint64_t size) override { next_->Truncate(size); }
  void Sync() override { next_->Sync(); }
  void TakeAccessOf(const std::filesystem::path& model) override { next_->TakeAccessOf(model); }
  void Close() override { next_->Close(); }

 protected:
  File& next() { return *next_; }

 private:
  std::unique_ptr<File> next_;
};

}  // namespace tto::os
