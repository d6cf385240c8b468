#include "os/OpenFiles.h"

namespace tto::files {

// On Windows a file that another program has open is refused by its share mode: Velmora
// opens its tables keeping writers out, so replacing or removing one fails as InUse on
// its own, and the table store says so. Nothing has to look at other processes' files.
std::optional<OpenElsewhere> FindOpenElsewhere(std::span<const std::filesystem::path>) {
  return std::nullopt;
}

}  // namespace tto::files
