/*
 * Keeps a case-folded count of the codes given out and applies the shared code-numbering rule: a
 * taken code is renumbered first, then the long-code rule shortens it, and the final code is
 * registered.
 */
#include "intake/CodigosTabla.h"

#include "base/AnsiText.h"

namespace tto {

bool CodigosTabla::Contains(std::string_view code) const {
  return entries_.contains(AnsiFoldCase(code));
}

void CodigosTabla::Add(std::string_view code) {
  ++entries_[AnsiFoldCase(code)];
}

std::string CodigosTabla::StemWithFreeNumber(std::string_view stem) const {
  const std::string foldedStem = AnsiFoldCase(stem);
  // The cached number starts at 1 and only rises, which is sound because entries are never
  // removed.
  int& number = firstUntried_.try_emplace(foldedStem, 1).first->second;
  while (entries_.contains(foldedStem + std::to_string(number))) ++number;
  // The stem keeps its own letter case; folding is only for the lookup.
  return std::string(stem) + std::to_string(number);
}

std::string FirstTwoLastTwo(std::string_view code) {
  if (code.size() <= 4) return std::string(code);
  return std::string(code.substr(0, 2)) + std::string(code.substr(code.size() - 2));
}

std::string GiveOutCode(std::string_view code, CodigosTabla& registry, LongCodeRule rule,
                        CodeFate* fate) {
  std::string result(code);
  const bool taken = registry.Contains(result);
  // For example, if "MATH" is taken and "MAT1" is free, the result is "MAT1".
  if (taken) result = registry.StemWithFreeNumber(code.substr(0, 3));
  if (fate != nullptr) {
    fate->renumbered = taken;
    // This is judged before the long-code rule runs, so Keep never reports shortening.
    fate->shortened = result.size() > 4 && rule != LongCodeRule::Keep;
  }
  if (result.size() > 4) {
    switch (rule) {
      case LongCodeRule::Keep:
        break;
      case LongCodeRule::StemWithNumber:
        // For example, "Aula10" becomes "Au" followed by the first free number.
        result = registry.StemWithFreeNumber(std::string_view(result).substr(0, 2));
        break;
      case LongCodeRule::FirstTwoLastTwo:
        result = FirstTwoLastTwo(result);
        break;
    }
  }
  registry.Add(result);
  return result;
}

}  // namespace tto
