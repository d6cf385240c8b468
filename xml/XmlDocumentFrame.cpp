/*
 * Reads a file's frame by streaming the parser's events into a RootCatcher that fills an Impl, and
 * keeps the document outside the root that the parse hands back. Read calls Finish on the reader
 * before it judges the result. A null result throws away everything the catcher gathered and
 * returns an empty document in its place. The accessors convert the stored UTF-8 to program text
 * on each call.
 */
#include "xml/XmlDocumentFrame.h"

#include <utility>

#include "base/AnsiText.h"
#include "base/RunError.h"
#include "xml/XmlDocumentFrameImpl.h"
#include "xml/XmlEvents.h"
#include "xml/XmlNames.h"

namespace tto {
namespace {

// Keeps the root element's name and attributes and lets every other element pass.
class RootCatcher final : public xml::ElementSink {
 public:
  explicit RootCatcher(XmlDocumentFrame::Impl& frame) : frame_(frame) {}

  void StartElement(std::string_view name, long line,
                    std::span<const xml::AttributeEvent> attributes) override {
    // depth_ is 1, checked before the increment, only for a direct child of the root. For
    // <A><B/><C/></A>, B and C are noted at depth 1, and their two names leave rootChildrenName
    // empty.
    if (depth_ == 1) NoteChild(name);
    if (depth_++ != 0) return;
    frame_.hasRoot = true;
    frame_.rootName = name;
    frame_.rootLine = line;
    for (const xml::AttributeEvent& attribute : attributes) {
      frame_.rootAttributes.emplace_back(attribute.name, attribute.value);
    }
  }
  void EndElement() override { --depth_; }

 private:
  // Keeps the one name every child of the root has had so far; children of two names
  // leave none.
  void NoteChild(std::string_view name) {
    if (mixedChildren_) return;
    if (!seenChild_) {
      seenChild_ = true;
      frame_.rootChildrenName = name;
    } else if (frame_.rootChildrenName != name) {
      mixedChildren_ = true;
      frame_.rootChildrenName.clear();
    }
  }

  XmlDocumentFrame::Impl& frame_;
  int depth_ = 0;
  bool seenChild_ = false;
  bool mixedChildren_ = false;
};

}  // namespace

XmlDocumentFrame::XmlDocumentFrame(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XmlDocumentFrame::~XmlDocumentFrame() = default;
XmlDocumentFrame::XmlDocumentFrame(XmlDocumentFrame&&) noexcept = default;
XmlDocumentFrame& XmlDocumentFrame::operator=(XmlDocumentFrame&&) noexcept = default;

XmlDocumentFrame XmlDocumentFrame::Read(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  {
    xml::FileReader reader(path);
    RootCatcher catcher(*impl);
    impl->outside = xml::ParseUntrustedEvents(reader, catcher);
    // Finish runs before outside is judged: a null result means an unparsable file only once
    // Finish has raised no error.
    reader.Finish();
    impl->writesDeclaration = xml::StartsWithDeclaration(reader.Head());
  }
  if (impl->outside == nullptr) {
    // Not a document: nothing of what the events gave counts.
    auto empty = std::make_unique<Impl>();
    // A fresh Impl leaves hasRoot, the name and the attributes at their defaults, so no returned
    // frame has a null outside.
    empty->outside.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (empty->outside == nullptr) throw RunError("No se puede crear el documento XML");
    return XmlDocumentFrame(std::move(empty));
  }
  return XmlDocumentFrame(std::move(impl));
}

bool XmlDocumentFrame::HasRoot() const {
  return impl_->hasRoot;
}

std::string XmlDocumentFrame::RootName() const {
  return Utf8ToAnsi(impl_->rootName);
}

std::string XmlDocumentFrame::RootChildrenName() const {
  return Utf8ToAnsi(impl_->rootChildrenName);
}

std::string XmlDocumentFrame::RootAttributeText(std::string_view name) const {
  for (const auto& [attribute, value] : impl_->rootAttributes) {
    if (attribute == name) return TrimAttributeText(Utf8ToAnsi(value));
  }
  // With no root, rootLine stays 0, so the message leaves out the line.
  throw xml::MissingAttribute(name, RootName(), impl_->rootLine);
}

}  // namespace tto
