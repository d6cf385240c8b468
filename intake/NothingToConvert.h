#pragma once

#include <filesystem>

#include "xml/XmlDocument.h"

namespace tto {

// Refuses a school file that gives the intake nothing to convert, before any table is
// touched: a file that is not XML (empty, cut short, binary), whose root is not Centro,
// or that holds none of the subjects, activity types, teachers, rooms, groups and
// sessions that the builders convert. Rebuilding Velmora's tables from such a file would
// empty them all and report success. The RunError names the file and the cause (the
// parser's message and line).
void RefuseNothingToConvert(const XmlDocument& document, const std::filesystem::path& schoolFile);

}  // namespace tto
