/*
 * Checks the two ways a single-precision value is written: the free form, which chooses its own
 * length and notation, and the picture form, which fills a field laid out by # signs. Each is a
 * parameterised test over a table of values and exact texts, so leading and trailing blanks count
 * too.
 */
#include <gtest/gtest.h>

#include "console/format.h"

namespace irt {
namespace {

struct FreeCase {
  float value;
  const char* text;
};

// Names a failing case by its expected text in GoogleTest's messages.
void PrintTo(const FreeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FreeFormat : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeFormat, WritesSignDigitsAndTrailingBlank) {
  EXPECT_EQ(FreeFormatNumber(Single(GetParam().value)), GetParam().text);
}

// At most seven digits are written, with a blank in place of a plus and no 0 before the point.
// Below 1, the fixed form holds while seven decimal places are enough: .000015 needs six, but
// .00001234 needs eight and turns to E-05. 99999999 and -9.9999999 are already 100000000 and -10
// as singles.
INSTANTIATE_TEST_SUITE_P(
    Values, FreeFormat,
    ::testing::Values(FreeCase{5, " 5 "}, FreeCase{-4, "-4 "}, FreeCase{0, " 0 "},
                      FreeCase{-0.0f, " 0 "}, FreeCase{0.5f, " .5 "}, FreeCase{-0.5f, "-.5 "},
                      FreeCase{2.2222f, " 2.2222 "}, FreeCase{3.141592653f, " 3.141593 "},
                      FreeCase{123.456789f, " 123.4568 "}, FreeCase{1234567.0f, " 1234567 "},
                      FreeCase{12345678.0f, " 1.234568E+07 "}, FreeCase{10000000.0f, " 1E+07 "},
                      FreeCase{99999999.0f, " 1E+08 "}, FreeCase{0.1234567f, " .1234567 "},
                      FreeCase{0.01234567f, " 1.234567E-02 "}, FreeCase{0.000015f, " .000015 "},
                      FreeCase{0.00001234f, " 1.234E-05 "}, FreeCase{0.0000001f, " .0000001 "},
                      FreeCase{0.000000015f, " 1.5E-08 "}, FreeCase{6.02E+23f, " 6.02E+23 "},
                      FreeCase{0.1f, " .1 "}, FreeCase{100, " 100 "},
                      FreeCase{-9.9999999f, "-10 "}, FreeCase{3.4028235E+38f, " 3.402823E+38 "}));

struct PictureCase {
  float value;
  const char* picture;
  const char* field;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class Picture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Picture, WritesOneField) {
  EXPECT_EQ(PictureFormat(Single(GetParam().value), GetParam().picture), GetParam().field);
}

// "####.#####" is ten characters wide, and a minus uses one of the four places before the point,
// so 1234.5678 fits while -1234.5 gets the % that marks a field too narrow. Digits past the
// seventh come from the stored single: 12345.6 is held as 12345.599609375 and gives 12345.59961. A
// negative value rounded to zero keeps its minus.
INSTANTIATE_TEST_SUITE_P(
    Values, Picture,
    ::testing::Values(PictureCase{0, "####.#####", "   0.00000"},
                      PictureCase{0.5f, "####.#####", "   0.50000"},
                      PictureCase{-0.5f, "####.#####", "  -0.50000"},
                      PictureCase{-0.000001f, "####.#####", "  -0.00000"},
                      PictureCase{1.5f, "####.######", "   1.500000"},
                      PictureCase{1234.5678f, "####.#####", "1234.56775"},
                      PictureCase{12345.6f, "######.#####", " 12345.59961"},
                      PictureCase{12345.6f, "####.#####", "%12345.59961"},
                      PictureCase{123456789.0f, "####.#####", "% 123.45679E+06"},
                      PictureCase{0.1f, "####.#####", "   0.10000"},
                      PictureCase{10000, "####.#####", "%10000.00000"},
                      // a negative value one position too wide
                      PictureCase{-1234.5f, "####.#####", "%-1234.50000"},
                      // rounding carries into a new integer digit
                      PictureCase{9.999996f, "####.#####", "  10.00000"},
                      PictureCase{0.000004f, "####.#####", "   0.00000"},
                      PictureCase{0.000006f, "####.#####", "   0.00001"}));

}  // namespace
}  // namespace irt
