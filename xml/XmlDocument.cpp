#include "xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "base/Trim.h"
#include "os/AtomicFile.h"
#include "xml/XmlEvents.h"
#include "xml/XmlNames.h"
#include "xml/XmlSave.h"
#include "xml/XmlTree.h"
#include "xml/XmlUntrusted.h"

// Nodes belong to the document: libxml2 frees a node with its tree, so a node the runs
// created but never attached, or removed from the tree, would leak. The document keeps
// every such detached tree top in one set, and frees them with itself. Invariant: a node
// is in the set exactly when it has no parent.
//
// A loaded document starts as a compact tree (xml/XmlTree.h) and its handles are element
// numbers. The first change reads the file again (it must still hold what was loaded) and
// parses it into libxml2's tree, with the same parser and rules, so its elements are the
// compact tree's one for one in document order; the numbers then index a table of the new
// nodes, and every handle follows.

namespace tto {
namespace {

const char* Chars(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}
const xmlChar* XmlChars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

xmlNode* AsNode(xmlDoc* doc) {
  return reinterpret_cast<xmlNode*>(doc);
}

bool IsDocumentNode(const xmlNode* node) {
  return node != nullptr &&
         (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE);
}

// The name as written in the file: "prefix:local" for a prefixed element or attribute.
// Paths and attribute names match it exactly, case included, whatever the namespace.
bool QualifiedNameIs(const xmlNode* node, std::string_view name) {
  std::string_view local(Chars(node->name));
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    const std::string_view prefix(Chars(node->ns->prefix));
    if (name.size() != prefix.size() + 1 + local.size() || !name.starts_with(prefix) ||
        name[prefix.size()] != ':') {
      return false;
    }
    name.remove_prefix(prefix.size() + 1);
  }
  return name == local;
}

std::string QualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name = Chars(node->ns->prefix);
    name += ':';
  }
  name += Chars(node->name);
  return name;
}

xmlAttr* FindAttribute(const xmlNode* element, std::string_view name) {
  for (xmlAttr* attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (QualifiedNameIs(reinterpret_cast<const xmlNode*>(attribute), name)) return attribute;
  }
  return nullptr;
}

// An attribute's value in UTF-8. Entity references were expanded when the file was read,
// so the value is its text nodes.
std::string AttributeValue(const xmlAttr* attribute) {
  std::string value;
  for (const xmlNode* child = attribute->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE && child->content != nullptr) value += Chars(child->content);
  }
  return value;
}

// An absolute ("/Centro/Aulas/Aula") or relative ("Aulas/Aula") element path: names
// separated by '/'. Anything else of XPath is refused, so a mistyped path fails loudly.
std::vector<std::string_view> StepsOf(std::string_view path) {
  std::vector<std::string_view> steps;
  std::string_view rest = path;
  if (rest.starts_with('/')) rest.remove_prefix(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    constexpr std::string_view kNotInNames = "*[]@()=|\"' \t,<>!$";
    const bool plainName = !step.empty() && step != "." && step != ".." &&
                           step.find_first_of(kNotInNames) == std::string_view::npos &&
                           step.find('\0') == std::string_view::npos;
    if (!plainName) {
      throw RunError("Ruta XML no admitida: '" + std::string(path) + "'");
    }
    steps.push_back(step);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
    if (rest.empty()) throw RunError("Ruta XML no admitida: '" + std::string(path) + "'");
  }
  return steps;
}

// Level by level: the elements of one level are in document order, so the children of
// each, taken in turn, are too. Every node is looked at once at most: linear.
std::vector<xmlNode*> Select(xmlNode* start, const std::vector<std::string_view>& steps) {
  std::vector<xmlNode*> level;
  if (start == nullptr || steps.empty()) return level;
  level.push_back(start);
  std::vector<xmlNode*> next;
  for (const std::string_view step : steps) {
    next.clear();
    for (xmlNode* node : level) {
      for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && QualifiedNameIs(child, step)) next.push_back(child);
      }
    }
    level.swap(next);
    if (level.empty()) break;
  }
  return level;
}

std::vector<std::uint32_t> SelectInTree(const xml::XmlTree& tree, xml::XmlTree::Id start,
                                        const std::vector<std::string_view>& steps) {
  using Id = xml::XmlTree::Id;
  std::vector<Id> level;
  if (steps.empty()) return level;
  level.push_back(start);
  std::vector<Id> next;
  for (const std::string_view step : steps) {
    const std::optional<Id> name = tree.FindName(step);
    if (!name) return {};
    next.clear();
    for (const Id node : level) {
      for (Id child = tree.FirstChild(node); child != xml::XmlTree::kNone;
           child = tree.NextSibling(child)) {
        if (tree.NameOf(child) == *name) next.push_back(child);
      }
    }
    level.swap(next);
    if (level.empty()) break;
  }
  return level;
}

// The elements of a document in document order, the document node first.
std::vector<xmlNode*> ElementsInOrder(xmlDoc* doc) {
  std::vector<xmlNode*> elements{AsNode(doc)};
  std::vector<xmlNode*> pending;
  for (xmlNode* child = doc->last; child != nullptr; child = child->prev) pending.push_back(child);
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    if (node->type != XML_ELEMENT_NODE) continue;
    elements.push_back(node);
    for (xmlNode* child = node->last; child != nullptr; child = child->prev) {
      pending.push_back(child);
    }
  }
  return elements;
}

}  // namespace

struct XmlDocument::Impl {
  // libxml2's tree: a new document, or a loaded one once changed (null before).
  xmlDoc* doc = nullptr;
  // Whether Save writes an XML declaration: the loaded file had one, or the document is new.
  bool writesDeclaration = true;
  std::unordered_set<xmlNode*> detached;
  // A loaded document until its first change: its compact tree, and the file it was read
  // from with what that held, to read again at the first change.
  std::unique_ptr<xml::XmlTree> tree;
  std::filesystem::path path;
  xml::FileReader::Fingerprint loaded;
  // After that change: the node of each element number of the compact tree.
  std::vector<xmlNode*> nodesById;
  std::string loadProblem;  // why the last Load left an empty document

  Impl() { Reset(NewDocument(), true); }
  ~Impl() { Release(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  static xmlDoc* NewDocument() {
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc == nullptr) throw RunError("No se puede crear el documento XML");
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    return doc;
  }

  void Reset(xmlDoc* replacement, bool declaration) {
    Release();
    doc = replacement;
    writesDeclaration = declaration;
  }

  // libxml2's tree of the document, built at the first need from the file read again. The
  // compact tree holds only what the runs read, not the file's white space, text and
  // comments that a saved document keeps; and keeping the bytes would double what a loaded
  // document costs for the sake of a change the runs never make.
  xmlDoc* Tree() {
    if (tree == nullptr) return doc;
    xml::FileReader::Fingerprint again;
    const std::string bytes = xml::ReadWholeFile(path, &again);
    if (!(again == loaded)) {
      throw RunError("El archivo XML '" + PathToAnsi(path) +
                     "' ha cambiado desde que se leyó: no se puede modificar el documento"_ansi);
    }
    xml::DocPtr parsed = xml::ParseUntrusted(bytes);
    std::vector<xmlNode*> elements =
        parsed != nullptr ? ElementsInOrder(parsed.get()) : std::vector<xmlNode*>();
    if (elements.size() != tree->ElementCount()) {
      // The same bytes through the same parser: never, short of running out of memory.
      throw RunError("No se puede modificar el documento XML cargado");
    }
    doc = parsed.release();
    nodesById = std::move(elements);
    tree.reset();
    return doc;
  }

  xmlNode* NodeById(std::uint32_t id) {
    Tree();
    return id < nodesById.size() ? nodesById[id] : nullptr;
  }

  // Appends child, an element of this document, as the last child of parent. Appending an
  // attached node moves it.
  void Append(xmlNode* parent, xmlNode* child, bool sameDocument) {
    if (child == nullptr || !sameDocument || IsDocumentNode(child) || child->doc != doc) {
      throw RunError("El nodo XML que se añade no es un elemento de este documento"_ansi);
    }
    for (const xmlNode* above = parent; above != nullptr; above = above->parent) {
      if (above == child) {
        throw RunError("No se puede añadir el elemento '"_ansi + Utf8ToAnsi(QualifiedName(child)) +
                       "' dentro de sí mismo"_ansi);
      }
    }
    if (IsDocumentNode(parent)) {
      const xmlNode* root = xmlDocGetRootElement(doc);
      if (root != nullptr && root != child) {
        throw RunError("El documento XML ya tiene el elemento raíz '"_ansi +
                       Utf8ToAnsi(QualifiedName(root)) + "'");
      }
    }
    if (child->parent != nullptr) {
      xmlUnlinkNode(child);
    } else {
      detached.erase(child);
    }
    xmlAddChild(parent, child);
  }

  void Remove(xmlNode* parent, xmlNode* child) {
    if (child == nullptr || child->parent != parent) {
      const std::string parentName =
          IsDocumentNode(parent) ? "#document" : Utf8ToAnsi(QualifiedName(parent));
      throw RunError("El nodo XML que se quita no es hijo de '" + parentName + "'");
    }
    xmlUnlinkNode(child);
    detached.insert(child);
  }

  // Detached trees first: their names may live in the document's dictionary.
  void Release() {
    for (xmlNode* node : detached) xmlFreeNode(node);
    detached.clear();
    if (doc != nullptr) xmlFreeDoc(doc);
    doc = nullptr;
    tree.reset();
    nodesById.clear();
  }
};

namespace {

// Attribute text of a UTF-8 value: trimming bytes at or below the blank trims exactly the
// characters at or below U+0020, as every byte of a multi-byte sequence is above 0x7F; and
// no character above U+0020 becomes such a byte in program text, so trimming before the
// conversion trims what trimming after it would.
std::string_view TrimmedUtf8(std::string_view value) {
  return Trimmed(value, [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace

// ---- XmlNode

bool XmlNode::InTree() const {
  return node_ == nullptr && id_ != kNoId && document_ != nullptr &&
         document_->impl_->tree != nullptr;
}

xmlNode* XmlNode::Node() const {
  if (node_ != nullptr || id_ == kNoId || document_ == nullptr) return node_;
  return document_->impl_->NodeById(id_);
}

bool XmlNode::operator==(const XmlNode& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  if (document_ != other.document_) return false;
  if (InTree()) return id_ == other.id_;
  return Node() == other.Node();
}

std::string XmlNode::Name() const {
  if (IsNull()) return {};
  if (InTree()) {
    if (id_ == xml::XmlTree::kDocument) return "#document";
    return Utf8ToAnsi(document_->impl_->tree->Name(id_));
  }
  const xmlNode* node = Node();
  if (IsDocumentNode(node)) return "#document";
  return Utf8ToAnsi(QualifiedName(node));
}

XmlNode XmlNode::ParentNode() const {
  if (IsNull()) return {};
  if (InTree()) {
    const xml::XmlTree::Id parent = document_->impl_->tree->Parent(id_);
    if (parent == xml::XmlTree::kNone) return {};
    return XmlNode(document_, parent);
  }
  const xmlNode* node = Node();
  if (node->parent == nullptr) return {};
  return XmlNode(document_, node->parent);
}

long XmlNode::Line() const {
  if (IsNull()) return 0;
  if (InTree()) return document_->impl_->tree->Line(id_);
  const xmlNode* node = Node();
  if (IsDocumentNode(node)) return 0;
  return xml::LineOf(node);
}

bool XmlNode::HasAttribute(std::string_view name) const {
  if (IsNull()) return false;
  if (InTree()) {
    return id_ != xml::XmlTree::kDocument &&
           document_->impl_->tree->Attribute(id_, name).has_value();
  }
  const xmlNode* node = Node();
  return node->type == XML_ELEMENT_NODE && FindAttribute(node, name) != nullptr;
}

std::string_view XmlNode::RequireAttribute(std::string_view name, std::string& storage) const {
  const bool inTree = InTree();
  const xmlNode* node = inTree ? nullptr : Node();
  const bool element =
      inTree ? id_ != xml::XmlTree::kDocument : node != nullptr && node->type == XML_ELEMENT_NODE;
  if (!element) {
    throw RunError("No existe el elemento del que leer el atributo '" + std::string(name) + "'");
  }
  if (inTree) {
    if (const auto value = document_->impl_->tree->Attribute(id_, name)) return *value;
  } else if (const xmlAttr* attribute = FindAttribute(node, name)) {
    storage = AttributeValue(attribute);
    return storage;
  }
  throw xml::MissingAttribute(name, Name(), Line());
}

std::string XmlNode::AttributeText(std::string_view name) const {
  std::string storage;
  // Most values are plain ASCII, which is program text as it stands.
  const std::string_view value = TrimmedUtf8(RequireAttribute(name, storage));
  const bool ascii = std::all_of(value.begin(), value.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::string(value) : Utf8ToAnsi(value);
}

std::string XmlNode::AttributeTextUtf8(std::string_view name) const {
  std::string storage;
  return std::string(TrimmedUtf8(RequireAttribute(name, storage)));
}

void XmlNode::SetAttribute(std::string_view name, std::string_view ansiValue) {
  xmlNode* node = Node();
  if (node == nullptr || node->type != XML_ELEMENT_NODE) {
    throw RunError("No existe el elemento en el que escribir el atributo '" + std::string(name) +
                   "'");
  }
  xml::RequireName(name, "atributo");
  // xmlSetProp stores the value as plain text (no entity parsing) and keeps the place of
  // an attribute already set; a new one goes after the others.
  if (xmlSetProp(node, XmlChars(std::string(name)), XmlChars(xml::ToXmlText(ansiValue))) ==
      nullptr) {
    throw RunError("No se puede escribir el atributo '" + std::string(name) + "'");
  }
}

XmlNodeList XmlNode::SelectNodes(std::string_view path) const {
  if (document_ == nullptr) return {};
  if (path.starts_with('/')) return document_->SelectNodes(path);
  XmlNodeList list;
  list.document_ = document_;
  const std::vector<std::string_view> steps = StepsOf(path);
  if (IsNull()) return list;
  if (InTree()) {
    list.ids_ = SelectInTree(*document_->impl_->tree, id_, steps);
  } else {
    list.nodes_ = Select(Node(), steps);
  }
  return list;
}

XmlNode XmlNode::SelectSingleNode(std::string_view path) const {
  const XmlNodeList list = SelectNodes(path);
  return list.Count() > 0 ? list.Item(0) : XmlNode();
}

void XmlNode::AppendChild(XmlNode child) {
  if (document_ == nullptr || IsNull()) {
    throw RunError("No existe el nodo XML al que añadir"_ansi);
  }
  document_->impl_->Tree();
  document_->impl_->Append(Node(), child.Node(), child.document_ == document_);
}

void XmlNode::RemoveChild(XmlNode child) {
  if (document_ == nullptr || IsNull()) {
    throw RunError("No existe el nodo XML del que quitar");
  }
  document_->impl_->Tree();
  document_->impl_->Remove(Node(), child.Node());
}

// ---- XmlNodeList

XmlNode XmlNodeList::Item(std::size_t index) const {
  if (index < ids_.size()) return XmlNode(document_, ids_[index]);
  if (index < nodes_.size()) return XmlNode(document_, nodes_[index]);
  return {};
}

// ---- XmlDocument

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

namespace {
std::atomic<void*> retiredDocument{nullptr};
}  // namespace

void* XmlDocument::operator new(std::size_t size) {
  return ::operator new(size);
}

void XmlDocument::operator delete(void* pointer) noexcept {
  ::operator delete(retiredDocument.exchange(pointer));
}

void XmlDocument::Load(const std::filesystem::path& path) {
  xml::FileReader reader(path);
  auto tree = std::make_unique<xml::XmlTree>(reader.Size());
  impl_->loadProblem.clear();
  const bool parsed = xml::ParseUntrustedEvents(reader, *tree, &impl_->loadProblem) != nullptr;
  const xml::FileReader::Fingerprint loaded = reader.Finish();
  if (!parsed) {
    if (impl_->loadProblem.empty()) impl_->loadProblem = "no es un documento XML válido"_ansi;
    // Not a document: empty, every selection empty, as the Windows component leaves it.
    xml::DocPtr empty(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (empty == nullptr) throw RunError("No se puede crear el documento XML");
    impl_->Reset(empty.release(), true);
    return;
  }
  impl_->Reset(nullptr, xml::StartsWithDeclaration(reader.Head()));
  impl_->tree = std::move(tree);
  impl_->path = path;
  impl_->loaded = loaded;
}

const std::string& XmlDocument::LoadProblem() const {
  return impl_->loadProblem;
}

XmlNodeList XmlDocument::SelectNodes(std::string_view path) const {
  XmlNodeList list;
  list.document_ = const_cast<XmlDocument*>(this);
  const std::vector<std::string_view> steps = StepsOf(path);
  if (impl_->tree != nullptr) {
    list.ids_ = SelectInTree(*impl_->tree, xml::XmlTree::kDocument, steps);
  } else {
    list.nodes_ = Select(AsNode(impl_->doc), steps);
  }
  return list;
}

XmlNode XmlDocument::SelectSingleNode(std::string_view path) const {
  const XmlNodeList list = SelectNodes(path);
  return list.Count() > 0 ? list.Item(0) : XmlNode();
}

XmlNode XmlDocument::DocumentElement() const {
  auto* self = const_cast<XmlDocument*>(this);
  if (impl_->tree != nullptr) {
    const xml::XmlTree::Id root = impl_->tree->FirstChild(xml::XmlTree::kDocument);
    if (root == xml::XmlTree::kNone) return XmlNode(self, static_cast<xmlNode*>(nullptr));
    return XmlNode(self, root);
  }
  return XmlNode(self, xmlDocGetRootElement(impl_->doc));
}

XmlNode XmlDocument::DocumentNode() const {
  auto* self = const_cast<XmlDocument*>(this);
  if (impl_->tree != nullptr) return XmlNode(self, xml::XmlTree::kDocument);
  return XmlNode(self, AsNode(impl_->doc));
}

XmlNode XmlDocument::CreateElement(std::string_view name) {
  xml::RequireName(name, "elemento");
  xmlNode* node = xmlNewDocNode(impl_->Tree(), nullptr, XmlChars(std::string(name)), nullptr);
  if (node == nullptr) throw RunError("No se puede crear el elemento '" + std::string(name) + "'");
  impl_->detached.insert(node);
  return XmlNode(this, node);
}

XmlNode XmlDocument::CreateNode(XmlNodeType type, std::string_view name) {
  if (type != XmlNodeType::Element) throw RunError("Tipo de nodo XML no admitido");
  return CreateElement(name);
}

void XmlDocument::AppendChild(XmlNode child) {
  impl_->Append(AsNode(impl_->Tree()), child.Node(), child.document_ == this);
}

void XmlDocument::RemoveChild(XmlNode child) {
  impl_->Remove(AsNode(impl_->Tree()), child.Node());
}

void XmlDocument::Save(const std::filesystem::path& path) const {
  const xml::SavedDocument saved = xml::SerializeDocument(impl_->Tree(), impl_->writesDeclaration);
  WriteFileAtomically(path, saved.bytes, "No se puede guardar el archivo XML '%s'");
}

}  // namespace tto
