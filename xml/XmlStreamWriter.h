#pragma once

// A document written as it is produced, for result files far larger than memory should
// hold: everything a school file holds outside its root (declaration, document type,
// comments, processing instructions), then a new root with its content, element by
// element. The bytes are exactly those XmlDocument::Save writes for the same document
// built as a tree (the encoding the school file declared, characters it lacks as
// references, new elements indented), and they reach the target through a temporary file
// renamed into place only by Commit: an error, or an object that goes away uncommitted,
// leaves an earlier file of that name as it was.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tto {

class XmlDocumentFrame;

// An attribute to write: its name and its value in program text (Windows-1252).
using XmlAttribute = std::pair<std::string_view, std::string_view>;

// The names of an element without children and of its attributes, checked once and kept
// ready as markup, for elements written by the million.
class XmlElementShape {
 public:
  XmlElementShape(std::string_view name, std::span<const std::string_view> attributeNames);
  std::size_t AttributeCount() const { return attributeMarkup_.size(); }

 private:
  friend class XmlStreamWriter;
  std::string openMarkup_;                    // <name
  std::vector<std::string> attributeMarkup_;  // ` attribute="`
};

class XmlStreamWriter {
 public:
  // Nothing is written yet; failureText (program text, %s for the target's path) is the
  // error of every write that fails.
  XmlStreamWriter(const XmlDocumentFrame& frame, std::filesystem::path target,
                  std::string_view failureText);
  ~XmlStreamWriter();
  XmlStreamWriter(const XmlStreamWriter&) = delete;
  XmlStreamWriter& operator=(const XmlStreamWriter&) = delete;

  // Opens an element inside the one open (the first is the new root, and only one root).
  void StartElement(std::string_view name, std::span<const XmlAttribute> attributes);
  // Writes a whole element without children inside the one open, its attributes' values
  // in the shape's order (values.size() == shape.AttributeCount()).
  void AppendElement(const XmlElementShape& shape, std::span<const std::string_view> values);
  void EndElement();
  // Closes what is still open and renames the finished file into place.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tto
