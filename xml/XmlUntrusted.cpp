#include "xml/XmlUntrusted.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <span>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/FileError.h"
#include "os/FileIo.h"
#include "xml/AttributeEntities.h"
#include "xml/ParseProblem.h"
#include "xml/Windows1252Codec.h"

// What a school file can try, and what stops it:
// - external entities and an external DTD (file or network): the process-wide entity
//   loader refuses every request, the parser runs with XML_PARSE_NONET and without
//   XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR and XML_PARSE_DTDVALID, so
//   nothing outside the bytes is asked for in the first place; XInclude is never run;
// - entity expansion ("billion laughs", quadratic blow-up): entities are not substituted
//   by the parser, whose own amplification checks stay on (no XML_PARSE_HUGE, which also
//   keeps its limits on name and text sizes and on nesting depth). libxml2 keeps a
//   reference to an internal entity inside an attribute value as a reference node, and
//   its own reading of such a value would expand it without any bound; so right after
//   parsing we expand those references ourselves, within a budget, and a document that
//   exceeds it counts as not parsing;
// - parser messages never reach stderr (XML_PARSE_NOERROR, XML_PARSE_NOWARNING).

namespace tto::xml {
namespace {

namespace fs = std::filesystem;

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

void IgnoreMessage(void*, const char*, ...) {}

}  // namespace

void PrepareLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    RegisterWindows1252Codec();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    xmlThrDefSetGenericErrorFunc(nullptr, IgnoreMessage);
  });
}

namespace {

[[noreturn]] void FailToRead(const fs::path& path, const std::string& reason) {
  throw RunError("No se puede leer el archivo XML '" + PathToAnsi(path) + "': " + reason);
}

// Replaces the reference nodes in one attribute's value by the plain text they stand for.
bool ResolveAttribute(xmlAttr* attribute, AttributeEntityExpander& expander) {
  if (!HoldsReference(attribute->children)) return true;
  std::string value;
  if (!AppendValue(attribute->children, &expander, value)) return false;
  xmlFreeNodeList(attribute->children);
  xmlNode* text = xmlNewDocText(attribute->doc, reinterpret_cast<const xmlChar*>(value.c_str()));
  attribute->children = text;
  attribute->last = text;
  if (text != nullptr) text->parent = reinterpret_cast<xmlNode*>(attribute);
  return text != nullptr;
}

// Walks every element (without recursion: depth is the parser's to bound, not our stack's).
bool ResolveAttributeEntities(xmlDoc* doc) {
  if (!DeclaresEntities(doc)) return true;
  AttributeEntityExpander expander(doc);
  xmlNode* node = doc->children;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE) {
      for (xmlAttr* attribute = node->properties; attribute != nullptr;
           attribute = attribute->next) {
        if (!ResolveAttribute(attribute, expander)) return false;
      }
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
    }
    while (node != nullptr && node->next == nullptr) {
      node = node->parent;
      if (node == reinterpret_cast<xmlNode*>(doc)) node = nullptr;
    }
    if (node != nullptr) node = node->next;
  }
  return true;
}

// libxml2 keeps an element's line in 16 bits. Beyond line 65535 we keep it ourselves, in
// the node's application field, taken at the same moment libxml2 takes it (the end of the
// start tag), so messages about huge school files still point at the right line.
void StartElementKeepingLine(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                             int attributeCount, int defaultedCount, const xmlChar** attributes) {
  xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                        defaultedCount, attributes);
  const auto* parser = static_cast<xmlParserCtxt*>(context);
  if (parser->node != nullptr && parser->input != nullptr && parser->input->line >= 65535) {
    parser->node->_private =
        reinterpret_cast<void*>(static_cast<std::intptr_t>(parser->input->line));
  }
}

}  // namespace

long LineOf(const xmlNode* element) {
  if (element->_private != nullptr) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(element->_private));
  }
  return element->line;
}

FileReader::FileReader(const fs::path& path) : path_(path) {
  std::uint64_t size = 0;
  try {
    files::FileForReading opened = files::OpenRegularFile(path);
    file_ = std::move(opened.file);
    size = opened.size;
  } catch (const files::FileError& error) {
    FailToRead(path, files::ReasonText(error));
  }
  if (size > INT_MAX) FailToRead(path, "es demasiado grande");  // beyond one parse
  size_ = static_cast<std::size_t>(size);
}

int FileReader::Read(char* buffer, int length) {
  if (!error_.empty()) return -1;
  try {
    const std::size_t got = file_->Read(std::span(reinterpret_cast<std::uint8_t*>(buffer),
                                                  static_cast<std::size_t>(std::max(length, 0))));
    Remember(std::string_view(buffer, got));
    return static_cast<int>(got);
  } catch (const files::FileError& error) {
    error_ = files::ReasonText(error);
    return -1;
  }
}

// The fingerprint hashes fixed blocks of the file, whatever pieces it is read in.
void FileReader::Remember(std::string_view piece) {
  if (head_.size() < kHeadSize) {
    head_.append(piece.substr(0, kHeadSize - head_.size()));
  }
  bytesRead_ += piece.size();
  while (!piece.empty()) {
    const std::size_t n = std::min(piece.size(), kBlockSize - block_.size());
    block_.append(piece.substr(0, n));
    piece.remove_prefix(n);
    if (block_.size() == kBlockSize) HashBlock();
  }
}

void FileReader::HashBlock() {
  hash_ = (hash_ ^ std::hash<std::string_view>{}(block_)) * 0x100000001B3ULL;
  block_.clear();
}

FileReader::Fingerprint FileReader::Finish() {
  if (!error_.empty()) FailToRead(path_, error_);
  if (!block_.empty()) HashBlock();
  return {bytesRead_, hash_};
}

std::string ReadWholeFile(const fs::path& path, FileReader::Fingerprint* fingerprint) {
  FileReader reader(path);
  std::string bytes;
  bytes.reserve(reader.Size());
  char buffer[1 << 16];
  for (;;) {
    const int got = reader.Read(buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const FileReader::Fingerprint read = reader.Finish();
  if (fingerprint != nullptr) *fingerprint = read;
  return bytes;
}

DocPtr ParseUntrusted(std::string_view bytes, std::string* problem) {
  PrepareLibrary();
  auto tell = [&](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return tell("el archivo está vacío"_ansi);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return tell("es demasiado grande");
  const ParserContextPtr context(xmlNewParserCtxt());
  if (context == nullptr || context->sax == nullptr) return tell("no hay memoria suficiente");
  context->sax->startElementNs = StartElementKeepingLine;
  const FirstParseError firstError(context.get());
  DocPtr doc(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               nullptr, kParseOptions));
  if (doc == nullptr) return tell(firstError.Problem());
  if (!ResolveAttributeEntities(doc.get())) {
    return tell("sus entidades se expanden más allá de lo razonable"_ansi);
  }
  return doc;
}

bool StartsWithDeclaration(std::string_view bytes) {
  // The first six characters, in the encoding the byte-order mark or the zero bytes of
  // UTF-16 show; "<?xml" must be followed by white space (<?xml-stylesheet?> is not one).
  std::size_t step = 1;
  std::size_t offset = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    offset = bytes[0] == '\xFE' ? 1 : 0;
    step = 2;
    bytes.remove_prefix(2);
  } else if (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')) {
    offset = bytes[0] == '\0' ? 1 : 0;
    step = 2;
  }
  std::string head;
  for (std::size_t i = offset; i < bytes.size() && head.size() < 6; i += step) head += bytes[i];
  return head.size() == 6 && head.starts_with("<?xml") &&
         (head[5] == ' ' || head[5] == '\t' || head[5] == '\r' || head[5] == '\n');
}

}  // namespace tto::xml
