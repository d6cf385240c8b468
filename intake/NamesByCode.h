#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "intake/BuilderReads.h"
#include "xml/XmlDocument.h"

namespace tto {

// The names of one list of the school file by their code (the list's attributes: the code,
// then the name, reads::kCodeAndName), as a scan
// from the list's first element that stops at the first match answers them: the first
// element in document order with a code names it, and a list of fewer than two elements
// names nothing.
//
// The codes are read once, on the first search, in document order as far as the first
// element that lacks Codigo. A scan never gets past that one without failing on it, so a
// code not read fails there too, with the same error.
class NamesByCode {
 public:
  NamesByCode(const XmlDocument& document, const reads::ListRead<2>& list);

  std::optional<std::string> Find(const std::string& code);

 private:
  void ReadCodes();

  const XmlDocument& document_;
  std::string_view path_;
  std::string_view codeAttribute_;
  std::string_view nameAttribute_;
  bool read_ = false;
  XmlNodeList elements_;
  std::unordered_map<std::string, std::size_t> firstWithCode_;
  std::optional<std::size_t> firstWithoutCode_;
};

}  // namespace tto
