/*
 * Finds the file in a folder whose name matches regardless of letter case by listing the folder
 * and comparing case-folded names. FindFileIgnoringCase takes the best match, and FileInFolder
 * falls back to the given spelling.
 */
#include "os/FileNames.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/AnsiText.h"
#include "os/Env.h"

namespace tto::files {

std::vector<std::filesystem::path> FindCaseVariants(const std::filesystem::path& folder,
                                                    std::string_view fileName) {
  const std::string wanted = AnsiFoldCase(fileName);
  std::vector<std::filesystem::path> entries;
  try {
    entries = os::Env::Current().List(folder);
  } catch (const FileError& error) {
    // A missing folder, or a path part that is not a folder, gives no matches instead of an error;
    // any other failure still throws.
    if (IsAbsence(error.kind())) return {};
    throw;
  }
  // Each name is converted once; the exact spelling first, the others in name order.
  std::vector<std::pair<bool, std::filesystem::path>> found;
  for (std::filesystem::path& entry : entries) {
    const std::string name = PathToAnsi(entry.filename());
    // The flag is false for the exact spelling, so sorting the pairs puts it first and orders the
    // rest by path.
    if (AnsiFoldCase(name) == wanted) found.emplace_back(name != fileName, std::move(entry));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> paths;
  paths.reserve(found.size());
  for (auto& [inexact, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace tto::files

namespace tto {

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder,
                                           std::string_view fileName) {
  const std::vector<std::filesystem::path> variants = files::FindCaseVariants(folder, fileName);
  // An empty path means no entry matched.
  return variants.empty() ? std::filesystem::path() : variants.front();
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view fileName) {
  std::filesystem::path found;
  try {
    found = FindFileIgnoringCase(folder, fileName);
  } catch (const files::FileError&) {
    // The folder cannot be read: the file is named as it is spelt.
  }
  // With no match, or an unreadable folder, the result is folder joined with fileName as spelt, so
  // it is never empty.
  return found.empty() ? folder / fileName : found;
}

}  // namespace tto
