#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/AnsiLiteral.h"
#include "base/RunError.h"
#include "xml/XmlDocument.h"

namespace tto {

// Where a value of the school file sits, as a second line for an error about it:
// "En el atributo Horas del elemento MateriaGrupo (línea 12) del archivo del centro."
inline std::string SchoolFilePlace(const XmlNode& element, std::string_view attribute) {
  std::string place = "\r\nEn el atributo ";
  place.append(attribute).append(" del elemento ").append(element.Name());
  if (const long line = element.Line(); line > 0) {
    place += " (línea "_ansi + std::to_string(line) + ")";
  }
  return place + " del archivo del centro.";
}

// Runs convert(); a conversion error keeps the system's text as its first line and gains
// the value's place in the school file.
template <typename Convert>
auto ConvertingAttribute(const XmlNode& element, std::string_view attribute, Convert&& convert) {
  try {
    return std::forward<Convert>(convert)();
  } catch (const RunError& error) {
    throw RunError(error.what() + SchoolFilePlace(element, attribute));
  }
}

}  // namespace tto
