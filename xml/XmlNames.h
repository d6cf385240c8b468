#pragma once

// Rules on names and the errors that name an element's missing attribute, shared by the
// document, its frame and the stream writer. Private to the XML document service.

#include <string>
#include <string_view>

#include "base/RunError.h"

namespace tto::xml {

// A name libxml2 accepts for an element or attribute; otherwise a RunError saying which
// kind of name (what: "elemento", "atributo") is wrong.
void RequireName(std::string_view name, const char* what);

// "Falta el atributo 'A' en el elemento 'E' (línea N)", without the line where unknown.
RunError MissingAttribute(std::string_view attribute, const std::string& elementAnsi, long line);

// Program text as an attribute value in the document: characters XML 1.0 does not allow
// (control characters other than tab, line feed and carriage return) become '?', like any
// other character the target cannot hold; the rest in UTF-8.
std::string ToXmlText(std::string_view ansi);

}  // namespace tto::xml
