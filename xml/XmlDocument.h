#pragma once

// The XML document service over libxml2: the few DOM operations the runs use, with
// hostile input in mind (no external entity or DTD is ever read, no network, bounded
// entity expansion). Names (elements, attributes, paths) are ASCII; attribute values cross
// the boundary as program text (Windows-1252).
//
// A loaded document is read from a compact tree built straight from the parser's events,
// which is what the intake needs at the speed of a parse; the first change (or Save) turns
// it into libxml2's tree, read again from the same file, and handles taken before follow.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlAttr;
struct _xmlDoc;

namespace tto {

class XmlDocument;
class XmlNodeList;

// A non-owning handle to an element (or the document node) of one XmlDocument. Valid
// while its document lives (a later Load ends it). A default-constructed node is null.
class XmlNode {
 public:
  XmlNode() = default;
  bool IsNull() const { return node_ == nullptr && id_ == kNoId; }
  explicit operator bool() const { return !IsNull(); }
  bool operator==(const XmlNode& other) const;

  std::string Name() const;
  XmlNode ParentNode() const;
  // Line of the school file where the element starts (0 for created elements).
  long Line() const;

  // The attribute's value as attribute text (trimmed, Windows-1252). An element lacking
  // the attribute is a RunError naming the element, the attribute and the line.
  std::string AttributeText(std::string_view name) const;
  // The same value as the document holds it, in UTF-8, before the characters that
  // Windows-1252 lacks became '?': program text equals it only when it converts back to
  // the same characters (AnsiToUtf8(programText) == AttributeTextUtf8(name)).
  std::string AttributeTextUtf8(std::string_view name) const;
  bool HasAttribute(std::string_view name) const;
  // Sets (or replaces) an attribute; a new attribute comes after the existing ones.
  void SetAttribute(std::string_view name, std::string_view ansiValue);

  // Absolute paths ("/Centro/Aulas/Aula"): the same answer from any node of the document.
  XmlNodeList SelectNodes(std::string_view path) const;
  XmlNode SelectSingleNode(std::string_view path) const;

  void AppendChild(XmlNode child);
  void RemoveChild(XmlNode child);

 private:
  friend class XmlDocument;
  friend class XmlNodeList;
  static constexpr std::uint32_t kNoId = UINT32_MAX;
  XmlNode(XmlDocument* document, _xmlNode* node) : document_(document), node_(node) {}
  XmlNode(XmlDocument* document, std::uint32_t id) : document_(document), id_(id) {}
  // Whether the node is read from the loaded document's compact tree (not yet changed).
  bool InTree() const;
  // The node in libxml2's tree; a handle into the compact tree follows its document there
  // once the document has been changed.
  _xmlNode* Node() const;
  // The named attribute's value in UTF-8 (kept in storage where it must be assembled), or
  // the RunError naming element, attribute and line.
  std::string_view RequireAttribute(std::string_view name, std::string& storage) const;
  XmlDocument* document_ = nullptr;
  _xmlNode* node_ = nullptr;  // in libxml2's tree
  std::uint32_t id_ = kNoId;  // or the element's number in the compact tree
};

// Elements matching a path, in document order.
class XmlNodeList {
 public:
  XmlNodeList() = default;
  std::size_t Count() const { return nodes_.size() + ids_.size(); }
  XmlNode Item(std::size_t index) const;  // index < Count()

 private:
  friend class XmlNode;
  friend class XmlDocument;
  XmlDocument* document_ = nullptr;
  // One of the two, as the document stood when the list was made.
  std::vector<_xmlNode*> nodes_;
  std::vector<std::uint32_t> ids_;
};

enum class XmlNodeType { Element = 1 };

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Two documents made one after the other never share an address, so whoever replaces a
  // document can tell the new one from the one let go: the storage of a document let go is
  // released only when the next one is let go.
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer) noexcept;

  // Reads and parses the whole file. A file that does not parse (or is empty) leaves an
  // empty document; a path that cannot be read is a RunError naming it. The file is read
  // again at the document's first change (or Save); if it no longer holds what was loaded,
  // that change is a RunError saying so.
  void Load(const std::filesystem::path& path);
  // Why the last Load left an empty document: the parser's message and line (program
  // text); empty when the file parsed.
  const std::string& LoadProblem() const;

  XmlNodeList SelectNodes(std::string_view path) const;
  XmlNode SelectSingleNode(std::string_view path) const;
  XmlNode DocumentElement() const;
  // The document node itself, parent of the root element.
  XmlNode DocumentNode() const;

  XmlNode CreateElement(std::string_view name);
  // A new node of the type, outside the tree; only elements, and without a namespace, as
  // the result file needs.
  XmlNode CreateNode(XmlNodeType type, std::string_view name);

  void AppendChild(XmlNode child);  // to the document: a new root element
  void RemoveChild(XmlNode child);  // from the document

  // Writes the whole document (prolog and epilog included) in the encoding the loaded
  // document declared, through a temporary file renamed over the target. Failure is a
  // RunError naming the path; an existing file then stays untouched.
  void Save(const std::filesystem::path& path) const;

 private:
  friend class XmlNode;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tto
