#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "intake/TextPiece.h"

// The time-slot builder lists every session as one text, its slot entry: the day's digit,
// the start and end times as the school file gives them, a blank and both times again,
// "1" "08:00" "09:00" " " "08:00-09:00". Sorting the entries as texts sorts the slots by
// day, start and end; the table's fields are then cut from each entry at fixed positions,
// which hold HH:MM times only where the school file's times are HH:MM. `check` builds and
// cuts the same entries to find every time the intake would stop at.

namespace tto::slot_entry {

struct Piece {
  std::size_t index;  // from 1, as TextPiece counts
  std::size_t count;
};

inline constexpr Piece kDay{1, 1};
inline constexpr Piece kStart{2, 5};    // HORADESDE
inline constexpr Piece kEnd{7, 5};      // HORAHASTA
inline constexpr Piece kTimes{13, 11};  // TEXTOHOR
inline constexpr Piece kStartHour{2, 2};
inline constexpr Piece kStartMinute{5, 2};
inline constexpr Piece kEndHour{7, 2};
inline constexpr Piece kEndMinute{10, 2};
// The pieces that convert to integers for MINUTOS, in their order in the entry.
inline constexpr Piece kTimeNumbers[] = {kStartHour, kStartMinute, kEndHour, kEndMinute};

inline std::string Make(char dayDigit, std::string_view start, std::string_view end) {
  std::string entry;
  entry.reserve(2 + 2 * (start.size() + end.size()) + 1);
  entry += dayDigit;
  entry.append(start).append(end);
  entry += ' ';
  entry.append(start).append(1, '-').append(end);
  return entry;
}

inline std::string_view Cut(std::string_view entry, Piece piece) {
  return TextPiece(entry, piece.index, piece.count);
}

}  // namespace tto::slot_entry
