// What the terminal is sent, held to the bounds the program promises a slow
// link: a typed character costs at most 8 bytes on average, a reply line at
// most its length plus 12, a line break at the bottom row is the terminal's own
// scroll, and a whole consultation at most 1.3 times the characters that
// appear. The counts are deterministic; a change that makes the program
// chatty fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "console/core/render.h"
#include "emulator.h"
#include "testing/console_fixture.h"
#include "testing/support.h"
#include "testing/terminal_bytes.h"

namespace {

using testkit::Summary;

const Summary& ConsultationSummary() {
  static const Summary s = testkit::Summarise(testkit::CountConsultation());
  return s;
}

TEST(TerminalBytes, TypedCharacterIsAtMost8BytesOnAverage) {
  const Summary& s = ConsultationSummary();
  ASSERT_GT(s.typedBytes.size(), 700u);
  std::size_t sum = 0;
  for (const std::size_t b : s.typedBytes) sum += b;
  EXPECT_LE(sum, 8 * s.typedBytes.size());
  // No echo redraws anything: at most a wrap's cursor motion besides the
  // character, even at the bottom row.
  EXPECT_LE(*std::max_element(s.typedBytes.begin(), s.typedBytes.end()), 16u);
}

TEST(TerminalBytes, ReplyLineIsAtMostItsLengthPlus12) {
  const Summary& s = ConsultationSummary();
  ASSERT_EQ(s.replies.size(), testkit::ConsultationLines().size());
  for (std::size_t i = 0; i < s.replies.size(); ++i)
    EXPECT_LE(s.replies[i].bytes, static_cast<std::size_t>(s.replies[i].length) + 12)
        << "reply to '" << testkit::ConsultationLines()[i] << "'";
}

TEST(TerminalBytes, ConsultationIsAtMost1Point3TimesItsCharacters) {
  const Summary& s = ConsultationSummary();
  EXPECT_GT(s.shownChars, 3000);
  EXPECT_LE(static_cast<double>(s.totalBytes), 1.3 * static_cast<double>(s.shownChars));
}

// A screen full of text on a terminal that shows it, the cursor in the bottom
// row; then the screen is changed and the update that follows is returned.
class BottomRow : public testkit::ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    for (int r = 0; r < console::screenRows - 1; ++r) {
      testkit::Put("The quick brown fox jumps over the lazy dog, row after row.");
      console::PutLineBreak();
    }
    testkit::Put("The bottom row, the cursor at its end");
    console::StartView(view, console::screenRows, console::screenCols, false);
    Update();
  }

  std::string Update() {
    out->size = 0;
    console::ShowView(console::TheScreen(), view, *out);
    return std::string(reinterpret_cast<const char*>(out->bytes), out->size);
  }

  console::TermView view;
  std::unique_ptr<console::OutBuf> out = std::make_unique<console::OutBuf>();
};

// Only carriage returns and line feeds: no cursor addressing, no erasing, no
// row drawn again.
TEST_F(BottomRow, LineBreaksAreTheTerminalsOwnScroll) {
  for (const int k : {1, 2, 5, 24}) {
    for (int i = 0; i < k; ++i) console::PutLineBreak();
    const std::string bytes = Update();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), k) << k << " line breaks";
    EXPECT_EQ(bytes.find_first_not_of("\r\n"), std::string::npos) << k << " line breaks";
    EXPECT_LE(bytes.size(), static_cast<std::size_t>(k) + 2) << k << " line breaks";
  }
}

// Text that scrolls in is written on the new bottom row after the line feed.
TEST_F(BottomRow, TextAfterTheScrollIsWrittenOnce) {
  console::PutLineBreak();
  testkit::Put("A new row");
  const std::string bytes = Update();
  EXPECT_EQ(bytes.size(), 2 + 9u) << bytes;  // a line feed, a carriage return, the text
  EXPECT_EQ(bytes.substr(2), "A new row");
}

// A character in the last column scrolls the screen: the character and the
// terminal's own wrap.
TEST_F(BottomRow, WrapAtTheLastColumn) {
  testkit::Put(std::string(console::screenCols - 1 - console::TheScreen().col, '-'));
  EXPECT_EQ(Update(), std::string(console::screenCols - 1 - 37, '-'));
  testkit::Put("+");
  EXPECT_EQ(Update(), "+\r\n");
}

// A cleared screen with a little text costs about that text, however much the
// terminal showed before.
TEST_F(BottomRow, ClearedScreenIsErasedNotBlankedCellByCell) {
  console::ClearScreen();
  console::SetCursor(1, 1);
  testkit::Put("Welcome.");
  const std::string bytes = Update();
  EXPECT_LE(bytes.size(), 8u + 12u);
  EXPECT_NE(bytes.find("Welcome."), std::string::npos);
}

// The updates of the whole consultation, fed to a terminal emulator, leave it
// showing exactly the screen: the savings above cost nothing in what is shown.
TEST(TerminalBytes, ConsultationLeavesTheTerminalShowingTheScreen) {
  testkit::TerminalCounter device;
  std::string keys = "xAnn\r";
  for (const std::string& line : testkit::ConsultationLines()) keys += line + "\r";
  for (const char c : keys) device.AddKey(static_cast<unsigned char>(c));
  testkit::Emulator terminal(console::screenRows, console::screenCols, false);
  device.onUpdate = [&terminal](const unsigned char* bytes, std::size_t n) {
    terminal.Write(bytes, n);
  };
  EXPECT_EQ(app::RunProgram(device, ""), 1);  // the keys ran out
  EXPECT_TRUE(terminal.Shows(console::TheScreen(), 0));
}

}  // namespace
