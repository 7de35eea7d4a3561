// Input normalisation: what ReadInput leaves in inputLine for a typed line,
// or that the line ends the consultation; and the SameText comparison.
#include <gtest/gtest.h>

#include <string>

#include "testing/support.h"

namespace {

using testkit::Normalise;

constexpr const char* farewell = "ends the program";

struct InputCase {
  std::string typed;
  std::string normalised;  // or farewell
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << "'" << c.typed << "'";
}

class InputNormalise : public testing::TestWithParam<InputCase> {};

TEST_P(InputNormalise, GivesTheSearchedForm) {
  const InputCase& c = GetParam();
  const testkit::Normalised n = Normalise(c.typed);
  if (c.normalised == farewell) {
    EXPECT_TRUE(n.farewell);
  } else {
    EXPECT_FALSE(n.farewell);
    EXPECT_EQ("'" + n.line + "'", "'" + c.normalised + "'");
  }
}

const std::string x79 = std::string(79, 'x');
const std::string X79 = std::string(79, 'X');
const std::string x78 = std::string(78, 'x');
const std::string X78 = std::string(78, 'X');

INSTANTIATE_TEST_SUITE_P(
    Cases, InputNormalise,
    testing::Values(
        // Only the first three characters are compared with "BYE", and a blank
        // among them matches any letter.
        InputCase{"bye", farewell}, InputCase{"Bye!", farewell}, InputCase{"byebye", farewell},
        InputCase{"BYES", farewell}, InputCase{"bye now", farewell},
        InputCase{"by the way", farewell}, InputCase{"b e careful", farewell},
        InputCase{"   hello", farewell}, InputCase{"   ", farewell},
        // The question mark is blanked before the comparison sees "BY ".
        InputCase{"by?", farewell}, InputCase{"goodbye", " GOODBYE "},
        // "BY" is two characters long, so it cannot match three; " BY" is
        // compared position by position, so "B" meets "Y".
        InputCase{"by", " BY "}, InputCase{" by", "  BY "},
        // The comparison is made before "because" is dropped; "because" is
        // compared like "bye", blanks matching anything.
        InputCase{"because bye", "  BYE "}, InputCase{"because I am sad", "  I AM SAD "},
        InputCase{"Because I said so", "  I SAID SO "}, InputCase{"because", "  "},
        InputCase{"BECAUSEX", " X "}, InputCase{"b cause it hurts", "  IT HURTS "},
        InputCase{"becaus", " BECAUS "},
        // The last character is blanked when its code is below "A".
        InputCase{"I am 25", " I AM 2  "}, InputCase{"Hello?", " HELLO  "},
        InputCase{"hello.", " HELLO  "}, InputCase{"it's 'ok'", " IT'S 'OK  "},
        InputCase{"at @", " AT   "}, InputCase{"ends in A", " ENDS IN A "},
        InputCase{"trailing ", " TRAILING  "}, InputCase{" ", "   "}, InputCase{"  ", "    "},
        // Codes 91 to 96 are not below "A" and stay; lower-case letters are
        // upper-cased, nothing else is.
        InputCase{"oops[", " OOPS[ "}, InputCase{"oops\\", " OOPS\\ "},
        InputCase{"oops]", " OOPS] "}, InputCase{"oops^", " OOPS^ "}, InputCase{"oops_", " OOPS_ "},
        InputCase{"oops`", " OOPS` "}, InputCase{"MiXeD case z", " MIXED CASE Z "},
        // The padding is cut at 80 characters.
        InputCase{x78 + "y", " " + X78 + "Y"}, InputCase{x79 + "y", " " + X79},
        InputCase{std::string(80, 'x'), " " + X79},
        InputCase{std::string(77, 'x') + "?", " " + std::string(77, 'X') + "  "}));

// The normalised line is what the keyword scan sees: "because bye" is not a
// farewell but the keyword " bye" of row 68.
TEST(InputReadInput, BecauseByeIsAnsweredFromRow68) {
  const std::string line = Normalise("because bye").line;  // also loads the tables
  const conversation::KeywordHit hit = conversation::ScanKeywords(line.c_str());
  EXPECT_EQ(hit.row, 68);
  EXPECT_EQ(hit.position, 1);
}

// ReadInput ends the screen line twice: once in the editor, once for the
// empty line before the reply.
TEST(InputReadInput, LeavesOneEmptyLineAfterTheTypedLine) {
  testkit::RecordingDevice device;
  testkit::StartOn(device);
  device.AddKeys("i feel tired\n");
  conversation::ReadInput();
  EXPECT_EQ(device.written, "i feel tired\n\n");
  EXPECT_EQ(console::TheScreen().row, 2);
  EXPECT_EQ(console::TheScreen().col, 0);
}

TEST(InputReadInput, ByeSaysGoodbyeAndHalts) {
  testkit::RecordingDevice device;
  testkit::StartOn(device);
  device.AddKeys("Bye!\n");
  int status = 0;
  try {
    conversation::ReadInput();
  } catch (const console::Halted& halted) {
    status = halted.status;
  }
  EXPECT_EQ(status, 2);
  EXPECT_EQ(device.TranscriptText(),
            "Bye!\n\nOkay, Ann. It's been nice talking to you and I'll forward the bill.\n\n"
            "\n===>  HALT called\n");
}

struct SameTextCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(InputSameText, BlanksMatchAnythingAndLengthsMustAgree) {
  const SameTextCase cases[] = {
      {"BYE", "BYE", true},
      {"bye", "BYE", true},
      {"bYe", "ByE", true},
      {"BY ", "BYE", true},
      {"B E", "BYE", true},
      {"   ", "BYE", true},
      {"BYE", "B E", true},
      {"BYE", "   ", true},
      {"GOO", "BYE", false},
      {"BY", "BYE", false},
      {"BYE", "BY", false},
      {"BYES", "BYE", false},
      {"", "", true},
      {"", " ", false},
      {"BECAUSE", "BECAUSE", true},
      {"B CAUSE", "BECAUSE", true},
      {"BECAUSF", "BECAUSE", false},
      // Only the ASCII letters change case: "{" is not "[", nor "`" "@".
      {"[", "{", false},
      {"@", "`", false},
      {"\x82", "\x82", true},
  };
  for (const SameTextCase& c : cases)
    EXPECT_EQ(conversation::SameText(c.a, c.b), c.same) << "'" << c.a << "' '" << c.b << "'";
}

}  // namespace
