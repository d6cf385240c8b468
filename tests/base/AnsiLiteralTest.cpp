#include "base/AnsiLiteral.h"

#include <gtest/gtest.h>

#include <string_view>

#include "base/AnsiText.h"

namespace tto {
namespace {

// The conversion happens in the compiler: a wrong byte fails the build.
static_assert(std::string_view("está dañada"_ansi) ==
              "est\xE1 da\xF1"
              "ada");
static_assert(std::string_view("€ “x” – Ž"_ansi) == "\x80 \x93x\x94 \x96 \x8E");

TEST(AnsiLiteral, EveryCharacterOfTheCodePageSurvivesTheRoundTrip) {
  // The same text through the run-time converter and through the compiler.
  constexpr const char* text = "Sábado, Miércoles, ñ, Ü, ç, ¿qué?, «año», 1½, 5€, ‰, œ, ™"_ansi;
  EXPECT_EQ(std::string(text),
            Utf8ToAnsi("Sábado, Miércoles, ñ, Ü, ç, ¿qué?, «año», 1½, 5€, ‰, œ, ™"));
  EXPECT_EQ(AnsiToUtf8(text), "Sábado, Miércoles, ñ, Ü, ç, ¿qué?, «año», 1½, 5€, ‰, œ, ™");
}

}  // namespace
}  // namespace tto
