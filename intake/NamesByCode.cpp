#include "intake/NamesByCode.h"

#include <utility>

namespace tto {

NamesByCode::NamesByCode(const XmlDocument& document, std::string listPath)
    : document_(document), listPath_(std::move(listPath)) {}

std::optional<std::string> NamesByCode::Find(const std::string& code) {
  if (!read_) ReadCodes();
  if (elements_.Count() < 2) return std::nullopt;
  if (const auto found = firstWithCode_.find(code); found != firstWithCode_.end()) {
    return elements_.Item(found->second).AttributeText("Denominacion");
  }
  // Raises the document service's error for the element that lacks Codigo.
  if (firstWithoutCode_) (void)elements_.Item(*firstWithoutCode_).AttributeText("Codigo");
  return std::nullopt;
}

void NamesByCode::ReadCodes() {
  read_ = true;
  elements_ = document_.SelectNodes(listPath_);
  if (elements_.Count() < 2) return;
  for (std::size_t i = 0; i < elements_.Count(); ++i) {
    const XmlNode element = elements_.Item(i);
    if (!element.HasAttribute("Codigo")) {
      firstWithoutCode_ = i;
      return;
    }
    firstWithCode_.try_emplace(element.AttributeText("Codigo"), i);
  }
}

}  // namespace tto
