/*
 * Checks how typed lines become numbers, integers and text, by tables that pair a line with the
 * expected Parsed result and value. The value is compared only when the line is accepted. Numbers
 * run as one parameterised test for each line; the other two loop over their tables and add the
 * line to a failure's message.
 */
#include <gtest/gtest.h>

#include "console/answer.h"

namespace irt {
namespace {

struct NumberCase {
  const char* line;
  Parsed parsed;
  float value;
};

// GoogleTest finds this by argument-dependent lookup and shows a case by its line instead of its
// bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class NumberAnswer : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberAnswer, ParsesOrRefuses) {
  // No case expects -999, so a parser that returns Ok without setting the value fails.
  float value = -999;
  EXPECT_EQ(ParseNumber(GetParam().line, value), GetParam().parsed) << GetParam().line;
  if (GetParam().parsed == Parsed::Ok) {
    EXPECT_EQ(value, GetParam().value) << GetParam().line;
  }
}

// Blanks inside a number are dropped ("1 0" is 10), D serves as E, and a trailing % does not round
// 2.5. Too small a value becomes 0, while too large a one is Overflow, but only if the line is
// well formed: "1E39x" is Refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, NumberAnswer,
    ::testing::Values(
        NumberCase{"", Parsed::Ok, 0}, NumberCase{"   ", Parsed::Ok, 0},
        NumberCase{"10", Parsed::Ok, 10}, NumberCase{"  20  ", Parsed::Ok, 20},
        NumberCase{"1 0", Parsed::Ok, 10}, NumberCase{"\t-2.5", Parsed::Ok, -2.5f},
        NumberCase{"+.5", Parsed::Ok, 0.5f}, NumberCase{"2.5e1", Parsed::Ok, 25},
        NumberCase{"2.5E1", Parsed::Ok, 25}, NumberCase{"2.5D1", Parsed::Ok, 25},
        NumberCase{"2.5d+1", Parsed::Ok, 25}, NumberCase{"25E-1", Parsed::Ok, 2.5f},
        NumberCase{"0.1", Parsed::Ok, 0.1f}, NumberCase{"2.5%", Parsed::Ok, 2.5f},
        NumberCase{"7!", Parsed::Ok, 7}, NumberCase{"7#", Parsed::Ok, 7},
        NumberCase{"&HFFFF", Parsed::Ok, 65535}, NumberCase{"&hff", Parsed::Ok, 255},
        NumberCase{"&O17", Parsed::Ok, 15}, NumberCase{"&o17&", Parsed::Ok, 15},
        NumberCase{"1E-50", Parsed::Ok, 0}, NumberCase{"1E39", Parsed::Overflow, 0},
        NumberCase{"-1E39", Parsed::Overflow, 0}, NumberCase{"abc", Parsed::Refused, 0},
        NumberCase{"10,20", Parsed::Refused, 0}, NumberCase{"10 x", Parsed::Refused, 0},
        NumberCase{".", Parsed::Refused, 0}, NumberCase{"-", Parsed::Refused, 0},
        NumberCase{"+", Parsed::Refused, 0}, NumberCase{"E5", Parsed::Refused, 0},
        NumberCase{"1E", Parsed::Refused, 0}, NumberCase{"1.2.3", Parsed::Refused, 0},
        NumberCase{"&H", Parsed::Refused, 0}, NumberCase{"&HG", Parsed::Refused, 0},
        NumberCase{"&O8", Parsed::Refused, 0}, NumberCase{"-&H10", Parsed::Refused, 0},
        NumberCase{"%", Parsed::Refused, 0}, NumberCase{"1E39x", Parsed::Refused, 0}));

TEST(IntegerAnswer, RoundsHalvesToEvenAndRefusesOutOfRange) {
  struct Case {
    const char* line;
    Parsed parsed;
    // The lowest value is written as -2147483647 - 1 below because 2147483648 does not fit an int
    // and the minus would apply to it only afterwards.
    std::int32_t value;
  } cases[] = {{"2.5", Parsed::Ok, 2},          {"3.5", Parsed::Ok, 4},
               {"-0.5", Parsed::Ok, 0},         {"12345", Parsed::Ok, 12345},
               {"-2147483648", Parsed::Ok, -2147483647 - 1},
               {"2147483648", Parsed::Overflow, 0}, {"1E10", Parsed::Overflow, 0},
               {"&HFFFF", Parsed::Ok, 65535},   {"x", Parsed::Refused, 0}};
  for (const Case& c : cases) {
    std::int32_t value = -1;
    EXPECT_EQ(ParseInteger(c.line, value), c.parsed) << c.line;
    if (c.parsed == Parsed::Ok) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

// A comma refuses a bare answer but is kept inside quotes. The closing quote may be absent, yet
// nothing except blanks may follow it.
TEST(TextAnswer, TakesOneItem) {
  struct Case {
    const char* line;
    Parsed parsed;
    const char* text;
  } cases[] = {{"Y", Parsed::Ok, "Y"},         {" Y", Parsed::Ok, "Y"},
               {"Y  ", Parsed::Ok, "Y"},       {"", Parsed::Ok, ""},
               {"yes", Parsed::Ok, "yes"},     {"a b", Parsed::Ok, "a b"},
               {"Y,", Parsed::Refused, ""},    {"a,b", Parsed::Refused, ""},
               {"\"a, b\"", Parsed::Ok, "a, b"}, {" \"Y\"  ", Parsed::Ok, "Y"},
               {"\"Y\"x", Parsed::Refused, ""}, {"\"open", Parsed::Ok, "open"}};
  for (const Case& c : cases) {
    std::string text = "?";
    EXPECT_EQ(ParseText(c.line, text), c.parsed) << c.line;
    if (c.parsed == Parsed::Ok) {
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
}

}  // namespace
}  // namespace irt
