/*
 * Stands between the code under test and the real Env: it counts every call that changes a file or
 * folder, turns the power off at the chosen one, and from then on every call throws Cut.
 * Alongside, it keeps the watched folder's names as file numbers. current_ follows each create,
 * rename and removal, durable_ holds the names at the last SyncFolder, and pending_ holds the
 * changes made between them. Each file's bytes are recorded by number at its Sync, so they follow
 * the file across renames, and StatesAfterCut builds the possible folders from these.
 */
#include "tests/support/PowerCutEnv.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace tto::testing {

namespace fs = std::filesystem;

class PowerCutEnv::File : public os::FileWrapper {
 public:
  File(PowerCutEnv& env, std::unique_ptr<os::File> file, int number)
      : FileWrapper(std::move(file)), env_(env), number_(number) {}

  std::size_t Read(std::span<std::uint8_t> out) override {
    env_.Alive();
    return FileWrapper::Read(out);
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    env_.Alive();
    return FileWrapper::ReadAt(offset, out);
  }
  void Write(std::span<const std::uint8_t> bytes) override {
    env_.Changing();
    FileWrapper::Write(bytes);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    env_.Changing();
    FileWrapper::WriteAt(offset, bytes);
  }
  os::FileInfo Info() override {
    env_.Alive();
    return FileWrapper::Info();
  }
  void Truncate(std::uint64_t size) override {
    env_.Changing();
    FileWrapper::Truncate(size);
  }
  void Sync() override {
    env_.Changing();
    FileWrapper::Sync();
    // A file outside the watched folder has number -1; it is synced, but its bytes are not
    // recorded.
    if (number_ < 0) return;
    // What the disk now holds of the file, whatever name it has by now.
    std::string bytes(next().Info().size, '\0');
    // The string keeps only as many bytes as ReadAt answers, so a short read shortens the recorded
    // content.
    bytes.resize(
        next().ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
    env_.Synced(number_, std::move(bytes));
  }

 private:
  PowerCutEnv& env_;
  int number_;
};

// The folder as found counts as synced: each regular file gets the next number, its bytes as its
// synced content, and a place in both name maps. Subfolders are skipped.
PowerCutEnv::PowerCutEnv(fs::path folder, int cutAt, os::Env& next)
    : EnvWrapper(next), folder_(std::move(folder)), cutAt_(cutAt) {
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const int number = nextFile_++;
    synced_[number].assign(std::istreambuf_iterator<char>(in), {});
    current_[entry.path().filename().string()] = number;
  }
  durable_ = current_;
}

PowerCutEnv::~PowerCutEnv() = default;

void PowerCutEnv::Alive() const {
  if (off_) throw Cut{};
}

// Counting comes before the underlying call, so the chosen change never reaches the disk. With
// cutAt 3, the first two changes pass and the third sets off_ and throws. With cutAt 0, the count
// starts at 1 and never meets it.
void PowerCutEnv::Changing() {
  Alive();
  if (++changes_ == cutAt_) {
    off_ = true;
    throw Cut{};
  }
}

std::string PowerCutEnv::NameOf(const fs::path& path) const {
  return path.parent_path().lexically_normal() == folder_.lexically_normal()
             ? path.filename().string()
             : std::string();
}

std::unique_ptr<os::File> PowerCutEnv::Open(const fs::path& path, os::OpenFor how) {
  // Opening an existing file only to read checks the power; creating or writing counts as a
  // change.
  const bool changes =
      how.create != os::OpenFor::Create::Existing || how.access != os::OpenFor::Access::Read;
  if (changes) {
    Changing();
  } else {
    Alive();
  }
  std::unique_ptr<os::File> file = EnvWrapper::Open(path, how);
  const std::string name = NameOf(path);
  int number = -1;
  if (!name.empty()) {
    if (const auto it = current_.find(name); it != current_.end()) {
      number = it->second;
    } else {
      // A name new to the folder gets a number and a pending Create, but no synced bytes until its
      // first Sync.
      number = nextFile_++;
      current_[name] = number;
      pending_.push_back({Change::Create, name, {}, {}, number});
    }
  }
  return std::make_unique<File>(*this, std::move(file), number);
}

std::optional<os::FileInfo> PowerCutEnv::Stat(const fs::path& path, bool followLinks) {
  Alive();
  return EnvWrapper::Stat(path, followLinks);
}

std::vector<fs::path> PowerCutEnv::List(const fs::path& folder) {
  Alive();
  return EnvWrapper::List(folder);
}

bool PowerCutEnv::IsHeld(const fs::path& path) {
  Alive();
  return EnvWrapper::IsHeld(path);
}

std::unique_ptr<os::Lock> PowerCutEnv::LockFolder(const fs::path& folder) {
  Alive();
  return EnvWrapper::LockFolder(folder);
}

void PowerCutEnv::Replace(const fs::path& from, const fs::path& to, const fs::path* keepOldAs) {
  Changing();
  EnvWrapper::Replace(from, to, keepOldAs);
  const std::string target = NameOf(to);
  if (target.empty()) return;
  Change change{Change::Rename, target, NameOf(from), {}, -1};
  if (const auto it = current_.find(change.from); it != current_.end()) change.file = it->second;
  // keptAs is taken while current_ still maps the target, so Apply can move the replaced file's
  // number there.
  if (keepOldAs != nullptr && current_.contains(target)) change.keptAs = NameOf(*keepOldAs);
  Apply(current_, change);
  pending_.push_back(std::move(change));
}

void PowerCutEnv::Remove(const fs::path& path) {
  Changing();
  EnvWrapper::Remove(path);
  const std::string name = NameOf(path);
  if (name.empty()) return;
  Change change{Change::Remove, name, {}, {}, -1};
  Apply(current_, change);
  pending_.push_back(std::move(change));
}

void PowerCutEnv::MakeFolder(const fs::path& path) {
  Changing();
  EnvWrapper::MakeFolder(path);
}

void PowerCutEnv::SyncFolder(const fs::path& folder) {
  Changing();
  EnvWrapper::SyncFolder(folder);
  // Only a sync of the watched folder makes its names durable; syncing any other folder changes
  // nothing here.
  if (folder.lexically_normal() != folder_.lexically_normal()) return;
  durable_ = current_;
  pending_.clear();
}

void PowerCutEnv::Apply(Names& names, const Change& change) {
  switch (change.kind) {
    case Change::Create:
      names[change.name] = change.file;
      break;
    // The target's old number is copied to keptAs before the source is erased and its number takes
    // the target. From {a:0, b:1}, a replacing b with the old one kept as b.old gives {b:0,
    // b.old:1}.
    case Change::Rename:
      if (!change.keptAs.empty()) {
        if (const auto it = names.find(change.name); it != names.end()) {
          names[change.keptAs] = it->second;
        }
      }
      names.erase(change.from);
      if (change.file >= 0) names[change.name] = change.file;
      break;
    case Change::Remove:
      names.erase(change.name);
      break;
  }
}

PowerCutEnv::FolderState PowerCutEnv::StateOf(const Names& names) const {
  FolderState state;
  for (const auto& [name, number] : names) {
    const auto it = synced_.find(number);
    state[name] = it == synced_.end() ? std::string() : it->second;
  }
  return state;
}

// Answers two states plus one per pending rename: the durable names, then all pending changes
// applied, then each rename alone over the durable names. Creates and removals show only in the
// second state, and states may repeat.
std::vector<PowerCutEnv::FolderState> PowerCutEnv::StatesAfterCut() const {
  std::vector<FolderState> states{StateOf(durable_)};
  Names all = durable_;
  for (const Change& change : pending_) Apply(all, change);
  states.push_back(StateOf(all));
  for (const Change& change : pending_) {
    if (change.kind != Change::Rename) continue;
    Names one = durable_;
    Apply(one, change);
    states.push_back(StateOf(one));
  }
  return states;
}

}  // namespace tto::testing
