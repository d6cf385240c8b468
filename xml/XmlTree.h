#pragma once

// A loaded document as a compact read-only tree: what the intake reads of a school file
// (elements, their names, lines and attributes) in a few large arrays instead of one
// allocation per node. Elements are numbered in document order, the document node first;
// each knows its parent, first child and next sibling by number. Attribute values lie one
// after another in one text buffer; names are interned, so a selection compares numbers.
// Private to the XML document service.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/XmlEvents.h"

namespace tto::xml {

class XmlTree final : public ElementSink {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = UINT32_MAX;
  static constexpr Id kDocument = 0;

  // sourceBytes: the size of the file, from which room is set aside for what it can hold.
  explicit XmlTree(std::size_t sourceBytes);

  std::size_t ElementCount() const { return elements_.size(); }
  Id Parent(Id id) const { return elements_[id].parent; }
  Id FirstChild(Id id) const { return elements_[id].firstChild; }
  Id NextSibling(Id id) const { return elements_[id].nextSibling; }
  Id NameOf(Id id) const { return elements_[id].name; }
  std::string_view Name(Id id) const { return names_[elements_[id].name]; }
  long Line(Id id) const { return elements_[id].line; }

  // The number of an element or attribute name, if any element or attribute bears it.
  std::optional<Id> FindName(std::string_view name) const;
  // The attribute's value (UTF-8, as the document holds it), if the element has it.
  std::optional<std::string_view> Attribute(Id id, std::string_view name) const;

  void StartElement(std::string_view name, long line,
                    std::span<const AttributeEvent> attributes) override;
  void EndElement() override;

 private:
  struct Element {
    Id parent = kNone;
    Id firstChild = kNone;
    Id nextSibling = kNone;
    Id name = kNone;
    // The element's attributes run from here to the next element's first attribute.
    std::uint32_t firstAttribute = 0;
    std::uint32_t line = 0;
  };
  struct AttributeSpan {
    Id name;
    std::uint32_t offset;  // into text_
    std::uint32_t length;
  };
  struct Open {
    Id element;
    Id lastChild;
  };

  Id Intern(std::string_view name);
  std::span<const AttributeSpan> AttributesOf(Id id) const;

  std::vector<Element> elements_;
  std::vector<AttributeSpan> attributes_;
  std::string text_;
  std::deque<std::string> names_;  // a deque: the index's keys point into its strings
  std::unordered_map<std::string_view, Id> nameIds_;
  std::vector<Open> open_;  // while building: the elements not yet closed, outermost first
};

}  // namespace tto::xml
