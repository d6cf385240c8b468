#pragma once

#include <array>

#include "base/AnsiLiteral.h"

// The days of the week as each side names them: the school file and the result file by
// their Spanish initial, Velmora's tables by their number from Monday = 1, the time-slot
// table also by their name. The intake, `check` and the return read them from here, so the
// three can never disagree on a letter.

namespace tto {

struct Weekday {
  char letter;       // Dia of a Sesion, dia of an actividad
  int number;        // Velmora's DIA
  const char* name;  // TEXTODIA (program text)
};

inline constexpr std::array<Weekday, 7> kWeek = {{
    {'L', 1, "Lunes"},
    {'M', 2, "Martes"},
    {'X', 3, "Miércoles"_ansi},
    {'J', 4, "Jueves"},
    {'V', 5, "Viernes"},
    {'S', 6, "Sábado"_ansi},
    {'D', 7, "Domingo"},
}};

// The day with this initial, or none.
constexpr const Weekday* WeekdayByLetter(char letter) {
  for (const Weekday& day : kWeek) {
    if (day.letter == letter) return &day;
  }
  return nullptr;
}

// The day with this number, or none.
constexpr const Weekday* WeekdayByNumber(int number) {
  for (const Weekday& day : kWeek) {
    if (day.number == number) return &day;
  }
  return nullptr;
}

}  // namespace tto
