// The plain transcript: screen operations in, lines of plain text out.
#include "console/core/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/outbuf.h"
#include "console/core/screen.h"
#include "testing/console_fixture.h"
#include "testing/memdevice.h"
#include "testing/output_check.h"
#include "testing/support.h"

namespace {

using console::Op;
using testkit::HaltStatus;
using testkit::Keys;
using testkit::Letters;
using testkit::Put;

// Drives a transcript the way the console does: each operation is applied to
// a screen, then the transcript is told of it with the cursor as it now is.
class Feeder {
 public:
  explicit Feeder(bool utf8) : out_(std::make_unique<console::OutBuf>()) {
    console::ResetScreen(screen_);
    console::StartTranscript(transcript_, utf8);
  }

  void Text(const std::string& s) {
    for (const char ch : s) Char(static_cast<unsigned char>(ch));
  }
  void Char(unsigned char c) {
    console::ScreenPut(screen_, c);
    Note(Op::put, c);
  }
  void Back() {
    console::ScreenBack(screen_);
    Note(Op::back);
  }
  void Erase() {  // what PutText does with delete
    Back();
    Char(' ');
    Back();
  }
  void Break() {
    console::ScreenLineBreak(screen_);
    Note(Op::lineBreak);
  }
  void Bell() {
    ++screen_.bells;
    Note(Op::bell);
  }
  void Clear() {
    console::ScreenClear(screen_);
    Note(Op::clear);
  }
  void Move(int row, int col) {  // 0-based
    screen_.row = row;
    screen_.col = col;
    Note(Op::move);
  }
  // The program is about to wait.
  void Show() { console::TranscriptShow(transcript_, *out_); }
  // What has been written so far, without finishing the line.
  std::string Written() const {
    return std::string(reinterpret_cast<const char*>(out_->bytes), out_->size);
  }
  // Everything, the unfinished line included.
  std::string Finish() {
    console::TranscriptFinish(transcript_, *out_);
    return Written();
  }

 private:
  void Note(Op op, unsigned char c = 0) {
    console::TranscriptNote(transcript_, op, c, screen_.row, screen_.col, *out_);
  }

  console::Screen screen_;
  console::Transcript transcript_;
  std::unique_ptr<console::OutBuf> out_;
};

struct Case {
  const char* name;
  bool utf8;
  std::function<void(Feeder&)> ops;
  std::string text;  // after Finish
};

std::vector<Case> Cases() {
  return {
      {"a line break ends a line", true,
       [](Feeder& f) {
         f.Text("Hello");
         f.Break();
         f.Text("World");
       },
       "Hello\nWorld"},
      {"an unfinished line comes without newline", true, [](Feeder& f) { f.Text("Name? "); },
       "Name? "},
      {"an empty line", true,
       [](Feeder& f) {
         f.Text("a");
         f.Break();
         f.Break();
         f.Text("b");
       },
       "a\n\nb"},
      {"the wrap after column 80 ends a line", true, [](Feeder& f) { f.Text(Letters(83)); },
       Letters(80) + "\n" + "cde"},
      {"80 characters then a break leave an empty line", true,
       [](Feeder& f) {
         f.Text(Letters(80));
         f.Break();
         f.Text("x");
       },
       Letters(80) + "\n\nx"},
      {"backspace then a character overwrites", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Back();
         f.Text("c");
         f.Break();
       },
       "ac\n"},
      {"an erased last character leaves no blank", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Erase();
         f.Break();
       },
       "a\n"},
      {"erasing everything leaves an empty line", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Erase();
         f.Erase();
         f.Break();
       },
       "\n"},
      {"a backspace alone erases nothing", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Back();
         f.Break();
       },
       "ab\n"},
      {"blanks at the end of a reply are kept", true,
       [](Feeder& f) {
         f.Text("WHY?  ");
         f.Break();
         f.Text("Name: ");
       },
       "WHY?  \nName: "},
      {"an erased character after blanks keeps the blanks before it", true,
       [](Feeder& f) {
         f.Text("a  b");
         f.Erase();
         f.Break();
       },
       "a  \n"},
      {"the bell writes nothing", true,
       [](Feeder& f) {
         f.Text("a");
         f.Bell();
         f.Text("b");
         f.Bell();
       },
       "ab"},
      {"clearing writes nothing", true,
       [](Feeder& f) {
         f.Text("abc");
         f.Break();
         f.Clear();
         f.Text("x");
       },
       "abc\nx"},
      {"moving to another row ends the line", true,
       [](Feeder& f) {
         f.Text("title");
         f.Move(5, 0);
         f.Text("next");
       },
       "title\nnext"},
      {"text for another row never joins the line before it", true,
       [](Feeder& f) {
         f.Text("abc");
         f.Move(1, 10);
         f.Text("x");
       },
       "abc\n          x"},
      {"moves over empty rows write nothing", true,
       [](Feeder& f) {
         f.Move(3, 0);
         f.Move(7, 2);
         f.Text("x");
       },
       "  x"},
      {"a move along the same row", true,
       [](Feeder& f) {
         f.Text("abc");
         f.Move(0, 6);
         f.Text("d");
         f.Move(0, 0);
         f.Text("X");
       },
       "Xbc   d"},
      {"a move back to the same row after a scroll", true,
       [](Feeder& f) {
         f.Move(24, 0);
         f.Text("abc");
         f.Break();
         f.Text("def");
         f.Move(24, 0);
         f.Text("X");
       },
       "abc\nXef"},
      {"bytes above 0x7F as UTF-8", true, [](Feeder& f) { f.Text("caf\x82 \xC4\xDB\x9C"); },
       "caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x88\xC2\xA3"},
      {"bytes above 0x7F as ? without UTF-8", false, [](Feeder& f) { f.Text("caf\x82 \xC4\xDB"); },
       "caf? ??"},
      {"control codes in cells come out as glyphs", true,
       [](Feeder& f) {
         for (const unsigned char c : {0x01, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F}) f.Char(c);
       },
       "\xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x98\xE2\x97\x99\xE2\x99\xAA\xE2\x86\x90\xE2\x8C\x82"},
      {"control codes in cells come out as ? without UTF-8", false,
       [](Feeder& f) {
         for (const unsigned char c : {0x01, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F}) f.Char(c);
       },
       "???????"},
  };
}

TEST(Transcript, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Feeder f(c.utf8);
    c.ops(f);
    const std::string text = f.Finish();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(testkit::TranscriptProblem(text, c.utf8), "");
  }
}

TEST(Transcript, ALineIsWrittenWhenItEnds) {
  Feeder f(true);
  f.Text("ab");
  EXPECT_EQ(f.Written(), "");
  f.Break();
  EXPECT_EQ(f.Written(), "ab\n");
}

// Before every wait the line is out as far as the cursor; what is out is
// never written again, and a change to it comes after backspaces, as on a
// dumb terminal.
TEST(Transcript, OutAsFarAsTheCursorBeforeEachWait) {
  const std::vector<Case> cases = {
      {"a prompt, then the answer and the line's end", true,
       [](Feeder& f) {
         f.Text("Name?  ");
         f.Show();
         f.Text("Ann");
         f.Break();
       },
       "Name?  Ann\n"},
      {"echo as typed", true,
       [](Feeder& f) {
         for (const char c : std::string("abc")) {
           f.Char(static_cast<unsigned char>(c));
           f.Show();
         }
       },
       "abc"},
      {"nothing new writes nothing", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Show();
         f.Show();
       },
       "ab"},
      {"an erased character is BS SP BS", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Show();
         f.Erase();
         f.Show();
         f.Text("c");
         f.Break();
       },
       "ab\b \bc\n"},
      {"backspace then another character", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Show();
         f.Back();
         f.Text("c");
         f.Show();
       },
       "ab\bc"},
      {"the cursor moved back without erasing", true,
       [](Feeder& f) {
         f.Text("abc");
         f.Show();
         f.Back();
         f.Back();
         f.Show();
       },
       "abc\b\b"},
      {"everything erased, then Enter", true,
       [](Feeder& f) {
         f.Text("ab");
         f.Show();
         f.Erase();
         f.Erase();
         f.Break();
       },
       "ab\b\b  \n"},
      {"a move to another row ends the line once", true,
       [](Feeder& f) {
         f.Text("title");
         f.Show();
         f.Move(5, 0);
         f.Text("next");
       },
       "title\nnext"},
      {"a clear ends what is out; the cursor stays", true,
       [](Feeder& f) {
         f.Text("abc");
         f.Show();
         f.Clear();
         f.Text("x");
       },
       "abc\n   x"},
      {"the wrap after column 80", true,
       [](Feeder& f) {
         f.Text(Letters(78));
         f.Show();
         f.Text("xyz");
       },
       Letters(78) + "xy\nz"},
      {"glyphs above 0x7F", false,
       [](Feeder& f) {
         f.Text("caf\x82");
         f.Show();
         f.Break();
       },
       "caf?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feeder f(c.utf8);
    c.ops(f);
    EXPECT_EQ(f.Finish(), c.text);
  }
}

TEST(Transcript, APromptIsOutBeforeItIsAnswered) {
  Feeder f(true);
  f.Text("Now then, what is your first name?  ");
  EXPECT_EQ(f.Written(), "");
  f.Show();
  EXPECT_EQ(f.Written(), "Now then, what is your first name?  ");
  f.Text("Ann");
  f.Break();
  EXPECT_EQ(f.Written(), "Now then, what is your first name?  Ann\n");
}

TEST(Transcript, NoCellValueProducesAControlCode) {
  for (const bool utf8 : {true, false}) {
    Feeder f(utf8);
    for (int c = 0; c < 256; ++c) f.Char(static_cast<unsigned char>(c));
    const std::string text = f.Finish();
    EXPECT_EQ(testkit::TranscriptProblem(text, utf8), "") << (utf8 ? "utf8" : "ascii");
    // 256 cells are 3 full rows and 16 more: 3 newlines, none from a cell.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  }
}

// --- Through the whole console ---

class ConsoleTranscript : public testkit::ConsoleFixture {};

TEST_F(ConsoleTranscript, ScreenOperations) {
  console::SetCursor(4, 1);
  Put("  TITLE");
  console::SetCursor(10, 5);
  Put("press a key");
  console::SetCursor(1, 1);
  console::ClearScreen();
  Put("Hello\a, ab\x7F"
      "c");
  console::PutLineBreak();
  Put("bye\x1E");
  EXPECT_EQ(HaltStatus([] { console::Halt(); }), 2);
  EXPECT_EQ(device->TranscriptText(),
            "  TITLE\n    press a key\nHello, ac\nbye\n\n===>  HALT called\n");
}

TEST_F(ConsoleTranscript, EchoedInputWithItsEdits) {
  Put("What is your name? ");
  AddKeys(Keys("Ab\bnn\r"));
  textutil::Text80 name;
  console::GetWord(name);
  console::PutLineBreak();
  EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  EXPECT_EQ(device->TranscriptText(), "What is your name? Ann\n\n===>  warning\n");
}

TEST_F(ConsoleTranscript, CodePage437AsUtf8) {
  Put("\x82t\x82");
  console::PutLineBreak();
  EXPECT_EQ(device->TranscriptText(), "\xC3\xA9t\xC3\xA9\n");
}

}  // namespace
