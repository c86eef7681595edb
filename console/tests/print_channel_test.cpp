/*
 * Checks the exact bytes a PrintChannel sends for items printed to a console line of 80 columns or
 * to a file line without a limit. Each test prints through a fresh Channel, whose callback gathers
 * the bytes in a string, and compares the whole string, line ends included. Column, open line and
 * picture carry over from one print to the next on the same channel, so the order of the calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "console/print_channel.h"

namespace irt {
namespace {

// A channel writing into a string.
struct Channel {
  // The callback keeps a pointer to this object, so a Channel must not be copied or moved.
  explicit Channel(PrintChannel::Kind kind = PrintChannel::Kind::Console)
      : out(kind, [this](std::string_view b) { bytes.append(b); }) {}
  // Declared before `out` so that it exists for as long as the channel that appends to it.
  std::string bytes;
  PrintChannel out;
};

TEST(PrintChannel, EightyCharacterTextFillsTheLineWithoutAnEmptyLine) {
  Channel c;
  c.out.print(std::string(80, 'x'));
  EXPECT_EQ(c.bytes, std::string(80, 'x') + "\r\n");
}

TEST(PrintChannel, LongTextContinuesOnTheNextLine) {
  Channel c;
  c.out.print(std::string(85, 'x'));
  EXPECT_EQ(c.bytes, std::string(80, 'x') + "\r\n" + "xxxxx\r\n");
}

TEST(PrintChannel, NumberThatDoesNotFitStartsANewLine) {
  Channel at75;
  at75.out.print(std::string(75, 'a'), Single(0.01234567f));  // 14 characters
  EXPECT_EQ(at75.bytes, std::string(75, 'a') + "\r\n" + " 1.234567E-02 \r\n");
  // 66 + 14 is exactly 80, so the number still fits; at 75 it would reach 89 and moves down whole.
  Channel at66;
  at66.out.print(std::string(66, 'a'), Single(0.01234567f));
  EXPECT_EQ(at66.bytes, std::string(66, 'a') + " 1.234567E-02 \r\n");
}

TEST(PrintChannel, TwelveCharacterItemAt68FillsTheLine) {
  Channel c;
  c.out.print(std::string(68, 'a'), std::string(12, 'b'));
  EXPECT_EQ(c.bytes, std::string(68, 'a') + std::string(12, 'b') + "\r\n");
  Channel d;
  d.out.print(std::string(75, 'a'), std::string(12, 'b'));
  EXPECT_EQ(d.bytes, std::string(75, 'a') + "\r\n" + std::string(12, 'b') + "\r\n");
}

TEST(PrintChannel, TabPastTheCursorEndsTheLine) {
  Channel c;
  // The cursor is at column 21, past 10, so the line ends and nine blanks put the X in column 10
  // of the next.
  c.out.print(std::string(20, 'a'), tab(10), "X");
  EXPECT_EQ(c.bytes, std::string(20, 'a') + "\r\n" + std::string(9, ' ') + "X\r\n");
  Channel d;
  d.out.print(std::string(20, 'a'), tab(21), "X");
  EXPECT_EQ(d.bytes, std::string(20, 'a') + "X\r\n");
}

TEST(PrintChannel, ZonesOfFourteenColumns) {
  Channel c;
  c.out.print("A", zone, "B");
  EXPECT_EQ(c.bytes, "A" + std::string(13, ' ') + "B\r\n");
  // From column 57 the next zone would start at 71 with only ten columns left, so the console
  // starts a new line.
  Channel at56;
  at56.out.print(std::string(56, 'a'), zone, "B");
  EXPECT_EQ(at56.bytes, std::string(56, 'a') + "\r\nB\r\n");
  Channel at55;
  at55.out.print(std::string(55, 'a'), zone, "B");
  EXPECT_EQ(at55.bytes, std::string(55, 'a') + " B\r\n");
  // A file has no such limit: from column 71 the zone leads to column 85, 14 blanks on.
  Channel file(PrintChannel::Kind::File);
  file.out.print(std::string(70, 'a'), zone, "B");
  EXPECT_EQ(file.bytes, std::string(70, 'a') + std::string(14, ' ') + "B\r\n");
}

TEST(PrintChannel, OpenLineThenEmptyPrintEndsItOnce) {
  Channel c;
  c.out.print("A", open);
  // The first empty print only ends the open line; the second writes an empty one.
  c.out.print();
  c.out.print();
  EXPECT_EQ(c.bytes, "A\r\n\r\n");
}

TEST(PrintChannel, TrailingZoneLeavesTheLineOpen) {
  Channel c;
  c.out.print("A", zone);
  c.out.print("B");
  EXPECT_EQ(c.bytes, "A" + std::string(13, ' ') + "B\r\n");
}

TEST(PrintChannel, PictureFieldsTouchAndLastUntilTheLineEnds) {
  Channel c;
  // The picture is ten characters wide and still holds for the 2, because the line was left open;
  // the 3 comes after the line end and is printed in the ordinary form.
  c.out.print(Using{"####.#####"}, Single(1), Single(-0.5f), open);
  c.out.print(Single(2));
  c.out.print(Single(3));
  EXPECT_EQ(c.bytes, "   1.00000  -0.50000   2.00000\r\n 3 \r\n");
}

TEST(PrintChannel, PictureFieldsBreakAtEightyWithoutFitTest) {
  Channel c;
  // The field would end at column 85, so its first five characters fill the line and the other
  // five go on the next.
  c.out.print(std::string(75, 'a'), Using{"####.#####"}, Single(1));
  EXPECT_EQ(c.bytes, std::string(75, 'a') + "   1.\r\n00000\r\n");
}

TEST(PrintChannel, FileLinesAreNeverBroken) {
  Channel file(PrintChannel::Kind::File);
  file.out.print(std::string(85, 'x'), Single(5));
  EXPECT_EQ(file.bytes, std::string(85, 'x') + " 5 \r\n");
}

TEST(PrintChannel, IntegersHaveASignPositionAndTrailingBlank) {
  Channel c;
  c.out.print(Integer{-2147483647 - 1}, Integer{42});
  EXPECT_EQ(c.bytes, "-2147483648  42 \r\n");
}

TEST(PrintChannel, EmptyTextNeverEndsALine) {
  Channel c;
  // A full line is not broken until something follows it; empty text does not count, and `open`
  // holds back the final line end.
  c.out.print(std::string(80, 'x'), "", open);
  EXPECT_EQ(c.bytes, std::string(80, 'x'));
}

}  // namespace
}  // namespace irt
