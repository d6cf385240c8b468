#include "xml/XmlSave.h"

#include <libxml/xmlsave.h>

#include "xml/XmlUntrusted.h"

namespace tto::xml {
namespace {

const char* Chars(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}

int CollectOutput(void* context, const char* buffer, int length) {
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
  return length;
}

// Our own declaration, for documents whose declaration names no encoding: libxml2 would
// otherwise either add encoding="UTF-8" or write every non-ASCII character as a reference.
std::string PlainDeclaration(const xmlDoc* doc) {
  std::string declaration = "<?xml version=\"";
  declaration += doc->version != nullptr ? Chars(doc->version) : "1.0";
  declaration += '"';
  if (doc->standalone == 1) declaration += " standalone=\"yes\"";
  if (doc->standalone == 0) declaration += " standalone=\"no\"";
  declaration += "?>\n";
  return declaration;
}

// The document's bytes; empty on failure (an encoding libxml2 cannot write).
std::string Serialize(xmlDoc* doc, const char* encoding, int options) {
  PrepareLibrary();
  std::string bytes;
  xmlSaveCtxt* context = xmlSaveToIO(CollectOutput, nullptr, &bytes, encoding, options);
  if (context == nullptr) return {};
  const bool ok = xmlSaveDoc(context, doc) >= 0 && xmlSaveFlush(context) >= 0;
  xmlSaveClose(context);
  return ok ? bytes : std::string();
}

}  // namespace

SavedDocument SerializeDocument(xmlDoc* doc, bool writesDeclaration) {
  SavedDocument saved;
  if (doc->encoding != nullptr && writesDeclaration) {
    saved.bytes = Serialize(doc, nullptr, XML_SAVE_FORMAT);
    saved.encoding = Chars(doc->encoding);
  }
  if (saved.bytes.empty()) {
    saved.bytes = Serialize(doc, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    saved.encoding = "UTF-8";
    if (writesDeclaration) saved.bytes.insert(0, PlainDeclaration(doc));
  }
  return saved;
}

}  // namespace tto::xml
