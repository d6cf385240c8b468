#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/FirstMatchIndex.h"
#include "core/RunState.h"

namespace tto {

// The time-slot search of a solution row: DIASHORAST's DIHO equal to the text of DIA
// followed by the text of HORA, each trimmed.
//
// Where SOLUC holds both in numeric fields, the search is keyed by the two numbers instead:
// such a field reads as text as FloatToStr writes its number (the decimal separator is
// fixed for the run), so the text is a function of the number, equal numbers give equal
// keys, and the answer found once for a pair of numbers is the answer for every row that
// holds the same pair. The pair is the numbers' exact bits, so two numbers that merely print
// alike are only ever looked up twice, never confused. A text field is read as the text it
// holds ("01" and "1" read as the same number but are different keys): its rows are always
// searched by their texts.
class SlotLookup {
 public:
  explicit SlotLookup(FirstMatchIndex& tramos) : tramos_(tramos) {}

  // Whether the rows of this SOLUC may be searched by their numbers.
  static bool ByNumbers(const Table& soluc);

  // The slot of the current row, by the texts of its DIA and HORA.
  const std::vector<std::string>* Find(const Table& soluc);
  // The same, for a row whose DIA and HORA hold these numbers (only where ByNumbers).
  const std::vector<std::string>* Find(const Table& soluc, double dia, double hora);

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const noexcept {
      return std::hash<std::uint64_t>{}(key.first * 0x9E3779B97F4A7C15ULL ^ key.second);
    }
  };

  FirstMatchIndex& tramos_;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, const std::vector<std::string>*,
                     PairHash>
      byNumbers_;
};

// The five searches that translate a solution row back into the school file's codes.
struct SolutionLookups {
  explicit SolutionLookups(RunState& state);

  FirstMatchIndex grupos;      // GRUPOST: ABREV -> ABREV
  FirstMatchIndex materias;    // ASIGNOMT: COD -> ABREV_GESTION
  FirstMatchIndex profesores;  // PROFT: ABREV -> ABREV
  FirstMatchIndex aulas;       // AULAT: ABREV -> ABREV_GESTION
  FirstMatchIndex tramos;      // DIASHORAST: DIHO -> HORADESDE, HORAHASTA
  SlotLookup slots{tramos};    // DIASHORAST by the row's DIA and HORA
};

}  // namespace tto
