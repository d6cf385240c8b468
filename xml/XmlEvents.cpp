#include "xml/XmlEvents.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/AnsiLiteral.h"
#include "xml/AttributeEntities.h"
#include "xml/ParseProblem.h"

// The events are libxml2's SAX2 callbacks on the very parser, options and entity rules
// that build the tree, so the two readings agree on every file: only the building differs.
// Element callbacks report to the sink instead of building nodes; text, references and
// CDATA inside the root are dropped; what lies outside the root (document type, comments,
// processing instructions) is still built by libxml2's own callbacks, so the document that
// comes back can be written out again exactly as the tree's would be.

namespace tto::xml {
namespace {

const char* Chars(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}

class EventParser {
 public:
  EventParser(xmlParserCtxt* context, ElementSink& sink) : context_(context), sink_(sink) {
    xmlSAXHandler* sax = context->sax;
    sax->startElementNs = OnStartElement;
    sax->endElementNs = OnEndElement;
    sax->characters = IgnoreText;
    sax->ignorableWhitespace = IgnoreText;
    sax->cdataBlock = IgnoreText;
    sax->reference = IgnoreReference;
    sax->comment = OnComment;
    sax->processingInstruction = OnProcessingInstruction;
    context->_private = this;
  }

  // An attribute's entities could not be expanded within the limits.
  bool failed() const { return failed_; }

 private:
  // The callbacks also run for the parsers libxml2 starts on an entity's replacement text;
  // those share our handlers and our _private, and are told apart by their context.
  static EventParser* Of(void* context) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    auto* self = static_cast<EventParser*>(parser->_private);
    return self != nullptr && self->context_ == parser ? self : nullptr;
  }

  static void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri, int, const xmlChar**, int attributeCount,
                             int defaultedCount, const xmlChar** attributes) {
    if (EventParser* self = Of(context)) {
      self->Start(localName, prefix, uri, attributeCount, defaultedCount, attributes);
    }
  }

  static void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    if (EventParser* self = Of(context)) {
      --self->depth_;
      if (!self->failed_) self->sink_.EndElement();
    }
  }

  static void IgnoreText(void*, const xmlChar*, int) {}
  static void IgnoreReference(void*, const xmlChar*) {}

  static void OnComment(void* context, const xmlChar* text) {
    EventParser* self = Of(context);
    if (self != nullptr && self->depth_ == 0) xmlSAX2Comment(context, text);
  }

  static void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    EventParser* self = Of(context);
    if (self != nullptr && self->depth_ == 0) xmlSAX2ProcessingInstruction(context, target, data);
  }

  // "prefix:local" whether or not the prefix is declared, as the tree names it.
  std::string_view QualifiedName(const xmlChar* localName, const xmlChar* prefix,
                                 std::string& scratch) {
    if (prefix == nullptr) return Chars(localName);
    scratch = Chars(prefix);
    scratch += ':';
    scratch += Chars(localName);
    return scratch;
  }

  void Start(const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int attributeCount,
             int defaultedCount, const xmlChar** attributes) {
    ++depth_;
    if (failed_) return;
    if (!entitiesKnown_) {
      // The document type lies wholly before the root: its entities are all known now.
      if (DeclaresEntities(context_->myDoc)) expander_.emplace(context_->myDoc);
      entitiesKnown_ = true;
    }
    // Defaults from the document type are not the element's own attributes unless the
    // parser was asked to complete them, as the tree builder drops them.
    if (defaultedCount != 0 && (context_->loadsubset & XML_COMPLETE_ATTRS) == 0) {
      attributeCount -= defaultedCount;
    }
    events_.clear();
    if (names_.size() < static_cast<std::size_t>(attributeCount)) {
      names_.resize(static_cast<std::size_t>(attributeCount));
      values_.resize(static_cast<std::size_t>(attributeCount));
    }
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      const auto at = static_cast<std::size_t>(i);
      AttributeEvent event;
      event.name = QualifiedName(attribute[0], attribute[1], names_[at]);
      const std::optional<std::string_view> value = Value(attribute[3], attribute[4], values_[at]);
      if (!value) {
        Fail();
        return;
      }
      event.value = *value;
      events_.push_back(event);
    }
    const long line = context_->input != nullptr ? context_->input->line : 0;
    sink_.StartElement(QualifiedName(localName, prefix, elementName_), line, events_);
  }

  // The value as the tree holds it: a value the parser left in its input is literal text;
  // one it rewrote (references, normalised white space) ends with a zero byte and is read
  // as libxml2 reads it into an attribute's children, then its entities expanded.
  std::optional<std::string_view> Value(const xmlChar* begin, const xmlChar* end,
                                        std::string& scratch) {
    const auto length = static_cast<std::size_t>(end - begin);
    if (*end != 0) return std::string_view(Chars(begin), length);
    if (length > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    xmlNode* children = xmlStringLenGetNodeList(context_->myDoc, begin, static_cast<int>(length));
    scratch.clear();
    const bool ok = AppendValue(
        children, HoldsReference(children) && expander_ ? &*expander_ : nullptr, scratch);
    xmlFreeNodeList(children);
    if (!ok) return std::nullopt;
    return std::string_view(scratch);
  }

  // An attribute whose entities cannot be expanded: the whole document does not parse.
  void Fail() {
    failed_ = true;
    xmlStopParser(context_);
  }

  xmlParserCtxt* context_;
  ElementSink& sink_;
  int depth_ = 0;
  bool failed_ = false;
  bool entitiesKnown_ = false;
  std::optional<AttributeEntityExpander> expander_;
  std::vector<AttributeEvent> events_;
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  std::string elementName_;
};

int ReadPiece(void* context, char* buffer, int length) {
  auto& unread = *static_cast<std::string_view*>(context);
  const std::size_t n = std::min(unread.size(), static_cast<std::size_t>(std::max(length, 0)));
  std::memcpy(buffer, unread.data(), n);
  unread.remove_prefix(n);
  return static_cast<int>(n);
}

int ReadFromFile(void* context, char* buffer, int length) {
  return static_cast<FileReader*>(context)->Read(buffer, length);
}

// The parser reads its input as it reads a file, a piece at a time, and lets go of what it
// has parsed: given the bytes at once it would first copy them whole.
DocPtr ParseEvents(xmlInputReadCallback read, void* source, ElementSink& sink,
                   std::string* problem) {
  PrepareLibrary();
  auto tell = [&](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return nullptr;
  };
  const ParserContextPtr context(xmlNewParserCtxt());
  if (context == nullptr || context->sax == nullptr) return tell("no hay memoria suficiente");
  EventParser events(context.get(), sink);
  const FirstParseError firstError(context.get());
  DocPtr doc(xmlCtxtReadIO(context.get(), read, nullptr, source, nullptr, nullptr, kParseOptions));
  context->_private = nullptr;
  if (events.failed()) return tell("sus entidades se expanden más allá de lo razonable"_ansi);
  if (doc == nullptr) return tell(firstError.Problem());
  return doc;
}

}  // namespace

DocPtr ParseUntrustedEvents(std::string_view bytes, ElementSink& sink) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  return ParseEvents(ReadPiece, &bytes, sink, nullptr);
}

DocPtr ParseUntrustedEvents(FileReader& file, ElementSink& sink, std::string* problem) {
  if (file.Size() == 0) {
    if (problem != nullptr) *problem = "el archivo está vacío"_ansi;
    return nullptr;
  }
  return ParseEvents(ReadFromFile, &file, sink, problem);
}

}  // namespace tto::xml
