/*
 * Copies the text with every control byte except CR, LF and tab, and also DEL, as '?'.
 */
#include "base/RunError.h"

namespace tto {

std::string RunError::Readable(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7F) c = '?';
  }
  return text;
}

}  // namespace tto
