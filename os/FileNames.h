#pragma once

// Finding file names the way Windows does, whatever their case: Velmora's tables may be
// PROFT.DBF, proft.dbf or Proft.Dbf, and every one of them is the table.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tto::files {

// Every entry of folder whose name equals fileName ignoring case (program text), the
// exact spelling first, the others in name order. Empty when the folder is missing; a
// folder that cannot be listed for another reason throws FileError (List).
std::vector<std::filesystem::path> FindCaseVariants(const std::filesystem::path& folder,
                                                    std::string_view fileName);

}  // namespace tto::files

namespace tto {

// The path of a file in folder whose name equals fileName ignoring case, or an empty
// path when there is none.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder,
                                           std::string_view fileName);

// The file of that name in folder whatever its case, as Windows finds it (Velmora.ini and
// SUNEL.chm beside the program); folder / fileName when there is none, or when the folder
// cannot be read (using the file then tells why).
std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view fileName);

}  // namespace tto
