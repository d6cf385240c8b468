/*
 * Makes a folder of its own under the system's temporary folder and removes it with its contents.
 * Helpers write and read files in it by UTF-8 name, and map a whole folder by name to bytes.
 */
#include "tests/support/ScratchFolder.h"

#include "base/AnsiText.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tto::testing {

ScratchFolder::ScratchFolder() {
  namespace fs = std::filesystem;
  // One generator, seeded once, serves every ScratchFolder of the process.
  static std::mt19937_64 random{std::random_device{}()};
  const fs::path base = fs::temp_directory_path();
  // create_directory answers false for a name already there, so a clash only costs an attempt;
  // after 100 attempts it gives up.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = base / ("tto-" + std::to_string(random() % 1000000000000));
    // Made here or not at all: a folder of that name that is already there is another's.
    if (fs::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("no scratch folder in " + base.string());
  // The owner's alone, as mkdtemp would make it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
}

// Owner rights come back first so that remove_all can enter a folder a test locked. Errors go to
// ec so that the destructor never throws.
ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchFolder::operator/(std::string_view name) const {
  return path_ / PathFromUtf8(name);
}

std::filesystem::path ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = *this / name;
  // trunc drops what a file of that name held, so the file holds exactly the given bytes.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The map sorts by name, so two snapshots compare equal whatever order the folder lists its
    // entries in.
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tto::testing
