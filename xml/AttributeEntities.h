#pragma once

// Entity references inside attribute values, expanded within a budget: the parser keeps a
// reference to an internal entity in an attribute value as a reference node, and libxml2's
// own reading of such a value would expand it without any bound. Private to the XML
// document service.

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tto::xml {

// Whether the document's internal subset declares any entity.
bool DeclaresEntities(const xmlDoc* doc);

// Expands the internal entities of attribute values as the XML rules say (character
// references, predefined and internal general entities, white space turned into blanks),
// within one budget for the whole document. External and unparsed entities are never
// expanded: their references fail the document.
class AttributeEntityExpander {
 public:
  explicit AttributeEntityExpander(xmlDoc* doc);

  // Appends what the reference &name; stands for; false when it cannot be expanded or the
  // budget is spent, and the document then counts as not parsing.
  bool AppendReference(std::string& out, std::string_view name, int depth);

 private:
  bool Append(std::string& out, std::string_view text);
  bool AppendCharacter(std::string& out, std::string_view digits);
  bool AppendReplacementText(std::string& out, std::string_view text, int depth);

  xmlDoc* doc_;
  std::size_t budget_;
};

// Whether an attribute's children (text and entity reference nodes) hold a reference.
bool HoldsReference(const xmlNode* children);

// An attribute's value from its children: the text nodes, with each reference expanded
// by expander, or dropped where the document declares no entity (expander null, as the
// reading of the value without expansion gives). False when an expansion fails.
bool AppendValue(const xmlNode* children, AttributeEntityExpander* expander, std::string& out);

}  // namespace tto::xml
