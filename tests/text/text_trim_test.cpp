/*
 * Runs Trim, TrimLeft and TrimRight over one table and checks that they cut only the characters
 * given as blanks, and only at the ends.
 */
#include "text/text_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

TEST(TextTrim, CutsOnlyTheGivenBlanksAtTheEnds) {
  struct Case {
    std::string in, blanks, both, left, right;
  };
  // The last row passes explicit lengths because a string built from the literal alone would stop
  // at the NUL, which must survive as ordinary text.
  const Case cases[] = {
      {"", " ", "", "", ""},
      {"    ", " ", "", "", ""},
      {"abc", " ", "abc", "abc", "abc"},
      {"  a b  ", " ", "a b", "a b  ", "  a b"},
      {"\t a \t", " ", "\t a \t", "\t a \t", "\t a \t"},
      {"\t a \t", " \t", "a", "a \t", "\t a"},
      {" x", " ", "x", "x", " x"},
      {"x ", " ", "x", "x ", "x"},
      {std::string(" \0 ", 3), " ", std::string("\0", 1), std::string("\0 ", 2), std::string(" \0", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in, c.blanks), c.both) << '"' << c.in << '"';
    EXPECT_EQ(TrimLeft(c.in, c.blanks), c.left) << '"' << c.in << '"';
    EXPECT_EQ(TrimRight(c.in, c.blanks), c.right) << '"' << c.in << '"';
  }
}

}  // namespace
}  // namespace tavo
