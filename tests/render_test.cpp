// The terminal renderer, checked against a real terminal emulator (libvterm,
// tests/emulator.h): after every update the emulator must show exactly the
// screen's cells and cursor, whatever the terminal's size, and the bytes sent
// must stay few and free of any control sequence but the renderer's own.
#include "console/core/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/outbuf.h"
#include "console/core/screen.h"
#include "emulator.h"
#include "testing/console_fixture.h"
#include "testing/output_check.h"
#include "testing/support.h"

namespace {

using testkit::Letters;
using testkit::Put;

// --- The fixture ---

class Render : public testkit::ConsoleFixture {
 protected:
  // Replaces emulator, view and buffer together, so a test may open several terminals in turn.
  // Until the first call the pointers are null, so Open has to come before Update, Exit and
  // Resize. The console's screen is not touched.
  void Open(int rows, int cols, bool utf8) {
    utf8_ = utf8;
    emulator_ = std::make_unique<testkit::Emulator>(rows, cols, utf8);
    view_ = std::make_unique<console::TermView>();
    out_ = std::make_unique<console::OutBuf>();
    console::StartView(*view_, rows, cols, utf8);
  }

  // Emulator and view must be given the same size, or the renderer would draw for another terminal
  // than the one compared. Nothing is sent until the next Update.
  void Resize(int rows, int cols) {
    emulator_->Resize(rows, cols);
    console::ResizeView(*view_, rows, cols);
  }

  // Renders s into the emulator; returns the bytes sent.
  std::string Update(const console::Screen& s) {
    // Emptied first, so that the size afterwards counts this update alone and the tests can set
    // limits on it.
    out_->size = 0;
    console::Render(s, *view_, *out_);
    // Strictly less, because a completely full buffer could not be told from output that was cut
    // short.
    EXPECT_LT(out_->size, console::OutBuf::capacity);
    const std::string bytes(reinterpret_cast<const char*>(out_->bytes), out_->size);
    EXPECT_EQ(testkit::TerminalProblem(bytes, utf8_), "");  // the renderer's own sequences only
    emulator_->Write(bytes);
    return bytes;
  }
  std::string Update() { return Update(console::TheScreen()); }

  // Sends the closing sequence through the same checks as Update. It starts from the view as the
  // last Update left it, so the tests update first.
  std::string Exit() {
    out_->size = 0;
    console::RenderExit(console::TheScreen(), *view_, *out_);
    const std::string bytes(reinterpret_cast<const char*>(out_->bytes), out_->size);
    EXPECT_EQ(testkit::TerminalProblem(bytes, utf8_), "");  // the renderer's own sequences only
    emulator_->Write(bytes);
    return bytes;
  }

  // The screen's row shown on terminal row 0.
  int Top() const { return view_->top; }

  // The emulator shows exactly the part of s that fits (Emulator::Shows).
  ::testing::AssertionResult Shows(const console::Screen& s) const {
    return emulator_->Shows(s, view_->top);
  }
  ::testing::AssertionResult Shows() const { return Shows(console::TheScreen()); }

  // Fills rows 1..25 with distinct text; the cursor ends on row 25.
  static void FillScreen() {
    // SetCursor counts from 1, while the emulator and the screen's cells count from 0. A line has
    // at most 8 + 60 = 68 characters, so none wraps, and the differing text reveals a row that was
    // drawn or scrolled to the wrong place.
    for (unsigned r = 1; r <= 25; ++r) {
      console::SetCursor(r, 1);
      Put("line " + std::to_string(r) + " " + Letters(60, static_cast<char>('a' + r % 26)));
    }
  }

  testkit::Emulator& Terminal() { return *emulator_; }

 private:
  // Kept for Update and Exit, which check the bytes against the encoding the terminal was opened
  // with.
  bool utf8_ = true;
  std::unique_ptr<testkit::Emulator> emulator_;
  // Carries the renderer's idea of the terminal from one update to the next. Bytes written to the
  // emulator directly do not change it.
  std::unique_ptr<console::TermView> view_;
  std::unique_ptr<console::OutBuf> out_;
};

TEST_F(Render, FirstUpdateClearsTheTerminal) {
  Open(25, 80, true);
  // The 2000 characters fill all 25 x 80 cells without the view knowing, so a renderer that took a
  // new terminal for blank would leave them standing.
  Terminal().Write(std::string(2000, 'x') + "\x1b[5;5H");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, NothingChangedSendsNothing) {
  Open(25, 80, true);
  Put("hello");
  Update();
  // Not even a cursor move may be sent when neither the cells nor the cursor changed.
  EXPECT_EQ(Update(), "");
  EXPECT_TRUE(Shows());
}

TEST_F(Render, TypingSendsOnlyTheKey) {
  Open(25, 80, true);
  Put("Name? ");
  Update();
  for (const char c : std::string("Ann Smith")) {
    Put(std::string(1, c));
    const std::string bytes = Update();
    if (c != ' ') {
      // The terminal moves its own cursor on after a character, so no positioning is needed around
      // it.
      EXPECT_EQ(bytes, std::string(1, c));
    } else {
      // Three bytes are enough for a move one column to the right, ESC [ C.
      EXPECT_LE(bytes.size(), 3u);  // the cell is blank already: the cursor moves
    }
    ASSERT_TRUE(Shows());
  }
}

// The comparison itself sees a wrong cell and a wrong cursor.
TEST_F(Render, EmulatorComparisonCatchesADifference) {
  Open(25, 80, true);
  Put("seen");
  Update();
  ASSERT_TRUE(Shows());
  // Goes past the renderer, so both a cell and the cursor are now off.
  Terminal().Write("\x1b[3;3HX");
  EXPECT_FALSE(Shows());
  Update();  // the renderer believes the terminal is up to date
  EXPECT_FALSE(Shows());
}

TEST_F(Render, BackspaceAndDelete) {
  Open(25, 80, true);
  Put("abcd");
  Update();
  Put("\x7F");
  EXPECT_LE(Update().size(), 8u);
  EXPECT_TRUE(Shows());
  Put("\b\b");
  Update();
  EXPECT_TRUE(Shows());
  Put("X");
  Update();
  EXPECT_TRUE(Shows());
  // The top left corner is the edge case: there is no earlier cell to go back to.
  console::SetCursor(1, 1);
  Put("\x7F\x7F");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, LineBreaks) {
  Open(25, 80, true);
  for (const char* line : {"I AM DR VORNA.", "", "WHAT IS YOUR NAME? "}) {
    Put(line);
    console::PutLineBreak();
    Update();
    ASSERT_TRUE(Shows());
  }
  Put("Ann");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, ScrollUsesTheTerminalsOwnScroll) {
  Open(25, 80, true);
  FillScreen();
  // FillScreen writes 9 lines of 67 characters and 16 of 68, 1691 in all, so a full drawing lies
  // well above this limit.
  EXPECT_GT(Update().size(), 1500u);
  ASSERT_TRUE(Shows());

  // The cursor is on row 25, so this break scrolls the screen by one row.
  console::PutLineBreak();
  Put("new line");
  EXPECT_LT(Update().size(), 40u);  // a redraw would send some 1700 bytes
  EXPECT_TRUE(Shows());

  // Three breaks before one update: the renderer has to deal with a scroll of several rows at
  // once.
  for (int i = 0; i < 3; ++i) console::PutLineBreak();
  Put("three more");
  EXPECT_LT(Update().size(), 60u);
  EXPECT_TRUE(Shows());
}

TEST_F(Render, ScrollWithinTheScreenOnALargerTerminal) {
  // On 30 rows, a line feed on row 25 would just move the cursor to row 26. The scroll has to be
  // confined to the screen's own 25 rows.
  Open(30, 100, true);
  FillScreen();
  Update();
  ASSERT_TRUE(Shows());
  for (int i = 0; i < 4; ++i) {
    console::PutLineBreak();
    Put("scrolled " + std::to_string(i));
    EXPECT_LT(Update().size(), 40u);
    ASSERT_TRUE(Shows());  // rows 26 to 30 stay blank
  }
}

TEST_F(Render, ScrollOfAWholeScreenAtOnce) {
  Open(25, 80, true);
  FillScreen();
  Update();
  // More breaks than the screen has rows, so no old line survives. Batches 6 to 29 end up on rows
  // 1 to 24, and row 25 is blank.
  for (int i = 0; i < 30; ++i) {
    Put("batch " + std::to_string(i));
    console::PutLineBreak();
  }
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, WrapAtColumn80) {
  Open(25, 80, true);
  Put(Letters(80));
  Update();
  EXPECT_TRUE(Shows());  // the cursor is on row 2 already; the terminal would defer it
  Put("x");
  Update();
  EXPECT_TRUE(Shows());
  Put(Letters(79));
  Update();
  Put("y");  // the last column of row 2
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, WrapOnTheBottomRow) {
  Open(25, 80, true);
  FillScreen();
  Update();
  console::SetCursor(25, 1);
  // Filling the bottom right cell wraps the screen's cursor at once and so scrolls the screen,
  // while a terminal holds its wrap back until the next character. The renderer has to bridge that
  // difference.
  Put(Letters(80));
  Update();
  EXPECT_TRUE(Shows());
  // The same wrap and scroll, this time set off by a single character.
  console::SetCursor(25, 80);
  Put("z");
  Update();
  EXPECT_TRUE(Shows());
  Put("after");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, ClearScreenAndSetCursor) {
  Open(25, 80, true);
  FillScreen();
  Update();
  console::SetCursor(12, 40);
  console::ClearScreen();
  Update();
  EXPECT_TRUE(Shows());
  // Clearing leaves the cursor where it was: row 12, column 40 is 11 and 39 counted from 0.
  EXPECT_EQ(Terminal().Cursor().row, 11);
  EXPECT_EQ(Terminal().Cursor().col, 39);
  // Takes in corners, moves within a row, and two positions outside the 25 x 80 screen. The test
  // sets no result for those two, only that the terminal agrees with the screen.
  for (const auto& [r, c] : std::vector<std::pair<unsigned, unsigned>>{
           {1, 1}, {25, 80}, {4, 30}, {4, 1}, {5, 2}, {4, 79}, {26, 1}, {3, 81}}) {
    console::SetCursor(r, c);
    Put("*");
    Update();
    ASSERT_TRUE(Shows()) << r << "," << c;
  }
}

TEST_F(Render, GlyphsAbove127InUtf8) {
  Open(25, 80, true);
  Put("caf\x82 \xC4\xDB\x9C\xE1");
  Update();
  EXPECT_TRUE(Shows());
  // One code point for each cell: 0x82 becomes U+00E9 and 0xC4 becomes U+2500. They take two and
  // three bytes in UTF-8 but one column each.
  const std::vector<std::uint32_t> want = {'c', 'a', 'f', 0xE9, ' ', 0x2500, 0x2588, 0xA3, 0xDF};
  for (std::size_t c = 0; c < want.size(); ++c) {
    EXPECT_EQ(Terminal().Cell(0, static_cast<int>(c)), want[c]) << "column " << c;
    // A glyph two columns wide would push the rest of the row out of place.
    EXPECT_EQ(Terminal().CellWidth(0, static_cast<int>(c)), 1);
  }
}

TEST_F(Render, GlyphsAbove127WithoutUtf8AreQuestionMarks) {
  Open(25, 80, false);
  Put("caf\x82 \xC4\xDB");
  const std::string bytes = Update();
  EXPECT_TRUE(Shows());
  // The screen keeps the original codes; only what is sent has the question marks.
  EXPECT_EQ(testkit::ScreenRow(console::TheScreen(), 0).substr(0, 7), "caf\x82 \xC4\xDB");
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(Terminal().Cell(0, c), static_cast<std::uint32_t>("caf? ??"[c]));
  for (const char b : bytes) EXPECT_LT(static_cast<unsigned char>(b), 0x80);
}

TEST_F(Render, NoCellCanSendAControlByte) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "ascii");
    Open(25, 80, utf8);
    // A screen of its own, with the cells set directly, because Put would obey some of these codes
    // and not store them. The 2000 cells run through all 256 values, since the cast wraps after
    // 255.
    console::Screen s;
    console::ResetScreen(s);
    for (int r = 0; r < console::screenRows; ++r)
      for (int c = 0; c < console::screenCols; ++c)
        s.cells[r][c] = static_cast<unsigned char>(r * console::screenCols + c);
    s.row = 3;
    s.col = 7;
    const std::string first = Update(s);
    EXPECT_TRUE(Shows(s));
    // The bell byte needs its own count, because the renderer does send it for a real ring. Here a
    // 7 is a cell's content and must not sound.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\a'), 0);
    // Every code again at other places, drawn as changes.
    for (int r = 0; r < console::screenRows; ++r)
      for (int c = 0; c < console::screenCols; ++c)
        s.cells[r][c] = static_cast<unsigned char>(255 - (r * 7 + c * 3) % 256);
    const std::string second = Update(s);
    EXPECT_TRUE(Shows(s));
    EXPECT_EQ(std::count(second.begin(), second.end(), '\a'), 0);
    EXPECT_EQ(Terminal().bells, 0);
  }
}

TEST_F(Render, ControlCodesWrittenAsTextAreDrawnNotObeyed) {
  Open(25, 80, true);
  Put("a\x01\x1b[2J\x0D\x0A\x1B]0;x\x1A\x7Fz");  // 0x7F is delete, the rest are cells
  Update();
  EXPECT_TRUE(Shows());
  Put("\x1b[31m");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, BellRingsTheTerminalsBell) {
  Open(25, 80, true);
  Put("ab");
  Update();
  Put("\a");
  // A ring changes no cell and leaves the cursor alone, so the bell is the whole update.
  EXPECT_EQ(Update(), "\a");
  EXPECT_EQ(Terminal().bells, 1);
  Put("\a\a");
  Update();
  // The emulator's count runs on: one from before and two now.
  EXPECT_EQ(Terminal().bells, 3);
  EXPECT_TRUE(Shows());
}

TEST_F(Render, LargerTerminalShowsTheScreenAtTheTopLeft) {
  Open(40, 132, true);
  // Covers the area outside the 25 x 80 screen too, where leftovers would otherwise go unnoticed.
  Terminal().Write(std::string(40 * 132, '#'));
  Put("top left");
  Update();
  EXPECT_TRUE(Shows());
  console::SetCursor(25, 75);
  // The six letters fill columns 75 to 80 of the bottom row, so the last one wraps and scrolls on
  // a terminal that has room to spare on both sides.
  Put("corner");
  Update();
  EXPECT_TRUE(Shows());
  console::PutLineBreak();
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, FewerRowsFollowTheCursor) {
  Open(10, 80, true);
  Update();
  for (int i = 1; i <= 24; ++i) {
    Put("line " + std::to_string(i));
    console::PutLineBreak();
    const std::string bytes = Update();
    ASSERT_TRUE(Shows()) << "after line " << i;
    if (i >= 10) {
      EXPECT_EQ(Terminal().Cursor().row, 9) << "the rows before the cursor stay in view";
      EXPECT_LT(bytes.size(), 40u) << "the terminal scrolls, it is not redrawn";
    }
  }
  Put("typing at the bottom");
  Update();
  EXPECT_TRUE(Shows());
  // Jumping to the top must bring the view back up as well, since row 1 had left it.
  console::SetCursor(1, 1);
  Update();
  EXPECT_TRUE(Shows());
  EXPECT_EQ(Top(), 0);
  console::SetCursor(13, 5);
  Put("middle");
  Update();
  EXPECT_TRUE(Shows());
  console::ClearScreen();
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, FewerRowsWhileTheScreenScrolls) {
  Open(6, 80, false);
  FillScreen();
  Update();
  ASSERT_TRUE(Shows());
  // The cursor is on row 25 already, so each break scrolls the screen itself, while the terminal
  // shows just six of its rows.
  for (int i = 0; i < 5; ++i) {
    console::PutLineBreak();
    Put("more " + std::to_string(i));
    Update();
    ASSERT_TRUE(Shows());
  }
}

TEST_F(Render, NarrowerTerminalShowsWhatFits) {
  Open(25, 40, true);
  Put(Letters(60));  // runs past the terminal's edge
  Update();
  EXPECT_TRUE(Shows());
  // The screen's cursor is past the edge, at column 60 counted from 0, so the terminal's is held
  // at its last column.
  EXPECT_EQ(Terminal().Cursor().col, 39);
  console::PutLineBreak();
  Put("second");
  Update();
  EXPECT_TRUE(Shows());
  // Lines wrap at the screen's column 80, not at the terminal's 40: 6 + 80 characters put 6 on the
  // next row.
  Put(Letters(80));
  Update();
  EXPECT_TRUE(Shows());
  // The letters fall on columns 39, 40 and 41, so the z must not be sent to where it would wrap or
  // overwrite.
  console::SetCursor(5, 39);
  Put("xyz");  // across the edge
  Update();
  EXPECT_TRUE(Shows());
  // The first glyph takes the terminal's last column with several bytes, and the second lies
  // outside.
  console::SetCursor(6, 40);
  Put("\x82\x82");
  Update();
  EXPECT_TRUE(Shows());
}

TEST_F(Render, SmallAndNarrow) {
  Open(5, 20, true);
  // Lengths go from 15 to 48, past the 20-column edge from the third line on, while the rows soon
  // outnumber the terminal's five.
  for (int i = 0; i < 12; ++i) {
    Put(Letters(static_cast<std::size_t>(15 + i * 3)));
    console::PutLineBreak();
    Update();
    ASSERT_TRUE(Shows()) << "line " << i;
  }
}

TEST_F(Render, ResizeRedrawsEverything) {
  Open(25, 80, true);
  FillScreen();
  Put(" end");
  Update();
  ASSERT_TRUE(Shows());
  const std::vector<std::pair<int, int>> sizes = {{10, 40}, {30, 100}, {25, 80}, {3, 10}, {24, 80}};
  for (const auto& [rows, cols] : sizes) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    Resize(rows, cols);
    // The screen has not changed since the last update, so what is sent here comes from the resize
    // alone. The typing that follows shows that the view is in step again.
    Update();
    ASSERT_TRUE(Shows());
    Put("typed");
    console::PutLineBreak();
    Update();
    ASSERT_TRUE(Shows());
  }
}

TEST_F(Render, ExitLeavesTheCursorReadyBelowTheScreen) {
  Open(30, 80, true);
  FillScreen();
  console::PutLineBreak();
  Put("GOODBYE.");
  console::PutLineBreak();
  Update();
  Exit();
  // The cursor stays on the screen's last row, index 24. The report's own line break then takes it
  // to row 25, and the break after the report to 26.
  EXPECT_EQ(Terminal().Cursor().row, 24);
  EXPECT_EQ(Terminal().Cursor().col, 0);
  // The halt report as the device writes it: the whole terminal takes it.
  Terminal().Write("\r\n===>  HALT called\r\n");
  EXPECT_EQ(Terminal().Cell(25, 0), '=');
  EXPECT_EQ(Terminal().Cursor().row, 26);
  EXPECT_EQ(Terminal().Cell(0, 0), 'l');  // nothing scrolled
}

TEST_F(Render, ExitOnAFullTerminalScrollsItAll) {
  Open(25, 80, true);
  FillScreen();
  Put(" last");
  Update();
  Exit();
  EXPECT_EQ(Terminal().Cursor().row, 24);
  Terminal().Write("\r\n===>  warning\r\n");
  // With no row to spare, the first line break scrolls and the report lands on row 24; the second
  // scrolls again and lifts it to 23.
  EXPECT_EQ(Terminal().Cell(23, 0), '=');
  EXPECT_EQ(Terminal().Cursor().row, 24);
}

TEST_F(Render, ExitOnAShortTerminal) {
  Open(8, 80, true);
  FillScreen();
  console::SetCursor(20, 4);
  Update();
  Exit();
  // Row 20 is 19 counted from 0, and the terminal's row is that less the first row in view.
  EXPECT_EQ(Terminal().Cursor().row, 19 - Top());
  EXPECT_EQ(Terminal().Cursor().col, 3);
}

// Random operations against the emulator, at several terminal sizes.
TEST_F(Render, RandomOperationsMatchTheEmulator) {
  struct Size {
    int rows, cols;
    bool utf8;
  };
  // No one-column terminal: there libvterm keeps its pending wrap through a CR
  // that leaves the cursor where it is.
  const std::vector<Size> sizes = {
      {25, 80, true}, {30, 100, false}, {10, 80, true}, {25, 40, true},  {7, 33, false},
      {1, 80, true},  {24, 2, true},    {2, 2, false},  {10, 120, true}, {26, 81, false},
  };
  // The fixed seed repeats the same steps on each run, so a reported step can be found again. The
  // draws use % and not the library's distributions, whose results may differ between
  // implementations.
  std::mt19937 random(20240611);
  const std::string alphabet =
      "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ .,?!'0123456789 \x82\x9C\xC4\xDB\xE1";
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
    // A fresh console for each size, to match the count of shown bells, which starts again at 0.
    Start("");
    Open(size.rows, size.cols, size.utf8);
    std::uint32_t bellsShown = 0;
    for (int step = 0; step < 1000; ++step) {
      // Of 100 draws 45 write text, 25 break the line, 3 clear, 15 move the cursor and 2 resize.
      // The other 10 do nothing, which also tries updates without a change.
      const unsigned op = random() % 100;
      if (op < 45) {
        std::string text;
        // Up to 90 characters, so that some texts run past column 80.
        const unsigned n = 1 + random() % 90;
        for (unsigned i = 0; i < n; ++i) {
          const unsigned pick = random() % 100;
          if (pick < 3)
            text += '\b';
          else if (pick < 5)
            text += '\x7F';
          else if (pick < 6)
            text += '\a';
          else if (pick < 8)
            text += '\x1E';
          else if (pick < 9)
            text += static_cast<char>(1 + random() % 31);  // a cell, or a code obeyed
          else
            text += alphabet[random() % alphabet.size()];
        }
        Put(text);
      } else if (op < 70) {
        console::PutLineBreak();
      } else if (op < 73) {
        console::ClearScreen();
      } else if (op < 88) {
        // Rows 0 to 27 and columns 0 to 83, so positions outside the screen come up on both sides.
        console::SetCursor(random() % 28, random() % 84);
      } else if (op < 90) {
        const Size& to = sizes[random() % sizes.size()];
        // Only the size is taken over; the encoding stays the one the terminal was opened with.
        Resize(to.rows, to.cols);
      }
      // About half the steps go without an update, so that several operations pile up into one.
      if (random() % 2 == 0) {
        const int bellsBefore = Terminal().bells;
        Update();
        ASSERT_TRUE(Shows()) << "step " << step;
        // Each bell rings, but a burst rings at most four times.
        const std::uint32_t rung = console::TheScreen().bells - bellsShown;
        ASSERT_EQ(Terminal().bells - bellsBefore,
                  static_cast<int>(std::min<std::uint32_t>(rung, 4)));
        // Moves on by the full count, even when fewer were heard: of 6 bells 4 ring, and the other
        // 2 are not owed to the next update.
        bellsShown = console::TheScreen().bells;
      }
    }
    // The last step may have skipped its update, so the end state is drawn and compared once more.
    Update();
    EXPECT_TRUE(Shows());
  }
}

}  // namespace
