#pragma once

#include <string>

#include "core/RunState.h"
#include "intake/CodigosTabla.h"
#include "xml/XmlDocument.h"

namespace tto {

// A note's example for an element of the school file (program text).
inline NoteExample ElementExample(const XmlNode& element, std::string code, std::string name,
                                  std::string detail = {}) {
  return NoteExample{element.Name(),  element.Line(),  0,
                     std::move(code), std::move(name), std::move(detail)};
}

// "pasa a 'AB1'": what a code became.
inline std::string BecomesText(const std::string& code) {
  return "pasa a '" + code + "'";
}

// Notes what the code-numbering rule did to an element's code.
inline void NoteCodeFate(RunState& state, const XmlNode& element, const CodeFate& fate,
                         const std::string& code, const std::string& name,
                         const std::string& given) {
  if (fate.renumbered) {
    state.summary.Note(NoteKind::CodeRenumbered,
                       [&] { return ElementExample(element, code, name, BecomesText(given)); });
  } else if (fate.shortened) {
    state.summary.Note(NoteKind::CodeShortened,
                       [&] { return ElementExample(element, code, name, BecomesText(given)); });
  }
}

// Notes a value longer than its field, which the table cuts.
inline void NoteCut(RunState& state, const XmlNode& element, const std::string& value,
                    std::size_t width, const std::string& name) {
  if (value.size() <= width) return;
  state.summary.Note(NoteKind::CodeCut, [&] {
    return ElementExample(element, value, name, BecomesText(value.substr(0, width)));
  });
}

}  // namespace tto
