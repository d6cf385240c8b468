#include "xml/XmlStreamWriter.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>

#include <exception>
#include <optional>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/AtomicFile.h"
#include "xml/XmlDocumentFrameImpl.h"
#include "xml/XmlNames.h"
#include "xml/XmlSave.h"
#include "xml/XmlUntrusted.h"

// The markup is written as libxml2's format output writes a tree whose elements hold only
// elements: each child on a line of its own, indented two blanks a level, an element
// without children as <name .../>, a newline after the root. Attribute values are escaped
// as libxml2 escapes them for a document that names its encoding (the five markup
// characters, and tab, line feed and carriage return as character references), then go
// through libxml2's own converter for the document's encoding, which writes a character
// the encoding lacks as a decimal reference: the same bytes Save writes.

namespace tto {
namespace {

// Appends program text as an escaped attribute value in UTF-8.
void AppendAttributeValue(std::string& out, std::string_view ansi) {
  bool plain = true;
  for (const char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '<' || c == '>' || c == '&') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out += ansi;
    return;
  }
  for (const char c : xml::ToXmlText(ansi)) {
    switch (c) {
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
}

// UTF-8 markup to the file in the document's encoding. libxml2's save converts only where
// the encoding is neither UTF-8 nor ASCII (it then writes UTF-8 as it stands); so do we.
class EncodedOutput {
 public:
  EncodedOutput(const std::string& encoding, AtomicFileWriter& file) : file_(file) {
    const xmlCharEncoding known = xmlParseCharEncoding(encoding.c_str());
    if (known == XML_CHAR_ENCODING_UTF8 || known == XML_CHAR_ENCODING_NONE ||
        known == XML_CHAR_ENCODING_ASCII) {
      return;
    }
    xml::PrepareLibrary();
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (handler == nullptr) return;  // the prolog was written as UTF-8 then
    buffer_ = xmlOutputBufferCreateIO(Deliver, nullptr, this, handler);
    if (buffer_ == nullptr) throw RunError("No se puede crear el conversor de " + encoding);
    // A converter starts with what opens its output (a byte-order mark): the prolog has it.
    xmlOutputBufferFlush(buffer_);
    started_ = true;
  }
  ~EncodedOutput() {
    if (buffer_ != nullptr) {
      started_ = false;  // nothing more reaches the file once the writer gives up
      xmlOutputBufferClose(buffer_);
    }
  }
  EncodedOutput(const EncodedOutput&) = delete;
  EncodedOutput& operator=(const EncodedOutput&) = delete;

  void Write(std::string_view utf8) {
    if (buffer_ == nullptr) {
      file_.Write(utf8);
      return;
    }
    const int written = xmlOutputBufferWrite(buffer_, static_cast<int>(utf8.size()), utf8.data());
    Check(written);
  }

  void Flush() {
    if (buffer_ != nullptr) Check(xmlOutputBufferFlush(buffer_));
  }

 private:
  static int Deliver(void* context, const char* bytes, int length) {
    auto* self = static_cast<EncodedOutput*>(context);
    if (!self->started_) return length;
    try {
      self->file_.Write(std::string_view(bytes, static_cast<std::size_t>(length)));
      return length;
    } catch (...) {
      self->error_ = std::current_exception();
      return -1;
    }
  }

  void Check(int result) {
    if (error_) std::rethrow_exception(error_);
    if (result < 0) throw RunError("No se puede convertir el texto al escribir el documento XML");
  }

  AtomicFileWriter& file_;
  xmlOutputBuffer* buffer_ = nullptr;
  bool started_ = false;
  std::exception_ptr error_;
};

}  // namespace

XmlElementShape::XmlElementShape(std::string_view name,
                                 std::span<const std::string_view> attributeNames) {
  xml::RequireName(name, "elemento");
  openMarkup_ = "<" + std::string(name);
  for (const std::string_view attribute : attributeNames) {
    xml::RequireName(attribute, "atributo");
    attributeMarkup_.push_back(" " + std::string(attribute) + "=\"");
  }
}

struct XmlStreamWriter::Impl {
  struct Open {
    std::string name;
    bool hasChildren = false;
  };

  Impl(const XmlDocumentFrame& frame, std::filesystem::path target, std::string_view failureText)
      : file(std::move(target), failureText) {
    xml::SavedDocument outside =
        xml::SerializeDocument(frame.Inside().outside.get(), frame.Inside().writesDeclaration);
    prolog = std::move(outside.bytes);
    encoding = std::move(outside.encoding);
  }

  // What lies before the root goes out before the root's first byte, already encoded.
  EncodedOutput& Output() {
    if (!output) {
      file.Write(prolog);
      std::string().swap(prolog);
      output.emplace(encoding, file);
    }
    return *output;
  }

  // Before a child of the innermost open element: that element's start tag is closed.
  void BeforeChild() {
    if (open.empty()) {
      if (rootWritten) throw RunError("El documento XML ya tiene el elemento raíz"_ansi);
      rootWritten = true;
      return;
    }
    if (!open.back().hasChildren) {
      markup += ">\n";
      open.back().hasChildren = true;
    }
    markup.append(2 * open.size(), ' ');
  }

  void AfterElement() {
    if (!open.empty()) markup += '\n';
    Output().Write(markup);
    markup.clear();
  }

  AtomicFileWriter file;
  std::string prolog;
  std::string encoding;
  std::optional<EncodedOutput> output;
  std::vector<Open> open;
  bool rootWritten = false;
  std::string markup;  // the element being written, in UTF-8
};

XmlStreamWriter::XmlStreamWriter(const XmlDocumentFrame& frame, std::filesystem::path target,
                                 std::string_view failureText)
    : impl_(std::make_unique<Impl>(frame, std::move(target), failureText)) {}

XmlStreamWriter::~XmlStreamWriter() = default;

void XmlStreamWriter::StartElement(std::string_view name,
                                   std::span<const XmlAttribute> attributes) {
  xml::RequireName(name, "elemento");
  for (const auto& [attribute, value] : attributes) xml::RequireName(attribute, "atributo");
  Impl& impl = *impl_;
  impl.BeforeChild();
  impl.markup += '<';
  impl.markup += name;
  for (const auto& [attribute, value] : attributes) {
    impl.markup += ' ';
    impl.markup += attribute;
    impl.markup += "=\"";
    AppendAttributeValue(impl.markup, value);
    impl.markup += '"';
  }
  impl.open.push_back({std::string(name), false});
  impl.Output().Write(impl.markup);
  impl.markup.clear();
}

void XmlStreamWriter::AppendElement(const XmlElementShape& shape,
                                    std::span<const std::string_view> values) {
  if (values.size() != shape.AttributeCount()) {
    throw RunError("El elemento XML no tiene tantos atributos");
  }
  Impl& impl = *impl_;
  impl.BeforeChild();
  impl.markup += shape.openMarkup_;
  for (std::size_t i = 0; i < values.size(); ++i) {
    impl.markup += shape.attributeMarkup_[i];
    AppendAttributeValue(impl.markup, values[i]);
    impl.markup += '"';
  }
  impl.markup += "/>";
  impl.AfterElement();
}

void XmlStreamWriter::EndElement() {
  Impl& impl = *impl_;
  if (impl.open.empty()) throw RunError("No hay elemento XML abierto que cerrar");
  const Impl::Open element = std::move(impl.open.back());
  impl.open.pop_back();
  if (element.hasChildren) {
    impl.markup.append(2 * impl.open.size(), ' ');
    impl.markup += "</";
    impl.markup += element.name;
    impl.markup += '>';
  } else {
    impl.markup += "/>";
  }
  impl.AfterElement();
}

void XmlStreamWriter::Commit() {
  Impl& impl = *impl_;
  while (!impl.open.empty()) EndElement();
  // Every node outside the root ends with a newline, the root too.
  if (impl.rootWritten) impl.Output().Write("\n");
  impl.Output().Flush();
  impl.file.Commit();
}

}  // namespace tto
