#pragma once

// The inside of XmlDocumentFrame, shared with the stream writer that writes a new document
// in its frame. Private to the XML document service.

#include <string>
#include <utility>
#include <vector>

#include "xml/XmlDocumentFrame.h"
#include "xml/XmlUntrusted.h"

namespace tto {

struct XmlDocumentFrame::Impl {
  // The document without its root: declaration values, document type, comments and
  // processing instructions outside the root (null when the file did not parse).
  xml::DocPtr outside;
  bool writesDeclaration = true;
  bool hasRoot = false;
  std::string rootName;  // UTF-8, as written
  long rootLine = 0;
  std::vector<std::pair<std::string, std::string>> rootAttributes;  // UTF-8, in order
  std::string rootChildrenName;                                     // UTF-8; see RootChildrenName
};

}  // namespace tto
