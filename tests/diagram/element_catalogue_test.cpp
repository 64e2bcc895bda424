#include "diagram/element_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>


namespace tavo {
namespace {

struct TextCase {
  double value;
  const char* text;
};

TEST(ParamNumberText, FixedAndEngineeringForms) {
  const TextCase cases[] = {
      {1.0, "  1.0000000000"},
      {-2.0, " -2.0000000000"},
      {0.001, "  0.0010000000"},
      {10000.0, "10000.0000000000"},
      {12345.0, " 12.3450000000 E3"},
      {-12345.0, "-12.3450000000 E3"},
      {10001.0, " 10.0010000000 E3"},
      {0.0005, "500.0000000000 E-6"},
      {0.00005, " 50.0000000000 E-6"},
      {0.0, "  0.0000000000 E0"},
      {2.5e7, " 25.0000000000 E6"},
      {1e-300, "  1.0000000000 E-300"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ParamNumberText(c.value), c.text) << c.value;
}

TEST(ParamNumberText, InfinityEndsWithoutEngineeringForm) {
  const std::string text = ParamNumberText(INFINITY);
  EXPECT_NE(text.find("inf"), std::string::npos) << text;
  EXPECT_EQ(text.find(" E"), std::string::npos) << text;
}

struct ParseCase {
  const char* text;
  bool valid;
  double value;
};

TEST(ParseParamText, RepairsAndRefusals) {
  const ParseCase cases[] = {
      {"1,5", true, 1.0},            // zeros pushed the ",5" out of the 14 characters
      {"2e3", true, 2000.0},
      {"3.5 E-2", true, 0.035},
      {"1e200", false, 0},
      {"1E100", true, 1e100},
      {"1E-100", true, 1e-100},
      {"1E101", false, 0},
      {"1E", true, 1.0},            // an empty exponent is 0
      {"1E-", true, 1.0},           // a sign alone is an exponent being typed
      {"1E--", false, 0},
      {"1E5X", false, 0},           // last character dropped, still counts as invalid
      {"1e 5", true, 1e5},          // blanks in the exponent are removed
      {"1E1234567", false, 0},      // the exponent's first 6 characters are 123456
      {"", true, 0.0},
      {"-", true, 0.0},
      {"  7", true, 7.0},
      {"-2", true, -2.0},
      {".5", true, 0.5},
      {"1.2.3", true, 1.2},
      {"abc", true, 0.0},
      {"12345678901234567", true, 12345678901234.0},  // cut to 14 characters
  };
  for (const ParseCase& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseParamText(c.text, v), c.valid) << c.text;
    if (c.valid) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// Types text at the end of a field, one key release per character, as the window does.
std::string TypeInto(const std::string& typed, double& value) {
  std::string text;
  int cursor = 0;
  for (char ch : typed) {
    text.insert(static_cast<size_t>(cursor), 1, ch);
    ++cursor;
    ParamFieldKeyUp(text, cursor, value);
  }
  return text;
}

TEST(ParamFieldKeyUp, ExponentAbove100LosesTheLastDigitAndKeepsTheValue) {
  double v = 7;
  EXPECT_EQ(TypeInto("1e200", v), "1e20");
  EXPECT_DOUBLE_EQ(v, 1e20);
}

TEST(ParamFieldKeyUp, NegativeExponentTypedInOrder) {
  double v = 0;
  EXPECT_EQ(TypeInto("3.5 E-2", v), "3.5 E-2");
  EXPECT_DOUBLE_EQ(v, 0.035);
}

TEST(ParamFieldKeyUp, RefusedCharacterIsTheOneBeforeTheCursor) {
  std::string text = "1E2X0";
  int cursor = 4;  // after the X
  double v = 3;
  ParamFieldKeyUp(text, cursor, v);
  EXPECT_EQ(text, "1E20");
  EXPECT_EQ(cursor, 3);
  EXPECT_DOUBLE_EQ(v, 3);
}

TEST(ParamFieldKeyUp, RepairedTextStaysAsTyped) {
  double v = 0;
  EXPECT_EQ(TypeInto("1,5", v), "1,5");
  EXPECT_DOUBLE_EQ(v, 1.0);
}

}  // namespace
}  // namespace tavo
