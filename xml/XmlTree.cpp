#include "xml/XmlTree.h"

namespace tto::xml {

XmlTree::XmlTree(std::size_t sourceBytes) {
  // Room set aside, never filled until used, so the arrays are not copied as they grow: a
  // large reservation is only address space until the parser's elements reach it. A school
  // file spends some fifty bytes on an element and twenty on an attribute; these bounds
  // leave room for far denser files, and beyond them the arrays simply grow.
  elements_.reserve(sourceBytes / 16 + 1);
  attributes_.reserve(sourceBytes / 8);
  text_.reserve(sourceBytes);
  elements_.emplace_back();  // the document node
  open_.push_back({kDocument, kNone});
}

std::optional<XmlTree::Id> XmlTree::FindName(std::string_view name) const {
  const auto found = nameIds_.find(name);
  if (found == nameIds_.end()) return std::nullopt;
  return found->second;
}

std::span<const XmlTree::AttributeSpan> XmlTree::AttributesOf(Id id) const {
  const std::size_t end =
      id + 1 < elements_.size() ? elements_[id + 1].firstAttribute : attributes_.size();
  const std::size_t begin = elements_[id].firstAttribute;
  return std::span(attributes_).subspan(begin, end - begin);
}

std::optional<std::string_view> XmlTree::Attribute(Id id, std::string_view name) const {
  const std::optional<Id> wanted = FindName(name);
  if (!wanted) return std::nullopt;
  for (const AttributeSpan& attribute : AttributesOf(id)) {
    if (attribute.name == *wanted) {
      return std::string_view(text_).substr(attribute.offset, attribute.length);
    }
  }
  return std::nullopt;
}

XmlTree::Id XmlTree::Intern(std::string_view name) {
  if (const auto found = nameIds_.find(name); found != nameIds_.end()) return found->second;
  const Id id = static_cast<Id>(names_.size());
  nameIds_.emplace(names_.emplace_back(name), id);
  return id;
}

void XmlTree::StartElement(std::string_view name, long line,
                           std::span<const AttributeEvent> attributes) {
  // Numbers and offsets fit 32 bits: the parser takes at most 2 GiB, every element and
  // attribute takes several bytes of them, and entity expansion adds at most its budget.
  const Id id = static_cast<Id>(elements_.size());
  Element& element = elements_.emplace_back();
  Open& parent = open_.back();
  element.parent = parent.element;
  element.name = Intern(name);
  element.firstAttribute = static_cast<std::uint32_t>(attributes_.size());
  element.line = line > 0 ? static_cast<std::uint32_t>(line) : 0;
  if (parent.lastChild == kNone) {
    elements_[parent.element].firstChild = id;
  } else {
    elements_[parent.lastChild].nextSibling = id;
  }
  parent.lastChild = id;
  for (const AttributeEvent& attribute : attributes) {
    attributes_.push_back({Intern(attribute.name), static_cast<std::uint32_t>(text_.size()),
                           static_cast<std::uint32_t>(attribute.value.size())});
    text_.append(attribute.value);
  }
  open_.push_back({id, kNone});
}

void XmlTree::EndElement() {
  if (open_.size() > 1) open_.pop_back();
}

}  // namespace tto::xml
