/*
 * Checks element and attribute names with libxml2, builds the missing-attribute error, and turns
 * program text into attribute text by replacing disallowed control bytes before converting to
 * UTF-8.
 */
#include "xml/XmlNames.h"

#include <libxml/tree.h>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"

namespace tto::xml {

void RequireName(std::string_view name, const char* what) {
  // The copy gives xmlValidateName the zero-terminated string it needs.
  const std::string text(name);
  if (name.empty() || xmlValidateName(reinterpret_cast<const xmlChar*>(text.c_str()), 0) != 0) {
    throw RunError(std::string("Nombre de ") + what + " XML no válido: '"_ansi + text + "'");
  }
}

RunError MissingAttribute(std::string_view attribute, const std::string& elementAnsi, long line) {
  std::string text =
      "Falta el atributo '" + std::string(attribute) + "' en el elemento '" + elementAnsi + "'";
  if (line > 0) text += " (línea "_ansi + std::to_string(line) + ")";
  return RunError(text);
}

std::string ToXmlText(std::string_view ansi) {
  std::string clean(ansi);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, byte 0x07 becomes '?', while tab (0x09) is kept.
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  }
  return AnsiToUtf8(clean);
}

}  // namespace tto::xml
