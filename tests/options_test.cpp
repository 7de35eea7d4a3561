// The command line: options first, "--" ends them, the rest is typed ahead.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  app::Options options;
  std::string error;  // empty when the line is good
};

Parsed Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "vorna");
  Parsed p;
  char error[256];
  if (const char* e = app::ParseOptions(static_cast<int>(words.size()), words.data(), p.options,
                                        error, sizeof error))
    p.error = e;
  return p;
}

std::string Joined(std::vector<const char*> words, int from = 1, std::size_t capacity = 1024) {
  words.insert(words.begin(), "vorna");
  std::vector<char> out(capacity);
  app::JoinArguments(static_cast<int>(words.size()), words.data(), from, out.data(), capacity);
  return out.data();
}

TEST(Options, Table) {
  struct Case {
    std::vector<const char*> words;
    bool help, version;
    std::string save;
    long idleMs;
    int firstWord;
  };
  const std::vector<Case> cases = {
      {{}, false, false, "", -1, 1},
      {{"Ann"}, false, false, "", -1, 1},
      {{"--help"}, true, false, "", -1, 2},
      {{"--version", "Ann"}, false, true, "", -1, 2},
      {{"--save", "talk.txt", "Ann", "hi"}, false, false, "talk.txt", -1, 3},
      {{"--idle-timeout", "300", "--save", "f"}, false, false, "f", 300000, 5},
      {{"--idle-timeout", "86400"}, false, false, "", 86400000, 3},
      {{"--", "--help"}, false, false, "", -1, 2},
      {{"--save", "--help"}, false, false, "--help", -1, 3},  // a value may look like an option
      {{"Ann", "--help"}, false, false, "", -1, 1},           // options come first
      {{"-h"}, false, false, "", -1, 1},                      // one dash is a name
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* w : c.words) trace += std::string(w) + " ";
    SCOPED_TRACE(trace);
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.help, c.help);
    EXPECT_EQ(p.options.version, c.version);
    EXPECT_EQ(p.options.saveFile ? p.options.saveFile : "", c.save);
    EXPECT_EQ(p.options.idleTimeoutMs, c.idleMs);
    EXPECT_EQ(p.options.firstWord, c.firstWord);
  }
}

TEST(Options, ExplainAndSeed) {
  struct Case {
    std::vector<const char*> words;
    std::string explain;
    long seed;
    int firstWord;
  };
  const std::vector<Case> cases = {
      {{}, "", -1, 1},
      {{"--explain", "why.txt", "Ann"}, "why.txt", -1, 3},
      {{"--seed", "0"}, "", 0, 3},
      {{"--seed", "65535", "--explain", "w", "--", "Ann"}, "w", 65535, 6},
      {{"--seed", "00042"}, "", 42, 3},
      {{"--explain", "--seed"}, "--seed", -1, 3},  // a value may look like an option
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.explainFile ? p.options.explainFile : "", c.explain);
    EXPECT_EQ(p.options.seed, c.seed);
    EXPECT_EQ(p.options.firstWord, c.firstWord);
  }
}

// The flags that take no value.
TEST(Options, Flags) {
  struct Case {
    std::vector<const char*> words;
    bool interactive, telnet;
    int firstWord;
  };
  const std::vector<Case> cases = {
      {{"--interactive"}, true, false, 2},
      {{"--telnet", "--idle-timeout", "900"}, false, true, 4},
      {{"--idle-timeout", "900", "--interactive", "Ann"}, true, false, 4},
      {{"--", "--telnet"}, false, false, 2},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.interactive, c.interactive) << c.words[0];
    EXPECT_EQ(p.options.telnet, c.telnet) << c.words[0];
    EXPECT_EQ(p.options.firstWord, c.firstWord) << c.words[0];
  }
}

// One line that names what is wrong.
TEST(Options, ErrorsNameTheWord) {
  struct Case {
    std::vector<const char*> words;
    const char* named;
  };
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
    EXPECT_EQ(p.error.rfind("vorna: ", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(JoinArguments, Table) {
  struct Case {
    std::vector<const char*> words;
    std::string joined;
  };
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
