#include "base/RunError.h"

#include <gtest/gtest.h>

#include <string>

namespace tto {
namespace {

// A message quoting a damaged value or a path is shown whole: a zero byte would cut it at
// the quote, an escape sequence would act on the terminal.
TEST(RunError, ControlCharactersInTheTextAreShownAsQuestionMarks) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {std::string("'\0\0\xF8\x7F' no es un valor entero v\xE1lido", 35),
       "'??\xF8?' no es un valor entero v\xE1lido"},
      {"a\x1B[2Jb\x07", "a?[2Jb?"},
      {"l\xEDnea 1\r\nl\xEDnea 2\tfin", "l\xEDnea 1\r\nl\xEDnea 2\tfin"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(RunError(c.text).what()), c.shown);
}

}  // namespace
}  // namespace tto
