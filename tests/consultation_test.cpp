// The whole program in-process on the in-memory device: the title screen and
// its seed, the greeting and the name, the conversation loop with its name
// prefix, the two ways out, and the determinism of a scripted consultation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support.h"

namespace {

using console::TheScreen;
using testkit::From;
using testkit::RunConsultation;
using testkit::RunKeys;
using testkit::ScreenRow;
using testkit::Session;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// With no key at all the program stops on the title screen (end of input), so
// the screen and what was written are the title's alone.
TEST(ConsultationTitle, LayoutRowByRow) {
  const Session s = RunKeys("");
  EXPECT_EQ(s.status, 1);

  // Rows 4 to 23, one text each, split where the line breaks fell.
  const std::vector<std::string> rows = SplitLines(s.written);
  ASSERT_EQ(rows.size(), 20u);
  const std::size_t lengths[20] = {72, 0,  0,  0, 78, 75, 5,  0,  0,  78,
                                   72, 77, 62, 0, 64, 67, 59, 62, 59, 65};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rows[i].size(), lengths[i]) << "row " << i + 4;

  const std::string& heading = rows[0];
  EXPECT_EQ(heading.substr(0, 7), Blanks(7));
  EXPECT_EQ(heading.substr(7, 9), "Dr Vorna.");
  EXPECT_EQ(heading.substr(16, 8), Blanks(8));
  const std::string credit = heading.substr(24, 27);
  EXPECT_NE(credit.front(), ' ');
  EXPECT_NE(credit.back(), ' ');
  EXPECT_EQ(heading.substr(51, 8), Blanks(8));
  EXPECT_EQ(heading.substr(59), "Version 1.00 ");

  // Each notice paragraph starts with an indent of three blanks.
  for (const int i : {4, 9}) {
    EXPECT_EQ(rows[i].substr(0, 3), Blanks(3)) << "row " << i + 4;
    EXPECT_NE(rows[i][3], ' ') << "row " << i + 4;
  }
  // The contact texts stand in a column from column 52.
  for (int i = 14; i <= 19; ++i) {
    EXPECT_NE(rows[i][51], ' ') << "row " << i + 4;
    EXPECT_NE(rows[i].back(), ' ') << "row " << i + 4;
  }
  for (int i = 14; i <= 18; ++i) EXPECT_EQ(rows[i].substr(0, 51), Blanks(51)) << "row " << i + 4;
  EXPECT_EQ(rows[19].substr(0, 51), " Hit any key to go." + Blanks(32));

  // The screen holds exactly those rows, printable characters only, and the
  // cursor waits after the prompt line's last character.
  const console::Screen& screen = TheScreen();
  for (int r = 0; r < console::screenRows; ++r) {
    const std::string cells = ScreenRow(screen, r);
    const std::string text = (r >= 3 && r <= 22) ? rows[r - 3] : "";
    EXPECT_EQ(cells, text + Blanks(console::screenCols - text.size())) << "screen row " << r + 1;
    for (const char c : cells) EXPECT_TRUE(c >= ' ' && c <= '~') << "screen row " << r + 1;
  }
  EXPECT_EQ(screen.row, 22);
  EXPECT_EQ(screen.col, 65);
  EXPECT_EQ(screen.scrolls, 0u);
}

// The title is the only thing that sets the seed before the greeting; with
// no name typed the run ends at the name prompt, where the seed is read. A
// key that arrives t ms into the title's wait ends its (t + 1)th poll.
struct SeedCase {
  long waitMs;
  std::uint16_t seed;
};

TEST(ConsultationTitle, SeedCountsThePollsAndWrapsAfter60000) {
  const SeedCase cases[] = {{0, 1},         {1, 2},     {9, 10},   {64, 65},
                            {59999, 60000}, {60000, 0}, {60001, 1}};
  for (const SeedCase& c : cases) {
    testkit::RecordingDevice device;
    device.Type("x", c.waitMs);
    EXPECT_EQ(app::RunProgram(device, ""), 1);
    EXPECT_EQ(conversation::seed, c.seed) << c.waitMs << " ms";
    EXPECT_EQ(device.Now(), c.waitMs);
  }
}

// The key that ends the wait is consumed and not echoed; Ctrl-C there is an
// ordinary key.
TEST(ConsultationTitle, TheKeyIsConsumedSilently) {
  for (const char* key : {"x", "\x03", "\n", "\x1b"}) {
    const Session s = RunKeys(key);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(From(s.transcript, "Welcome."),
              "Welcome. My name is Dr Vorna. Please make yourself comfortable.\n"
              "\n"
              "Now then, what is your first name?  \n"
              "===>  warning\n")
        << int(key[0]);
  }
  const Session s = RunKeys(std::string(1, console::CtrlC) + "Ann\n");
  EXPECT_NE(s.transcript.find("Now then Ann, would you care"), std::string::npos);
}

TEST(ConsultationGreeting, ScreenAndTranscript) {
  const Session s = RunKeys("xAnn\n");
  EXPECT_EQ(s.status, 1);  // the line editor meets the end of input
  EXPECT_EQ(From(s.transcript, "Welcome."),
            "Welcome. My name is Dr Vorna. Please make yourself comfortable.\n"
            "\n"
            "Now then, what is your first name?  Ann\n"
            "\n"
            "Now let me see, ah yes here's your record. Hmm, an interesting case.\n"
            "\n"
            "\n"
            "Now then Ann, would you care to discuss what is bothering you?\n"
            "\n"
            "===>  warning\n");
  const std::string rows[] = {
      "Welcome. My name is Dr Vorna. Please make yourself comfortable.",
      "",
      "Now then, what is your first name?  Ann",
      "",
      "Now let me see, ah yes here's your record. Hmm, an interesting case.",
      "",
      "",
      "Now then Ann, would you care to discuss what is bothering you?",
  };
  const console::Screen& screen = TheScreen();
  for (int r = 0; r < console::screenRows; ++r) {
    const std::string text = r < 8 ? rows[r] : "";
    EXPECT_EQ(ScreenRow(screen, r), text + Blanks(console::screenCols - text.size()))
        << "screen row " << r + 1;
  }
  EXPECT_EQ(screen.row, 8);
  EXPECT_EQ(screen.col, 0);
}

struct NameCase {
  std::string typed;  // at the name prompt
  std::string echoed;
  std::string name;
};

TEST(ConsultationGreeting, NameIsCapitalised) {
  const NameCase cases[] = {
      {"ANN\n", "ANN", "Ann"},
      {"aNN\n", "aNN", "Ann"},
      {"ann\n", "ann", "Ann"},
      {"3po\n", "3po", "3po"},
      {"ann-Marie\n", "ann-Marie", "Ann-marie"},
      {"  \nAnn\n", "Ann", "Ann"},  // blanks and Enter before the word are skipped
      {"Ann\x1b", "Ann", "Ann"},    // Escape after letters ends the word
      {"Anx\bn\n", "Ann", "Ann"},   // backspace erases
      {"\x1b", "", ""},             // Escape before any letter: no name
  };
  for (const NameCase& c : cases) {
    const Session s = RunKeys("x" + c.typed);
    EXPECT_NE(s.transcript.find("Now then, what is your first name?  " + c.echoed + "\n"),
              std::string::npos)
        << c.typed;
    EXPECT_NE(s.transcript.find("\nNow then " + c.name +
                                ", would you care to discuss what is bothering you?\n"),
              std::string::npos)
        << c.typed;
    EXPECT_EQ(testkit::Str(conversation::patientName), c.name);
  }
}

// With no name the prefix is ", " alone and the farewell has a gap.
TEST(ConsultationGreeting, EscapeGivesAnEmptyName) {
  // From seed 1 the first turn draws the name prefix and replyA.
  const Session s = RunKeys("x" + std::string(1, console::Escape) + "computers are fun\nbye\n");
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(From(s.transcript, "Now then ,"),
            "Now then , would you care to discuss what is bothering you?\n"
            "computers are fun\n"
            "\n"
            ", Why do you mention computers?\n"
            "bye\n"
            "\n"
            "Okay, . It's been nice talking to you and I'll forward the bill.\n"
            "\n"
            "\n"
            "===>  HALT called\n");
}

// The name prompt ends at the blank; the rest is the first line typed.
TEST(ConsultationGreeting, AnnSmith) {
  const Session s = RunKeys("xAnn Smith\n");
  EXPECT_EQ(From(s.transcript, "Now then, what"),
            "Now then, what is your first name?  Ann\n"
            "\n"
            "Now let me see, ah yes here's your record. Hmm, an interesting case.\n"
            "\n"
            "\n"
            "Now then Ann, would you care to discuss what is bothering you?\n"
            "Smith\n"
            "\n"
            "Ann, Could you say that again in a different way.\n"
            "\n"
            "===>  warning\n");
}

// The command line is type-ahead for the key reads, not for the title's polls.
TEST(ConsultationGreeting, CommandLineAnswersTheNamePrompt) {
  {
    testkit::RecordingDevice device;
    device.Type("x", 5);
    EXPECT_EQ(app::RunProgram(device, " Ann"), 1);
    EXPECT_EQ(conversation::seed, 6);  // the title still waited for the real key
    EXPECT_EQ(From(device.TranscriptText(), "Now then, what"),
              "Now then, what is your first name?  Ann\n"
              "\n"
              "Now let me see, ah yes here's your record. Hmm, an interesting case.\n"
              "\n"
              "\n"
              "Now then Ann, would you care to discuss what is bothering you?\n"
              "\n"
              "===>  warning\n");
  }
  {
    // No real key: the run ends on the title screen, type-ahead unread.
    const Session s = RunKeys("", 0, " Ann");
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.transcript.find("Welcome."), std::string::npos);
  }
  {
    // What follows the first word is the first conversation line.
    const Session s = RunKeys("x", 0, "Ann i feel tired");
    EXPECT_EQ(From(s.transcript, "Now then Ann,"),
              "Now then Ann, would you care to discuss what is bothering you?\n"
              "i feel tired\n"
              "\n"
              "Ann, Tell me more about feeling tired.\n"
              "\n"
              "===>  warning\n");
  }
}

TEST(ConsultationEnding, CtrlCInTheLineEditor) {
  const Session s = RunKeys("xAnn\ni fe\x03more\n");
  EXPECT_EQ(s.status, 1);
  const std::string tail = "\ni fe\n===>  warning\n";
  ASSERT_GE(s.transcript.size(), tail.size());
  EXPECT_EQ(s.transcript.substr(s.transcript.size() - tail.size()), tail);
}

TEST(ConsultationEnding, CtrlCAtTheNamePrompt) {
  const Session s = RunKeys("xAn\x03");
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(From(s.transcript, "Now then, what"),
            "Now then, what is your first name?  An\n===>  warning\n");
}

TEST(ConsultationEnding, ByeGivesTheFarewellAndHalts) {
  const Session s = RunConsultation("Ann", {"i feel tired", "bye", "never read"});
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(From(s.transcript, "i feel tired"),
            "i feel tired\n"
            "\n"
            "Ann, Tell me more about feeling tired.\n"
            "bye\n"
            "\n"
            "Okay, Ann. It's been nice talking to you and I'll forward the bill.\n"
            "\n"
            "\n"
            "===>  HALT called\n");
  // The halt report is not part of the screen: the farewell, two empty rows
  // and the cursor below them.
  const console::Screen& screen = TheScreen();
  EXPECT_EQ(ScreenRow(screen, screen.row - 2).substr(0, 6), "Okay, ");
  EXPECT_EQ(ScreenRow(screen, screen.row - 1), Blanks(80));
  EXPECT_EQ(ScreenRow(screen, screen.row), Blanks(80));
  EXPECT_EQ(screen.col, 0);
}

// The prefix is drawn before the reply: seed 1 draws 0 from RandomBelow(5),
// seed 13 does not; both then draw replyA.
TEST(ConsultationConverse, NamePrefixWhenTheDrawIsZero) {
  EXPECT_NE(RunConsultation("Ann", {"computers are fun"}, 1)
                .transcript.find("\n\nAnn, Why do you mention computers?\n"),
            std::string::npos);
  EXPECT_NE(RunConsultation("Ann", {"computers are fun"}, 13)
                .transcript.find("\n\nWhy do you mention computers?\n"),
            std::string::npos);
  EXPECT_NE(RunConsultation("Ann", {"the weather is nice"}, 0)
                .transcript.find("\n\nAnn, I'm not sure that I understand you fully.\n"),
            std::string::npos);
}

const std::vector<std::string> twelveLines = {
    "computers scare me",         // a fixed reply
    "I feel rather tired today",  // an insertion
    "do you think I am mad?",     // swaps, and a closing "?"
    "my wife says I snore",       // no keyword
    "because I never sleep",      // a dropped "because"
    "you are not listening",     "I want my mother",    "what is wrong with me?", "am I boring you",
    "can you help me?",          "the weather is nice", "Is it my fault?",
};

const char* const twelveTurnTranscript =
    "Now then Ann, would you care to discuss what is bothering you?\n"
    "computers scare me\n"
    "\n"
    "Why do you mention computers?\n"
    "I feel rather tired today\n"
    "\n"
    "Tell me more about feeling rather tired today.\n"
    "do you think I am mad?\n"
    "\n"
    "Yes, I think you am mad .\n"
    "my wife says I snore\n"
    "\n"
    "That is quite interesting. Please go on.\n"
    "because I never sleep\n"
    "\n"
    "Ann, I understand.\n"
    "you are not listening\n"
    "\n"
    "I don't like to contradict, but I am not not listening!\n"
    "I want my mother\n"
    "\n"
    "I used to know a saying ... I want never gets!\n"
    "what is wrong with me?\n"
    "\n"
    "What indeed. Have you any thoughts?\n"
    "am I boring you\n"
    "\n"
    "No, you are not boring me .\n"
    "can you help me?\n"
    "\n"
    "Ann, I'm not going to answer that, but why do you ask?\n"
    "the weather is nice\n"
    "\n"
    "That's so... Please continue.\n"
    "Is it my fault?\n"
    "\n"
    "I see. Go on.\n"
    "bye\n"
    "\n"
    "Okay, Ann. It's been nice talking to you and I'll forward the bill.\n"
    "\n"
    "\n"
    "===>  HALT called\n";

TEST(ConsultationConverse, SameSeedSameConsultation) {
  std::vector<std::string> lines = twelveLines;
  lines.push_back("bye");
  const Session first = RunConsultation("Ann", lines, 4242);
  EXPECT_EQ(first.status, 2);
  EXPECT_EQ(From(first.transcript, "Now then Ann,"), twelveTurnTranscript);
  // Another consultation in between leaves nothing behind.
  RunConsultation("\x1b", {"i am sad", "bye"}, 77);
  EXPECT_EQ(RunConsultation("Ann", lines, 4242).transcript, first.transcript);
}

// Each turn spends two draws: the name prefix and the reply (template or
// stock). The seed is read whenever the program waits for a key, so all the
// keys of one line see the same seed.
TEST(ConsultationConverse, EveryTurnAdvancesTheSeedByTwo) {
  for (const std::uint16_t start : {4242, 1, 0, 60000}) {
    std::vector<std::string> lines = twelveLines;
    lines.push_back("bye");
    const Session s = RunConsultation("Ann", lines, start);
    ASSERT_EQ(s.status, 2);
    // "Ann" and Enter are read at the starting seed; line k after k turns.
    std::vector<std::uint16_t> expected(4, start);
    for (std::size_t k = 0; k < lines.size(); ++k)
      expected.insert(expected.end(), lines[k].size() + 1,
                      static_cast<std::uint16_t>(start + 2 * k));
    EXPECT_EQ(s.seedAtKey, expected) << "from seed " << start;
  }
}

}  // namespace
