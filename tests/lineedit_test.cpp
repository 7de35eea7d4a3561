// The line editor: what it stores, what it echoes, and when it returns.
#include "textutil/lineedit/lineedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/console.h"
#include "testing/console_fixture.h"
#include "testing/support.h"

namespace {

using console::Extended;
using testkit::HaltStatus;
using testkit::Join;
using testkit::Keys;
using testkit::Letters;
using testkit::Str;
namespace scan = console::scan;

struct Case {
  const char* name;
  std::vector<int> keys;
  std::string line;
  std::vector<std::string> rows;  // from row 0; the rest blank
  int row, col;                   // cursor afterwards
  unsigned bells = 0;
};

std::vector<Case> Cases() {
  const std::string l85 = Letters(85);
  return {
      {"a line and Enter", Keys("i feel sad\r"), "i feel sad", {"i feel sad"}, 1, 0},
      {"Enter on an empty line waits", Keys("\r\rhi\r"), "hi", {"hi"}, 1, 0},
      {"backspace on an empty line rings the bell", Keys("\b\ba\r"), "a", {"a"}, 1, 0, 2},
      {"ab, backspace, c", Keys("ab\bc\r"), "ac", {"ac"}, 1, 0},
      {"erasing everything then typing", Keys("ab\b\b\bz\r"), "z", {"z"}, 1, 0, 1},
      {"erased down to empty, Enter waits", Keys("a\b\rb\r"), "b", {"b"}, 1, 0},
      {"blanks only are a line", Keys("   \r"), "   ", {}, 1, 0},
      {"accepted as typed up to z",
       Keys("Hi, I'm 42 (really)?! z_^@\r"),
       "Hi, I'm 42 (really)?! z_^@",
       {"Hi, I'm 42 (really)?! z_^@"},
       1,
       0},
      {"codes past z and controls are ignored",
       Join(Keys("a{b|c}d~e"), {0x1B, '\t', 0x82, 0xFF, 0x01, 0x1F, '!', '\r'}),
       "abcde!",
       {"abcde!"},
       1,
       0},
      {"exactly 80 characters", Keys(Letters(80) + "\r"), Letters(80), {Letters(80)}, 2, 0},
      {"85 characters: 85 echoed, 80 kept",
       Keys(l85 + "\r"),
       Letters(80),
       {Letters(80), l85.substr(80)},
       2,
       0},
      {"after 85, backspace drops the 80th and erases the 85th",
       Keys(l85 + "\b\r"),
       Letters(79),
       {Letters(80), l85.substr(80, 4)},
       2,
       0},
      {"after 81, backspace then a new 80th",
       Keys(Letters(81) + "\bX\r"),
       Letters(79) + "X",
       {Letters(80), "X"},
       2,
       0},
      {"the left arrow adds K", {'a', Extended(scan::left), 'b', '\r'}, "aKb", {"aKb"}, 1, 0},
      {"extended keys give their scan code when it is a character",
       {Extended(scan::up), Extended(scan::home), Extended(scan::f1), Extended(scan::f11),
        Extended(scan::f12), '\r'},
       "HG;",
       {"HG;"},
       1,
       0},
      {"an extended key alone is not an empty line", {Extended(scan::del), '\r'}, "S", {"S"}, 1, 0},
  };
}

class ReadLine : public testkit::ConsoleFixture {};

TEST_F(ReadLine, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Start("");
    AddKeys(c.keys);
    textutil::Text80 s("previous line that was longer than this one");
    ASSERT_EQ(HaltStatus([&] { textutil::ReadLine(s); }), -1);
    EXPECT_EQ(Str(s), c.line);
    if (c.line.size() < textutil::textCapacity) {
      EXPECT_EQ(s.chars[c.line.size()], 0);
    }
    for (int r = 0; r < console::screenRows; ++r) {
      const std::string want = static_cast<std::size_t>(r) < c.rows.size() ? c.rows[r] : "";
      EXPECT_EQ(Row(r), want) << "row " << r;
    }
    EXPECT_EQ(Screen().row, c.row);
    EXPECT_EQ(Screen().col, c.col);
    EXPECT_EQ(Screen().bells, c.bells);
    // It reads no further than the Enter.
    EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  }
}

// The PC's delete code can only come from the command line; the editor takes
// it for no key of its own (Backspace is 0x08).
TEST_F(ReadLine, DeleteFromTheCommandLineIsIgnored) {
  Start(
      "ab\x7F"
      "c");
  textutil::Text80 s;
  textutil::ReadLine(s);
  EXPECT_EQ(Str(s), "abc");
  EXPECT_EQ(Row(0), "abc");
}

TEST_F(ReadLine, EightyCharactersHaveNoNul) {
  AddKeys(Keys(Letters(80) + "\r"));
  textutil::Text80 s;
  textutil::ReadLine(s);
  for (const unsigned char ch : s.chars) EXPECT_NE(ch, 0);
}

TEST_F(ReadLine, KeepsWaitingUntilALineIsEntered) {
  AddKeys(Keys("\r\r\b"));
  textutil::Text80 s("untouched");
  EXPECT_EQ(HaltStatus([&] { textutil::ReadLine(s); }), 1);  // the input ran out first
  EXPECT_EQ(Str(s), "untouched");
  EXPECT_EQ(Screen().row, 0);
  EXPECT_EQ(Screen().col, 0);
}

TEST_F(ReadLine, EchoFollowsWhatIsAlreadyOnTheRow) {
  testkit::Put("> ");
  AddKeys(Keys("ok\r"));
  textutil::Text80 s;
  textutil::ReadLine(s);
  EXPECT_EQ(Row(0), "> ok");
}

TEST_F(ReadLine, BackspaceAtColumnOneDoesNotClimb) {
  // A line that wrapped: the backspace after the 80th character cannot reach
  // row 1 again, so it blanks column 1 of row 2.
  AddKeys(Keys(Letters(80) + "\b\r"));
  textutil::Text80 s;
  textutil::ReadLine(s);
  EXPECT_EQ(Str(s), Letters(79));
  EXPECT_EQ(Row(0), Letters(80));
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Screen().row, 2);
}

TEST_F(ReadLine, CtrlCLeavesTheLineOnScreen) {
  AddKeys(Keys("i fe\x03more"));
  textutil::Text80 s;
  EXPECT_EQ(HaltStatus([&] { textutil::ReadLine(s); }), 1);
  EXPECT_EQ(Row(0), "i fe");
  EXPECT_EQ(device->TranscriptText(), "i fe\n===>  warning\n");
}

// With the end key (Ctrl-D at the full-screen terminal): the end on a line
// that holds nothing, whatever keys went before and whatever still shows;
// dropped within a line.
TEST_F(ReadLine, EndKey) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int status;        // 1: the program ended; -1: ReadLine returned
    std::string line;  // what it returned
  };
  const std::string l85 = Letters(85);
  const std::vector<Case> cases = {
      {"on the empty line", {4}, 1, ""},
      {"after Enter on the empty line", Keys("\r\x04"), 1, ""},
      {"after a character the editor drops", Keys("~\x04"), 1, ""},
      {"after the left arrow's K, erased", {Extended(scan::left), '\b', 4}, 1, ""},
      {"after a character above z and a backspace", {0x82, '\b', 4}, 1, ""},
      {"after a line typed and erased", Keys("ab\b\b\x04"), 1, ""},
      {"85 typed, 80 erased: five still show, none is held",
       Join(Keys(l85 + std::string(80, '\b')), {4}), 1, ""},
      {"within a line it is dropped",
       Keys("ab\x04"
            "c\r"),
       -1, "abc"},
      {"in a line of blanks it is dropped", Keys(" \x04\r"), -1, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("", true, true);
    AddKeys(c.keys);
    textutil::Text80 s;
    EXPECT_EQ(HaltStatus([&] { textutil::ReadLine(s); }), c.status);
    if (c.status == 1) {
      EXPECT_EQ(device->Report(), "\n===>  warning\n");
    } else {
      EXPECT_EQ(Str(s), c.line);
    }
  }
}

// Without the end key, or from the type-ahead, Ctrl-D is a code the editor
// ignores.
TEST_F(ReadLine, CtrlDIsIgnoredWithoutTheEndKey) {
  AddKeys(
      Keys("\x04"
           "a\x04\r"));
  textutil::Text80 s;
  textutil::ReadLine(s);
  EXPECT_EQ(Str(s), "a");
  Start("\x04hi", true, true);
  textutil::ReadLine(s);
  EXPECT_EQ(Str(s), "hi");
}

// The first line after a name typed ahead: Ctrl-D ends the consultation
// there, whatever the title screen took.
TEST(EndKey, OnTheFirstLineAfterANameTypedAhead) {
  testkit::MemoryDevice device;
  device.SetEndKey(true);
  device.AddKey('x');  // the title's key
  device.AddKey(4);
  EXPECT_EQ(app::RunProgram(device, "Ann"), 1);
  EXPECT_NE(device.TranscriptText().find("bothering you?\n\n===>  warning\n"), std::string::npos)
      << device.TranscriptText();
}

TEST_F(ReadLine, TypeAheadIsReadFirst) {
  Start("hello there");
  textutil::Text80 s;
  textutil::ReadLine(s);
  EXPECT_EQ(Str(s), "hello there");
  EXPECT_EQ(Row(0), "hello there");
}

}  // namespace
