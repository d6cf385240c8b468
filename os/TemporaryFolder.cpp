#include "os/TemporaryFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/RunError.h"
#include "os/FileError.h"

namespace tto {

TemporaryFolder::TemporaryFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "transtarvos-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw RunError("No se puede crear una carpeta temporal en " + base.string() + ": " +
                   files::ReasonText(errno));
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tto
