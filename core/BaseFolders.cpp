/*
 * Reads HOME and the freedesktop base-folder variables through the environment seam.
 */
#include "core/BaseFolders.h"

#include <optional>
#include <string>

#include "os/Env.h"

namespace tto {

std::filesystem::path HomeFolder() {
  const std::optional<std::string> home = os::Env::Current().Variable("HOME");
  return home ? std::filesystem::path(*home) : std::filesystem::path();
}

std::filesystem::path BaseFolder(const char* variable, std::string_view underHome) {
  const std::optional<std::string> value = os::Env::Current().Variable(variable);
  // Only an absolute value counts: "" or "state" falls back to HOME/underHome.
  if (value && !value->empty() && value->front() == '/') return *value;
  const std::filesystem::path home = HomeFolder();
  // Without HOME the result is empty, not a relative underHome.
  if (home.empty()) return {};
  return home / underHome;
}

}  // namespace tto
