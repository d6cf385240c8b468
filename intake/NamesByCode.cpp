/*
 * Looks names up by code in one school-file list: the first Find reads the list once, mapping each
 * code to the index of its first element, and later Finds use that map.
 */
#include "intake/NamesByCode.h"

namespace tto {

NamesByCode::NamesByCode(const XmlDocument& document, const reads::ListRead<2>& list)
    : document_(document),
      path_(list.path),
      codeAttribute_(list.attributes[0]),
      nameAttribute_(list.attributes[1]) {}

std::optional<std::string> NamesByCode::Find(const std::string& code) {
  if (!read_) ReadCodes();
  if (elements_.Count() < 2) return std::nullopt;
  if (const auto found = firstWithCode_.find(code); found != firstWithCode_.end()) {
    return elements_.Item(found->second).AttributeText(nameAttribute_);
  }
  // Raises the document service's error for the element that lacks Codigo.
  if (firstWithoutCode_) (void)elements_.Item(*firstWithoutCode_).AttributeText(codeAttribute_);
  return std::nullopt;
}

void NamesByCode::ReadCodes() {
  read_ = true;
  elements_ = document_.SelectNodes(path_);
  if (elements_.Count() < 2) return;
  for (std::size_t i = 0; i < elements_.Count(); ++i) {
    const XmlNode element = elements_.Item(i);
    if (!element.HasAttribute(codeAttribute_)) {
      firstWithoutCode_ = i;
      // Codes after an element without one stay unread.
      return;
    }
    // try_emplace keeps the earlier index, so a code found at elements 0 and 3 is named by element
    // 0.
    firstWithCode_.try_emplace(element.AttributeText(codeAttribute_), i);
  }
}

}  // namespace tto
