#pragma once

// Reading a school file without building libxml2's tree: the parser's events, with the
// same rules as ParseUntrusted (what parses, entity limits, encodings, attribute values as
// the document holds them). Private to the XML document service.

#include <span>
#include <string_view>

#include "xml/XmlUntrusted.h"

namespace tto::xml {

struct AttributeEvent {
  std::string_view name;   // as written: "prefix:local" for a prefixed attribute
  std::string_view value;  // UTF-8, entity references expanded
};

// Receives the elements of a document in document order. The texts are valid during the
// call only. Elements inside an entity's replacement text are not the document's elements
// (a selection never finds them) and are not reported.
class ElementSink {
 public:
  // line: where the start tag ends, as libxml2 counts it, without its 16-bit limit.
  virtual void StartElement(std::string_view name, long line,
                            std::span<const AttributeEvent> attributes) = 0;
  virtual void EndElement() = 0;

 protected:
  ~ElementSink() = default;
};

// Parses the bytes as ParseUntrusted does and answers the same way whether they hold a
// document, but hands every element to sink instead of building it. The answer is the
// document without its root element: the declaration, the document type, and the comments
// and processing instructions outside the root. Null when the bytes are not a document;
// what the sink received before is then to be thrown away.
DocPtr ParseUntrustedEvents(std::string_view bytes, ElementSink& sink);
// The same, reading the file as the parser goes: the file is never in memory whole, and a
// file that is no document is let go at its first fault, however large. A null answer
// means a document that does not parse only once file.Finish() raised no error; problem,
// when given, then receives why, as ParseUntrusted tells it.
DocPtr ParseUntrustedEvents(FileReader& file, ElementSink& sink, std::string* problem = nullptr);

}  // namespace tto::xml
