// The screen's rules as the console's output operations apply them: the PC's
// immediate wrap at column 80, the scroll at row 25, backspace and delete at
// column 1, the bell, EndOfLine, ClearScreen and SetCursor.
#include "console/core/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/core/console.h"
#include "testing/console_fixture.h"
#include "testing/support.h"

namespace {

using testkit::Letters;
using testkit::Put;

// Rows 1..25 each holding their own number, cursor left at row 25, column 1.
void FillNumberedRows() {
  // "row 25" is only six characters, so no write reaches column 80 and the filling itself neither
  // wraps nor scrolls. The scroll counts in the cases below rely on that.
  for (unsigned r = 1; r <= 25; ++r) {
    console::SetCursor(r, 1);
    Put("row " + std::to_string(r));
  }
  console::SetCursor(25, 1);
}

// One row of the table: ops acts on a newly started console, and the other fields describe the
// whole screen afterwards. The expected cursor is 0-based while SetCursor takes 1-based values, so
// SetCursor(10, 20) is expected as 9, 19. A case that leaves out bells and scrolls still asserts
// that both are zero.
struct Case {
  const char* name;
  std::function<void()> ops;
  std::vector<std::pair<int, std::string>> rows;  // 0-based; every other row blank
  int row, col;                                   // cursor, 0-based
  unsigned bells = 0;
  unsigned scrolls = 0;
};

// Expected rows holding the texts from..to, placed from 0-based index at downwards.
// NumberedRows(4, 25, 0) puts "row 4" at index 0 and "row 25" at index 21, so 22 to 24 are
// expected blank, as after three scrolls.
std::vector<std::pair<int, std::string>> NumberedRows(int from, int to, int at) {
  std::vector<std::pair<int, std::string>> rows;
  for (int n = from; n <= to; ++n) rows.push_back({at++, "row " + std::to_string(n)});
  return rows;
}

// The ops lambdas are only stored here and run later, one per started console. The lambdas called
// on the spot with () build expected rows and must not touch the console.
std::vector<Case> Cases() {
  std::vector<Case> c;
  c.push_back({"text at the cursor", [] { Put("Hello"); }, {{0, "Hello"}}, 0, 5});
  c.push_back(
      {"79 characters stay on the row", [] { Put(Letters(79)); }, {{0, Letters(79)}}, 0, 79});
  c.push_back({"column 80 wraps at once", [] { Put(Letters(80)); }, {{0, Letters(80)}}, 1, 0});
  // The 80th character has already moved the cursor to index 1, so the line break goes on to index
  // 2 and index 1 stays blank.
  c.push_back({"80 characters then a line break leave an empty row",
               [] {
                 Put(Letters(80));
                 console::PutLineBreak();
                 Put("next");
               },
               {{0, Letters(80)}, {2, "next"}},
               2,
               4});
  // Letters repeats the alphabet: the 81st letter has index 80, and 80 - 3 * 26 = 2 gives "c".
  c.push_back({"the 81st character starts the next row",
               [] { Put(Letters(81)); },
               {{0, Letters(80)}, {1, "c"}},
               1,
               1});
  c.push_back({"line break goes to column 1 of the next row",
               [] {
                 Put("one");
                 console::PutLineBreak();
                 Put("two");
               },
               {{0, "one"}, {1, "two"}},
               1,
               3});
  c.push_back({"line break on row 25 scrolls",
               [] {
                 FillNumberedRows();
                 console::PutLineBreak();
                 Put("new");
               },
               [] {
                 // The scroll drops "row 1" and moves the other 24 rows to indices 0 to 23, which
                 // leaves index 24 for the new text.
                 auto r = NumberedRows(2, 25, 0);
                 r.push_back({24, "new"});
                 return r;
               }(),
               24, 3, 0, 1});
  c.push_back({"writing column 80 of row 25 scrolls",
               [] {
                 FillNumberedRows();
                 console::SetCursor(25, 80);
                 Put("x");
               },
               [] {
                 auto r = NumberedRows(2, 25, 0);
                 // "row 25" takes 6 columns and the "x" one, so 73 blanks put the "x" in column
                 // 80. The row is expected at index 23 because the wrap has already scrolled it
                 // up.
                 r.back().second += std::string(80 - 6 - 1, ' ') + "x";
                 return r;
               }(),
               24, 0, 0, 1});
  // The first 80 letters fill row 25 and the wrap scrolls them to index 23; the remaining five,
  // "cdefg", land on the new bottom row without a second scroll.
  c.push_back({"a line wrapping on row 25 scrolls once",
               [] {
                 console::SetCursor(25, 1);
                 Put(Letters(85));
               },
               {{23, Letters(80)}, {24, "cdefg"}},
               24,
               5,
               0,
               1});
  c.push_back({"several scrolls move the rows up by as many",
               [] {
                 FillNumberedRows();
                 for (int i = 0; i < 3; ++i) console::PutLineBreak();
               },
               NumberedRows(4, 25, 0), 24, 0, 0, 3});
  c.push_back({"backspace moves left without erasing", [] { Put("abc\b\b"); }, {{0, "abc"}}, 0, 1});
  c.push_back({"backspace then text overwrites", [] { Put("abc\bX"); }, {{0, "abX"}}, 0, 3});
  c.push_back({"backspace at column 1 stays",
               [] {
                 Put("one");
                 console::PutLineBreak();
                 Put("\b\b");
               },
               {{0, "one"}},
               1,
               0});
  // After 80 letters the cursor is at column 1 of the next row, so this backspace has nowhere to
  // go and the full row above keeps its last letter.
  c.push_back({"backspace never climbs back over a wrap",
               [] { Put(Letters(80) + "\b"); },
               {{0, Letters(80)}},
               1,
               0});
  c.push_back(
      {"delete erases the character before the cursor", [] { Put("abc\x7F"); }, {{0, "ab"}}, 0, 2});
  c.push_back({"delete twice erases two", [] { Put("abc\x7F\x7F"); }, {{0, "a"}}, 0, 1});
  c.push_back({"delete at column 1 blanks column 1 and stays",
               [] {
                 Put("Zebra");
                 console::SetCursor(1, 1);
                 Put("\x7F");
               },
               {{0, " ebra"}},
               0,
               0});
  // The 81st letter stands alone on the second row; the delete removes it and returns to column 1,
  // and the first row must stay complete.
  c.push_back({"delete after a wrap blanks column 1 of the new row only",
               [] { Put(Letters(81) + "\x7F"); },
               {{0, Letters(80)}},
               1,
               0});
  c.push_back({"bell writes nothing", [] { Put("a\ab\a"); }, {{0, "ab"}}, 0, 2, 2});
  c.push_back({"EndOfLine in the text is a line break",
               [] {
                 // The literal is split because a hex escape takes every hex digit that follows:
                 // unsplit, "\x1Ecd" would read the "cd" as part of the code.
                 Put("ab\x1E"
                     "cd\x1E");
               },
               {{0, "ab"}, {1, "cd"}},
               2,
               0});
  c.push_back({"other codes are written as characters",
               [] { Put("\x82\x01\xDB"); },
               {{0, "\x82\x01\xDB"}},
               0,
               3});
  c.push_back({"ClearScreen blanks everything and leaves the cursor",
               [] {
                 FillNumberedRows();
                 console::SetCursor(10, 20);
                 console::ClearScreen();
               },
               {},
               9,
               19});
  c.push_back({"ClearScreen then text starts at the cursor",
               [] {
                 Put("old");
                 console::SetCursor(4, 3);
                 console::ClearScreen();
                 Put("new");
               },
               {{3, "  new"}},
               3,
               5});
  c.push_back({"SetCursor at the corners",
               [] {
                 // The "z" scrolls up to index 23, still in column 80. The "a" is written after
                 // that scroll, so it stays on the top row.
                 console::SetCursor(25, 80);
                 Put("z");  // wraps and scrolls
                 console::SetCursor(1, 1);
                 Put("a");
               },
               {{0, "a"}, {23, std::string(79, ' ') + "z"}},
               0,
               1,
               0,
               1});
  // The first four bad calls each break one limit, above or below, with the other value valid. The
  // last passes the largest 32-bit unsigned value, which would turn into -1 if converted to int.
  // The "x" must still land at row 3, column 7, after six blanks.
  c.push_back({"SetCursor out of range is ignored",
               [] {
                 console::SetCursor(3, 7);
                 console::SetCursor(26, 1);
                 console::SetCursor(4, 81);
                 console::SetCursor(0, 1);
                 console::SetCursor(1, 0);
                 console::SetCursor(4294967295u, 4294967295u);
                 Put("x");
               },
               {{2, "      x"}},
               2,
               7});
  c.push_back({"an 80-character text without NUL is written whole",
               [] {
                 const textutil::Text80 t(Letters(80).c_str());
                 console::PutText(t);
               },
               {{0, Letters(80)}},
               1,
               0});
  c.push_back({"PutText stops at the NUL",
               [] {
                 textutil::Text80 t("ab");
                 // The text's NUL is at index 2, so this "X" lies just behind it and would show up
                 // if PutText went by the array's size.
                 t.chars[3] = 'X';
                 console::PutText(t);
               },
               {{0, "ab"}},
               0,
               2});
  return c;
}

class ScreenRules : public testkit::ConsoleFixture {};

TEST_F(ScreenRules, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Cells, cursor and counters are compared as absolute values, so each case needs its own
    // start; leftovers from the previous one would break it.
    Start("");
    c.ops();
    const console::Screen& s = Screen();
    // Rows not named by the case stay empty strings here, so they are checked to be blank too,
    // which catches stray writes. Row is compared without trailing blanks.
    std::vector<std::string> want(console::screenRows);
    for (const auto& [row, text] : c.rows) want[static_cast<std::size_t>(row)] = text;
    for (int r = 0; r < console::screenRows; ++r)
      EXPECT_EQ(Row(r), want[static_cast<std::size_t>(r)]) << "row " << r;
    EXPECT_EQ(s.row, c.row);
    EXPECT_EQ(s.col, c.col);
    EXPECT_EQ(s.bells, c.bells);
    EXPECT_EQ(s.scrolls, c.scrolls);
  }
}

TEST_F(ScreenRules, StartConsoleBlanksTheScreen) {
  // Text and a moved cursor come first, so that the checks below can only pass if starting again
  // resets both.
  Put("leftover");
  console::SetCursor(7, 7);
  Start("");
  for (int r = 0; r < console::screenRows; ++r)
    EXPECT_EQ(testkit::ScreenRow(Screen(), r), std::string(80, ' '));
  EXPECT_EQ(Screen().row, 0);
  EXPECT_EQ(Screen().col, 0);
}

TEST_F(ScreenRules, ClearScreenIsNotAScroll) {
  Put("text");
  console::ClearScreen();
  EXPECT_EQ(Screen().scrolls, 0u);
}

}  // namespace
