// The console's input operations and halts on the in-memory device: the
// type-ahead from the command line, GetKey's translations, GetWord, PollKey
// and its ticks, the lone Escape's deadline, when the display is drawn, and
// the two ways the program ends.
#include "console/core/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/keydecode.h"
#include "testing/console_fixture.h"
#include "testing/memdevice.h"
#include "testing/support.h"

namespace {

using console::EndOfLine;
using console::Extended;
using testkit::HaltStatus;
using testkit::Join;
using testkit::Keys;
using testkit::Letters;
using testkit::Put;
using testkit::Str;
namespace scan = console::scan;

constexpr char warningReport[] = "\n===>  warning\n";
constexpr char haltReport[] = "\n===>  HALT called\n";

class ConsoleInput : public testkit::ConsoleFixture {
 protected:
  // The codes GetKey gives until the input ends.
  std::vector<int> AllKeys() {
    std::vector<int> got;
    const int status = HaltStatus([&] {
      for (int i = 0; i < 1000; ++i) got.push_back(console::GetKey());
    });
    EXPECT_EQ(status, 1) << "the end of input ends the program";
    return got;
  }
};

// --- Type-ahead ---

TEST_F(ConsoleInput, TypeAheadComesFirstThenTheDevice) {
  struct Case {
    std::string commandLine;
    std::vector<int> codes;  // the device then gives 'x'
  };
  const std::string long127 = Letters(127);
  std::vector<int> cut(long127.begin(), long127.end());
  cut.push_back(EndOfLine);
  cut.push_back('x');
  const std::vector<Case> cases = {
      {" Ann", {'A', 'n', 'n', EndOfLine, 'x'}},
      {"Ann", {'A', 'n', 'n', EndOfLine, 'x'}},
      {"   Ann Smith ", {'A', 'n', 'n', ' ', 'S', 'm', 'i', 't', 'h', ' ', EndOfLine, 'x'}},
      {"", {'x'}},
      {"   ", {'x'}},
      {"Zo\xC3\xAB", {'Z', 'o', 0x89, EndOfLine, 'x'}},
      {Letters(127), cut},
      {Letters(128), cut},
      {Letters(300), cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.commandLine + "'");
    Start(c.commandLine.c_str());
    device->AddKey('x');
    EXPECT_EQ(AllKeys(), c.codes);
  }
}

TEST_F(ConsoleInput, TypeAheadNeedsNoDevice) {
  Start(" Ann");
  for (int i = 0; i < 4; ++i) console::GetKey();
  EXPECT_EQ(device->Reads(), 0);
}

TEST_F(ConsoleInput, GetKeyDoesNotEcho) {
  Start("Ann");
  AddKeys(Keys("hello\r"));
  AllKeys();
  for (int r = 0; r < console::screenRows; ++r) EXPECT_EQ(Row(r), "");
}

// --- GetKey's translations ---

TEST_F(ConsoleInput, GetKeyTranslations) {
  struct Case {
    const char* name;
    std::vector<int> deviceKeys;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"Enter is EndOfLine", {0x0D}, {EndOfLine}},
      {"an extended key is 0 and its scan code", {Extended(scan::left)}, {0, scan::left}},
      {"F11 too", {Extended(scan::f11), 'a'}, {0, scan::f11, 'a'}},
      {"two extended keys",
       {Extended(scan::up), Extended(scan::down)},
       {0, scan::up, 0, scan::down}},
      {"other codes pass", {'a', 0x08, 0x1B, 0x82, 0x01}, {'a', 0x08, 0x1B, 0x82, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    AddKeys(c.deviceKeys);
    EXPECT_EQ(AllKeys(), c.codes);
  }
}

TEST_F(ConsoleInput, TerminalBytesThroughTheDecoder) {
  device->Type("a\r\nb\x7F\x1b[D\x1b");
  EXPECT_EQ(AllKeys(), (std::vector<int>{'a', EndOfLine, 'b', 0x08, 0, scan::left, 0x1B}));
}

TEST_F(ConsoleInput, GetKeyWaitsWithoutADeadline) {
  device->Type("a", 5000);
  EXPECT_EQ(console::GetKey(), 'a');
  EXPECT_EQ(device->Now(), 5000);
}

// --- Ending ---

TEST_F(ConsoleInput, CtrlCEndsTheProgramWithTheWarning) {
  Put("i fe");
  AddKeys({'a', 3, 'b'});
  EXPECT_EQ(console::GetKey(), 'a');
  EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
  EXPECT_EQ(device->TranscriptText(), std::string("i fe") + warningReport);
}

TEST_F(ConsoleInput, CtrlCInTheTypeAheadInterruptsToo) {
  Start("a\x03");
  EXPECT_EQ(console::GetKey(), 'a');
  EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
}

TEST_F(ConsoleInput, EndOfInputEndsTheProgramWithTheWarning) {
  EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
}

TEST_F(ConsoleInput, StopSignalEndsTheProgramWithTheWarning) {
  device->StopAtEnd();
  EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
}

TEST_F(ConsoleInput, HaltEndsWithStatusTwo) {
  Put("GOODBYE.");
  console::PutLineBreak();
  EXPECT_EQ(HaltStatus([] { console::Halt(); }), 2);
  EXPECT_EQ(device->Report(), haltReport);
  EXPECT_EQ(device->TranscriptText(), std::string("GOODBYE.\n") + haltReport);
  // The report is not written on the screen.
  EXPECT_EQ(Row(0), "GOODBYE.");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
}

// --- The end key ---

// With the end key (Ctrl-D at the full-screen terminal), the title screen
// ends at Ctrl-D, at once; without it Ctrl-D is a key like any other. GetKey
// itself gives it as it is: only a reader knows what its line holds.
TEST_F(ConsoleInput, EndKeyAtTheTitleEndsTheProgram) {
  Start("", true, true);
  device->Type("\x04", 50);
  EXPECT_EQ(HaltStatus([] { console::PollKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
  Start("");
  device->AddKey(4);
  EXPECT_EQ(console::PollKey(), 4);
  Start("", true, true);
  device->AddKey(4);
  EXPECT_EQ(console::GetKey(), 4);
}

// At the name prompt: the end where no character is held (none typed yet, or
// all erased), dropped within a word. From the type-ahead, or without the end
// key, Ctrl-D is a control code: skipped before a word, and it ends one.
TEST_F(ConsoleInput, EndKeyInAWord) {
  struct Case {
    const char* name;
    bool endKey;
    std::string commandLine;
    std::vector<int> keys;
    int status;        // -1: GetWord returned
    std::string word;  // what it returned
  };
  const std::vector<Case> cases = {
      {"at once: the end", true, "", {4, 'A', ' '}, 1, ""},
      {"after blanks and Enter: the end", true, "", {' ', 0x0D, 4, 'A', ' '}, 1, ""},
      {"the word erased: the end", true, "", {'A', 0x08, 4, 'B', ' '}, 1, ""},
      {"within a word: dropped", true, "", {'A', 'n', 4, 'n', ' '}, -1, "Ann"},
      {"from the type-ahead: it ends the word", true, "An\x04n", {}, -1, "An"},
      {"no end key: skipped before a word", false, "", {4, 'A', ' '}, -1, "A"},
      {"no end key: it ends a word", false, "", {'A', 'n', 4, 'n'}, -1, "An"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.commandLine.c_str(), true, c.endKey);
    AddKeys(c.keys);
    textutil::Text80 t;
    EXPECT_EQ(HaltStatus([&] { console::GetWord(t); }), c.status);
    if (c.status == 1) {
      EXPECT_EQ(device->Report(), warningReport);
    } else {
      EXPECT_EQ(Str(t), c.word);
    }
  }
}

// --- GetWord ---

struct WordCase {
  const char* name;
  std::string commandLine;
  std::vector<int> keys;
  std::string word;
  std::vector<std::string> rows;  // from row 0; the rest blank
  int row, col;                   // cursor afterwards
  int next;                       // the next GetKey code, or -1 for the end of input
};

std::vector<WordCase> WordCases() {
  return {
      {"skips leading blanks, ends at a blank", "", Keys("  Ann Smith"), "Ann", {"Ann"}, 0, 3, 'S'},
      {"Enter before any character is skipped", "", Keys("\r\rAnn\rx"), "Ann", {"Ann"}, 0, 3, 'x'},
      {"Enter ends the word unechoed", "", Keys("Ann\r"), "Ann", {"Ann"}, 0, 3, -1},
      {"other control codes are skipped too",
       "",
       {1, 2, '\t', 'A', 'n', ' '},
       "An",
       {"An"},
       0,
       2,
       -1},
      {"a tab ends the word", "", Keys("Ann\tx"), "Ann", {"Ann"}, 0, 3, 'x'},
      {"Escape first gives the empty word", "", Keys("\x1bx"), "", {}, 0, 0, 'x'},
      {"Escape after blanks gives the empty word", "", Keys("  \r\x1bx"), "", {}, 0, 0, 'x'},
      {"Escape ends a word", "", Keys("An\x1bx"), "An", {"An"}, 0, 2, 'x'},
      {"backspace first then a blank: empty word", "", Keys("\b x"), "", {}, 0, 0, 'x'},
      {"backspace first then Enter: empty word", "", Keys("\b\rx"), "", {}, 0, 0, 'x'},
      {"delete first then a blank: empty word", "\x7F x", {}, "", {}, 0, 0, 'x'},
      {"backspace first then a character", "", Keys("\bAn "), "An", {"An"}, 0, 2, -1},
      {"delete erases on screen",
       "Ab\x7F"
       "c x",
       {},
       "Ac",
       {"Ac"},
       0,
       2,
       'x'},
      {"backspace is delete", "", Keys("Ab\bc "), "Ac", {"Ac"}, 0, 2, -1},
      {"deleting past the start stops there", "", Keys("Ab\b\b\bx "), "x", {"x"}, 0, 1, -1},
      {"an extended key first gives its scan code",
       "",
       {Extended(scan::left), ' '},
       "K",
       {"K"},
       0,
       1,
       -1},
      {"the up arrow gives H", "", {Extended(scan::up), 'i', ' '}, "Hi", {"Hi"}, 0, 2, -1},
      {"after a character the 0 ends the word",
       "",
       {'A', Extended(scan::left), 'x'},
       "A",
       {"A"},
       0,
       1,
       'K'},
      {"80 characters fill the word",
       "",
       Join(Keys(Letters(80)), {'\r'}),
       Letters(80),
       {Letters(80)},
       1,
       0,
       -1},
      {"the 81st is neither kept nor echoed",
       "",
       Join(Keys(Letters(83)), Keys(" x")),
       Letters(80),
       {Letters(80)},
       1,
       0,
       'x'},
      {"characters above 0x7F are kept",
       "",
       {0x82, 't', 0x82, ' '},
       "\x82t\x82",
       {"\x82t\x82"},
       0,
       3,
       -1},
      {"the type-ahead answers it", " Ann", Keys("x"), "Ann", {"Ann"}, 0, 3, 'x'},
      {"type-ahead of two words", "Ann Smith", {}, "Ann", {"Ann"}, 0, 3, 'S'},
  };
}

class GetWord : public testkit::ConsoleFixture {};

TEST_F(GetWord, Table) {
  for (const WordCase& c : WordCases()) {
    SCOPED_TRACE(c.name);
    Start(c.commandLine.c_str());
    AddKeys(c.keys);
    textutil::Text80 t("stale text that is longer");
    ASSERT_EQ(HaltStatus([&] { console::GetWord(t); }), -1);
    EXPECT_EQ(Str(t), c.word);
    if (c.word.size() < textutil::textCapacity) {
      EXPECT_EQ(t.chars[c.word.size()], 0);
    }
    for (int r = 0; r < console::screenRows; ++r) {
      const std::string want = static_cast<std::size_t>(r) < c.rows.size() ? c.rows[r] : "";
      EXPECT_EQ(Row(r), want) << "row " << r;
    }
    EXPECT_EQ(Screen().row, c.row);
    EXPECT_EQ(Screen().col, c.col);
    if (c.next >= 0) {
      EXPECT_EQ(console::GetKey(), c.next);
    } else {
      EXPECT_EQ(HaltStatus([] { console::GetKey(); }), 1);
    }
  }
}

TEST_F(GetWord, LeavesTheRestForTheNextReads) {
  AddKeys(Keys("  Ann Smith "));
  textutil::Text80 first, second;
  console::GetWord(first);
  console::GetWord(second);
  EXPECT_EQ(Str(first), "Ann");
  EXPECT_EQ(Str(second), "Smith");
  EXPECT_EQ(Row(0), "AnnSmith");  // the blank that ends a word is not echoed
}

TEST_F(GetWord, CtrlCInterrupts) {
  AddKeys(Keys("An\x03z"));
  textutil::Text80 t;
  EXPECT_EQ(HaltStatus([&] { console::GetWord(t); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
  EXPECT_EQ(Row(0), "An");
}

TEST_F(GetWord, EchoWritesAtTheCursor) {
  Put("What is your name? ");
  AddKeys(Keys("Ann\r"));
  textutil::Text80 t;
  console::GetWord(t);
  EXPECT_EQ(Row(0), "What is your name? Ann");
}

// --- PollKey ---

TEST_F(ConsoleInput, PollKeyTable) {
  struct Case {
    const char* name;
    int deviceKey;  // -1: none within the tick
    int result;
  };
  const std::vector<Case> cases = {
      {"no key gives 0", -1, 0},
      {"a character", 'a', 'a'},
      {"Enter comes as carriage return", 0x0D, 0x0D},
      {"Ctrl-C is an ordinary key", 3, 3},
      {"Escape", 0x1B, 0x1B},
      {"an extended key gives scan + 128", Extended(scan::up), scan::up + 128},
      {"left arrow", Extended(scan::left), scan::left + 128},
      {"F10", Extended(scan::f10), scan::f10 + 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    if (c.deviceKey < 0)
      device->Type("k", 10);
    else
      device->AddKey(c.deviceKey);
    int got = -1;
    EXPECT_EQ(HaltStatus([&] { got = console::PollKey(); }), -1);
    EXPECT_EQ(got, c.result);
  }
}

TEST_F(ConsoleInput, PollKeyGivesSomethingForEveryExtendedKey) {
  for (const int s : {scan::f11, scan::f12, scan::home, scan::del, scan::f1}) {
    Start("");
    device->AddKey(Extended(s));
    EXPECT_NE(console::PollKey(), 0) << "scan code " << s;
  }
}

TEST_F(ConsoleInput, PollKeyConsumesTheWholeExtendedKey) {
  AddKeys({Extended(scan::left), 'a'});
  console::PollKey();
  EXPECT_EQ(console::GetKey(), 'a');
}

TEST_F(ConsoleInput, PollKeyBypassesTheTypeAhead) {
  Start(" Ann");
  device->AddKey('x');
  EXPECT_EQ(console::PollKey(), 'x');
  EXPECT_EQ(console::GetKey(), 'A');
}

TEST_F(ConsoleInput, PollKeyWithNothingWaitingWaitsForAKeyNextTime) {
  device->Type("k", 3);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(console::PollKey());
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 'k'}));
}

TEST_F(ConsoleInput, PollKeyAtTheEndOfInputEnds) {
  EXPECT_EQ(HaltStatus([] { console::PollKey(); }), 1);
  EXPECT_EQ(device->Report(), warningReport);
}

TEST_F(ConsoleInput, PollKeyDoesNotEcho) {
  AddKeys(Keys("ab"));
  console::PollKey();
  console::PollKey();
  EXPECT_EQ(Row(0), "");
}

// --- Timing: PollKey's ticks, the lone Escape's deadline, when to draw ---

// A key that arrives t ms into the polling is given by poll t + 1, however
// long the device's own waits are: the count is that of a poll every tick.
TEST_F(ConsoleInput, PollKeyCountsTheTicksWaited) {
  for (const long t : {0L, 1L, 2L, 63L, 64L, 65L, 130L, 1000L}) {
    Start("");
    device->Type("k", t);
    long polls = 1;
    while (console::PollKey() == 0) ++polls;
    EXPECT_EQ(polls, t + 1) << t << " ms";
  }
}

// One wait of the device stands for many ticks: ten seconds on the title
// screen cost a wake-up or two, not one a tick.
TEST_F(ConsoleInput, ALongPollCostsFewWakeUps) {
  device->Type("k", 10000);
  while (console::PollKey() == 0) {
  }
  EXPECT_EQ(device->Now(), 10000);
  EXPECT_LE(device->Waits(), 10000 / console::pollBatch + 2);
}

// A sequence that has had no byte for escapeWaitMs is given up: a lone ESC
// is then the Escape key, and what follows is typed. Bytes in time continue
// it, the deadline counting from the last byte.
TEST_F(ConsoleInput, EscapeDeadline) {
  struct Chunk {
    const char* bytes;
    long afterMs;
  };
  struct Case {
    std::vector<Chunk> chunks;
    std::vector<int> codes;
  };
  constexpr long wait = console::escapeWaitMs;
  const std::vector<Case> cases = {
      {{{"\x1b", 0}, {"[A", wait - 1}}, {0, scan::up}},
      {{{"\x1b", 0}, {"[A", wait}}, {0, scan::up}},
      {{{"\x1b", 0}, {"[A", wait + 1}}, {0x1B, '[', 'A'}},
      {{{"\x1b", 0}, {"[A", 5000}}, {0x1B, '[', 'A'}},
      {{{"\x1b[", 0}, {"A", wait + 1}}, {'A'}},
      {{{"\x1b", 0}, {"[", wait - 10}, {"A", wait - 1}}, {0, scan::up}},
      {{{"\x1b", 0}, {"x", wait + 1}}, {0x1B, 'x'}},
      // Only what began with ESC is timed: a character or a telnet
      // negotiation split by a pause is whole.
      {{{"\xC3", 0}, {"\xA9", 5000}}, {0x82}},
      {{{"\xFF\xFB", 0}, {"\x03x", 5000}}, {'x'}},
      {{{"\xFF\xFA\x18", 0}, {"XTERM\xFF\xF0y", 5000}}, {'y'}},
  };
  for (const Case& c : cases) {
    Start("");
    std::string trace;
    for (const Chunk& k : c.chunks) {
      device->Type(k.bytes, k.afterMs);
      trace += "+" + std::to_string(k.afterMs) + " ms ";
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(AllKeys(), c.codes);
  }
}

// Keys from a file or a pipe are not timed: a sequence waits as long as it
// takes, and PollKey waits for its key.
TEST_F(ConsoleInput, NothingIsTimedWhenTheDeviceIsNotInteractive) {
  Start("", false);
  device->Type("\x1b");
  device->Type("[A", 5000);
  device->Type("k", 500);
  EXPECT_EQ(console::GetKey(), 0);
  EXPECT_EQ(console::GetKey(), scan::up);
  EXPECT_EQ(console::PollKey(), 'k');
}

// --- The idle clock ---

// Only a key restarts the idle clock: bytes that decode to no key (a NUL,
// telnet, a character not finished, one without a glyph) leave it running,
// and the time the program was stopped does not count.
TEST_F(ConsoleInput, OnlyAKeyRestartsTheIdleClock) {
  struct Chunk {
    std::string bytes;  // empty: stopped and resumed
    long afterMs;
  };
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;  // after a key at 0 ms
    long endsAt;
  };
  constexpr long idle = 1000;
  const std::string nul(1, '\0');
  const std::vector<Case> cases = {
      {"nothing", {}, 1000},
      {"NULs", {{nul, 400}, {nul, 400}, {nul, 400}}, 1000},
      {"telnet", {{"\xff\xf1", 400}, {"\xff\xfb\x03", 400}, {"\xff\xfa\x18", 400}}, 1000},
      {"a character not finished", {{"\xe2", 400}, {"\x82", 400}}, 1000},
      {"a character with no glyph", {{"\xe2\x82\xac", 400}}, 1000},
      {"a sequence no key has", {{"\x1b[99~", 400}}, 1000},
      {"a key", {{"b", 400}}, 1400},
      {"an Escape, given up as a key", {{"\x1b", 400}}, 1400},
      {"a stop", {{"", 800}}, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device = std::make_unique<testkit::MemoryDevice>();
    console::StartConsole(*device, "", idle);
    device->Type("a");
    for (const Chunk& k : c.chunks) {
      if (k.bytes.empty())
        device->Resume(k.afterMs);
      else
        device->Type(k.bytes, k.afterMs);
    }
    device->Type("z", 10000);
    std::vector<int> keys;
    EXPECT_EQ(HaltStatus([&] {
                for (;;) keys.push_back(console::GetKey());
              }),
              1);
    EXPECT_EQ(device->Now(), c.endsAt);
    EXPECT_EQ(device->Report(), warningReport);
    EXPECT_EQ(keys.front(), 'a');
  }
}

// --- A connection's telnet ---

// Telnet's interrupt is Ctrl-C, and the timing mark that follows it is
// answered before the warning is written (a telnet client shows nothing
// until the answer).
TEST_F(ConsoleInput, TelnetTimingMarkAnsweredBeforeTheWarning) {
  device = std::make_unique<testkit::MemoryDevice>();
  device->SetTelnet(console::TelnetUse::answer);
  console::StartConsole(*device, "");
  device->Type("i fe");
  device->Type("\xff\xf4\xff\xfd\x06", 100);
  std::string typed;
  EXPECT_EQ(HaltStatus([&] {
              for (;;) {
                const unsigned char c = console::GetKey();
                typed += static_cast<char>(c);
                console::PutText(&c, 1);
              }
            }),
            1);
  EXPECT_EQ(typed, "i fe");
  EXPECT_EQ(device->Replies(), "\xff\xfb\x06");
  const std::string& out = device->Output();
  EXPECT_LT(out.find("\xff\xfb\x06"), out.find(warningReport));
}

// A port meant for telnet offers character at a time before anything else;
// the client's agreement is no key. Elsewhere nothing is ever answered.
TEST_F(ConsoleInput, TelnetOpeningAndAgreement) {
  struct Case {
    console::TelnetUse use;
    std::string replies;
  };
  for (const Case& c : std::vector<Case>{
           {console::TelnetUse::offer, "\xff\xfb\x01\xff\xfb\x03"},
           {console::TelnetUse::answer, ""},
           {console::TelnetUse::none, ""},
       }) {
    device = std::make_unique<testkit::MemoryDevice>();
    device->SetTelnet(c.use);
    console::StartConsole(*device, "");
    device->Type("\xff\xfd\x01\xff\xfd\x03");
    device->Type("k", 300);
    long polls = 1;
    while (console::PollKey() == 0) ++polls;
    EXPECT_EQ(polls, 301) << "the agreement is no key";
    EXPECT_EQ(device->Replies(), c.replies);
  }
}

// The display is drawn before every read that has to wait, and only then:
// keys typed one at a time are each drawn for, keys already there are not.
TEST_F(ConsoleInput, DrawsBeforeEachWaitOnly) {
  device->Queue("abc");
  AddKeys(Keys("de"));
  for (int i = 0; i < 5; ++i) console::GetKey();
  EXPECT_EQ(device->Shows(), 2);
}

}  // namespace
