#pragma once

// How a document is written out: the one place that chooses the encoding and the
// declaration, for the document service's Save and for result files written as they are
// produced. Private to the XML document service.

#include <libxml/tree.h>

#include <string>

namespace tto::xml {

struct SavedDocument {
  std::string bytes;
  // The encoding the bytes are in, as libxml2 names its converters ("UTF-8" when the
  // document declared none, or one libxml2 cannot write).
  std::string encoding;
};

// The whole document (prolog and epilog included) in the encoding the loaded document
// declared (characters it lacks become character references), or UTF-8 where it declared
// none; with an XML declaration only where writesDeclaration. Elements made by the runs are
// indented (libxml2's format output); what was loaded keeps its own white space.
SavedDocument SerializeDocument(xmlDoc* doc, bool writesDeclaration);

}  // namespace tto::xml
