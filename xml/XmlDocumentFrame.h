#pragma once

// What a document holds around its root element's content: the declaration, the document
// type, the comments and processing instructions before and after the root, and the root
// element's own name and attributes. Read by streaming through the whole file, so a large
// file costs no tree; the file must still parse to its end, with the rules of
// XmlDocument::Load (entity limits, encodings, attribute values as the document holds them).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tto {

class XmlDocumentFrame {
 public:
  // A path that cannot be read is a RunError naming it; a file that does not parse (or is
  // empty) gives a frame without a root, as XmlDocument::Load leaves an empty document.
  static XmlDocumentFrame Read(const std::filesystem::path& path);

  ~XmlDocumentFrame();
  XmlDocumentFrame(XmlDocumentFrame&&) noexcept;
  XmlDocumentFrame& operator=(XmlDocumentFrame&&) noexcept;

  bool HasRoot() const;
  // The root element's name as written ("prefix:local" for a prefixed one), program text.
  std::string RootName() const;
  // The root attribute's value as attribute text (trimmed, Windows-1252), as
  // XmlNode::AttributeText reads it; a root lacking it is the same RunError, naming the
  // element, the attribute and the line.
  std::string RootAttributeText(std::string_view name) const;
  // The name every child element of the root shares (program text); empty when the root
  // has no child element, or children of different names.
  std::string RootChildrenName() const;

  // Defined inside the XML document service only (the stream writer reads it).
  struct Impl;
  const Impl& Inside() const { return *impl_; }

 private:
  explicit XmlDocumentFrame(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tto
