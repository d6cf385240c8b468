#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "xml/XmlDocument.h"

namespace tto {

// The names (Denominacion) of one list of the school file by their code (Codigo), as a scan
// from the list's first element that stops at the first match answers them: the first
// element in document order with a code names it, and a list of fewer than two elements
// names nothing.
//
// The codes are read once, on the first search, in document order as far as the first
// element that lacks Codigo. A scan never gets past that one without failing on it, so a
// code not read fails there too, with the same error.
class NamesByCode {
 public:
  NamesByCode(const XmlDocument& document, std::string listPath);

  std::optional<std::string> Find(const std::string& code);

 private:
  void ReadCodes();

  const XmlDocument& document_;
  std::string listPath_;
  bool read_ = false;
  XmlNodeList elements_;
  std::unordered_map<std::string, std::size_t> firstWithCode_;
  std::optional<std::size_t> firstWithoutCode_;
};

}  // namespace tto
