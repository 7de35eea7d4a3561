// The command line: options first, "--" ends them, the rest is typed ahead.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the option parser and the joining of the leftover words by running tables of command
// lines through two helpers. Parse and Joined both put a program name in front, so firstWord and
// from are indexes into the full argument list, with the name at 0. Tables of good lines go
// through ExpectParsed, which compares the result field by field with the row's want. Bad lines
// are judged by the message that Parse copies into error.
struct Parsed {
  app::Options options;
  std::string error;  // empty when the line is good
};

// words is taken by value, so inserting the program name leaves the table's row as it was.
Parsed Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "vorna");
  Parsed p;
  char error[256];
  // A null return means the line is good. Otherwise the text is copied into p.error at once,
  // because the message may lie in the local buffer, which is gone after the return.
  if (const char* e = app::ParseOptions(static_cast<int>(words.size()), words.data(), p.options,
                                        error, sizeof error))
    p.error = e;
  return p;
}

// capacity counts the closing NUL, and out has exactly that many bytes: with 5, "abcdef gh" comes
// back as the four letters "abcd".
std::string Joined(std::vector<const char*> words, int from = 1, std::size_t capacity = 1024) {
  words.insert(words.begin(), "vorna");
  std::vector<char> out(capacity);
  app::JoinArguments(static_cast<int>(words.size()), words.data(), from, out.data(), capacity);
  return out.data();
}

// A good line: parsed without an error, every option as in want.
struct Good {
  std::vector<const char*> words;
  // Fields a row does not name keep the defaults of Options, so an empty want says that the line
  // changed nothing.
  app::Options want;
};

void ExpectParsed(const std::vector<Good>& cases) {
  // Compares names by their text and not by address. A null pointer turns into "", so this check
  // cannot tell an unset file from an empty name.
  const auto text = [](const char* s) { return std::string(s ? s : ""); };
  for (const Good& c : cases) {
    std::string trace;
    for (const char* w : c.words) trace += std::string(w) + " ";
    SCOPED_TRACE(trace);
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.help, c.want.help);
    EXPECT_EQ(p.options.version, c.want.version);
    EXPECT_EQ(text(p.options.saveFile), text(c.want.saveFile));
    EXPECT_EQ(text(p.options.explainFile), text(c.want.explainFile));
    EXPECT_EQ(p.options.idleTimeoutMs, c.want.idleTimeoutMs);
    EXPECT_EQ(p.options.seed, c.want.seed);
    EXPECT_EQ(p.options.interactive, c.want.interactive);
    EXPECT_EQ(p.options.telnet, c.want.telnet);
    EXPECT_EQ(p.options.firstWord, c.want.firstWord);
  }
}

TEST(Options, Table) {
  // firstWord shows how many words were used up: in "--save talk.txt Ann hi" the name is 0 and Ann
  // is 3. With no words left it equals the argument count, as in "--help" alone, which gives 2.
  // Seconds become milliseconds, so 300 gives 300000.
  ExpectParsed({
      {{}, {}},
      {{"Ann"}, {}},
      {{"--help"}, {.help = true, .firstWord = 2}},
      {{"--version", "Ann"}, {.version = true, .firstWord = 2}},
      {{"--save", "talk.txt", "Ann", "hi"}, {.saveFile = "talk.txt", .firstWord = 3}},
      {{"--idle-timeout", "300", "--save", "f"},
       {.saveFile = "f", .idleTimeoutMs = 300000, .firstWord = 5}},
      {{"--idle-timeout", "86400"}, {.idleTimeoutMs = 86400000, .firstWord = 3}},
      {{"--", "--help"}, {.firstWord = 2}},
      // A value may look like an option.
      {{"--save", "--help"}, {.saveFile = "--help", .firstWord = 3}},
      {{"Ann", "--help"}, {}},  // options come first
      {{"-h"}, {}},             // one dash is a name
  });
}

TEST(Options, ExplainAndSeed) {
  // Leading zeros do not make a number octal: "00042" is 42, not 34. 65535 is the largest seed,
  // since 65536 is among the errors below.
  ExpectParsed({
      {{"--explain", "why.txt", "Ann"}, {.explainFile = "why.txt", .firstWord = 3}},
      {{"--seed", "0"}, {.seed = 0, .firstWord = 3}},
      {{"--seed", "65535", "--explain", "w", "--", "Ann"},
       {.explainFile = "w", .seed = 65535, .firstWord = 6}},
      {{"--seed", "00042"}, {.seed = 42, .firstWord = 3}},
      // A value may look like an option.
      {{"--explain", "--seed"}, {.explainFile = "--seed", .firstWord = 3}},
  });
}

// The flags that take no value.
TEST(Options, Flags) {
  ExpectParsed({
      {{"--interactive"}, {.interactive = true, .firstWord = 2}},
      {{"--telnet", "--idle-timeout", "900"},
       {.idleTimeoutMs = 900000, .telnet = true, .firstWord = 4}},
      {{"--idle-timeout", "900", "--interactive", "Ann"},
       {.idleTimeoutMs = 900000, .interactive = true, .firstWord = 4}},
      {{"--", "--telnet"}, {.firstWord = 2}},
  });
}

// One line that names what is wrong.
TEST(Options, ErrorsNameTheWord) {
  struct Case {
    std::vector<const char*> words;
    // Text that must occur in the message. Some entries carry the quotes as well, because a bare 0
    // could also be found inside another number there.
    const char* named;
  };
  // The twenty-digit values do not fit in 64 bits, so they show that an overflow is reported and
  // does not wrap into range.
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--help", "--nope"}, "--nope"},
      {{"--save"}, "--save"},
      {{"--save", ""}, "--save"},
      {{"--idle-timeout"}, "--idle-timeout"},
      {{"--idle-timeout", "soon"}, "soon"},
      {{"--idle-timeout", "0"}, "'0'"},
      {{"--idle-timeout", "-5"}, "-5"},
      {{"--idle-timeout", "+5"}, "'+5'"},
      {{"--idle-timeout", " 5"}, "' 5'"},
      {{"--idle-timeout", "12s"}, "12s"},
      {{"--idle-timeout", "86401"}, "86401"},
      {{"--idle-timeout", "99999999999999999999"}, "99999999999999999999"},
      {{"--explain"}, "--explain"},
      {{"--explain", ""}, "--explain"},
      {{"--seed"}, "--seed"},
      {{"--seed", "65536"}, "65536"},
      {{"--seed", "-1"}, "-1"},
      {{"--seed", "+7"}, "+7"},
      {{"--seed", "7x"}, "7x"},
      {{"--seed", ""}, "''"},
      {{"--seed", "99999999999999999999"}, "99999999999999999999"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.words);
    EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(p.error.rfind("vorna: ", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(JoinArguments, Table) {
  struct Case {
    std::vector<const char*> words;
    std::string joined;
  };
  // Blanks are dropped at the front only: an empty word in the middle keeps the separators on both
  // sides, which gives "Ann  x" its two blanks.
  const std::vector<Case> cases = {
      {{}, ""},
      {{"Ann"}, "Ann"},
      {{"Ann", "I", "feel", "tired"}, "Ann I feel tired"},
      {{"Ann Smith"}, "Ann Smith"},  // one word with a blank is two words
      {{"  Ann"}, "Ann"},
      {{"", "Ann"}, "Ann"},
      {{"Ann", "", "x"}, "Ann  x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(c.words), c.joined);
  EXPECT_EQ(Joined({"Ann", "Smith"}), Joined({"Ann Smith"}));
  EXPECT_EQ(Joined({"--save", "f", "Ann"}, 3), "Ann");
  EXPECT_EQ(Joined({"abcdef", "gh"}, 1, 5), "abcd");  // cut to fit, NUL included
}

}  // namespace
