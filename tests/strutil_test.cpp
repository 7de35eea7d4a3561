// Text80 and the text operations: lengths, the cut at 80 characters, search,
// left and right parts, case; and the 16-bit generator.
#include "textutil/text/strutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/support.h"
#include "textutil/text/text80.h"

namespace {

using testkit::Letters;
using testkit::Str;
using testkit::Text;
using textutil::Text80;

// True when every one of the 80 bytes is a character (no NUL anywhere).
bool FullWithoutNul(const Text80& t) {
  for (const unsigned char c : t.chars)
    if (c == 0) return false;
  return true;
}

// --- Text80 ---

TEST(Text80, LengthCountsUpToTheFirstNulOrEighty) {
  struct Case {
    std::string text;
    std::uint16_t length;
  };
  const std::vector<Case> cases = {
      {"", 0}, {"a", 1}, {"BECAUSE I AM", 12}, {Letters(79), 79}, {Letters(80), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textutil::Length(Text80(c.text.c_str())), c.length);
  }
}

TEST(Text80, EightyCharactersHaveNoNul) {
  const Text80 t(Letters(80).c_str());
  EXPECT_TRUE(FullWithoutNul(t));
  EXPECT_EQ(Str(t), Letters(80));
}

TEST(Text80, ShorterTextsEndWithNul) {
  const Text80 t(Letters(79).c_str());
  EXPECT_EQ(t.chars[79], 0);
}

TEST(Text80, LongerCStringIsCutAtEighty) {
  const Text80 t(Letters(85).c_str());
  EXPECT_EQ(textutil::Length(t), 80);
  EXPECT_EQ(Str(t), Letters(80));
}

TEST(Text80, EqualityLooksOnlyUpToTheLength) {
  Text80 a("abc");
  Text80 b("abc");
  a.chars[5] = 'x';  // past the NUL: not part of the text
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(Text80("abc") == Text80("abd"));
  EXPECT_FALSE(Text80("abc") == Text80("ab"));
}

TEST(Text80, ConcatCutsAtEighty) {
  struct Case {
    std::string a, b, result;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"MY ", "MOTHER", "MY MOTHER"},
      {"", Letters(80), Letters(80)},
      {Letters(70), Letters(20, 'x'), Letters(70) + Letters(10, 'x')},
      {Letters(80), "more", Letters(80)},
      {Letters(79), "zy", Letters(79) + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " + " + c.b);
    const Text80 r = textutil::Concat(Text(c.a), Text(c.b));
    EXPECT_EQ(Str(r), c.result);
    if (c.result.size() == 80) {
      EXPECT_TRUE(FullWithoutNul(r));
    }
  }
}

TEST(Text80, AppendFillsTheLastPlaceAndThenStops) {
  Text80 t = Text(Letters(79));
  textutil::Append(t, '!');
  EXPECT_EQ(Str(t), Letters(79) + "!");
  EXPECT_TRUE(FullWithoutNul(t));
  textutil::Append(t, '?');
  EXPECT_EQ(Str(t), Letters(79) + "!");
}

TEST(Text80, AppendKeepsTheTextEnded) {
  Text80 t;
  for (unsigned char& c : t.chars) c = 'x';  // stale bytes after the NUL
  t.chars[0] = 0;
  textutil::Append(t, 'a');
  textutil::Append(t, 'b');
  EXPECT_EQ(Str(t), "ab");
}

// --- FindText ---

TEST(FindText, Table) {
  struct Case {
    std::string sub, s;
    std::uint16_t position;
  };
  const std::vector<Case> cases = {
      {" I ", " I ", 0},
      {"AB", "A", textutil::NotFound},
      {"B", "ABAB", 1},
      {"AA", "AAA", 0},                   // leftmost, even when overlapping
      {"AM", " I AM", 3},                 // at the very end
      {"I", " HI I", 2},                  // inside a word counts too
      {"a", "A", textutil::NotFound},     // case matters
      {"YOU", "YO", textutil::NotFound},  // the tail must not run past the end
      {" MOTHER ", " MY MOTHER IS ", 3},
      {"!", Letters(79) + "!", 79},
      {Letters(80), Letters(80), 0},
      {Letters(80), Letters(79), textutil::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.sub + "' in '" + c.s + "'");
    EXPECT_EQ(textutil::FindText(Text(c.sub), Text(c.s)), c.position);
  }
}

TEST(FindText, StopsAtTheNulOfTheText) {
  Text80 s("AB");
  s.chars[3] = 'C';  // beyond the end: never searched
  EXPECT_EQ(textutil::FindText(Text80("C"), s), textutil::NotFound);
}

// --- LeftPart, RightPart ---

TEST(LeftPart, Table) {
  struct Case {
    std::string src;
    std::uint16_t n;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"BY", 3, "BY"},
      {"BECAUSE I", 7, "BECAUSE"},
      {"ABC", 0, ""},
      {"ABC", 3, "ABC"},
      {"", 5, ""},
      {Letters(80), 80, Letters(80)},
      {Letters(80), 200, Letters(80)},
      {Letters(80), 79, Letters(79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src + " / " + std::to_string(c.n));
    const Text80 r = textutil::LeftPart(Text(c.src), c.n);
    EXPECT_EQ(Str(r), c.result);
    if (c.result.size() < 80) {
      EXPECT_EQ(r.chars[c.result.size()], 0);
    }
  }
}

TEST(RightPart, Table) {
  struct Case {
    std::string src;
    std::uint16_t n;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"BECAUSE I AM", 5, " I AM"},         {"BECAUSE I AM", 0, ""},
      {"BECAUSE I AM", 12, "BECAUSE I AM"}, {"A", 1, "A"},
      {Letters(80), 80, Letters(80)},       {Letters(80), 1, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src + " / " + std::to_string(c.n));
    const Text80 r = textutil::RightPart(Text(c.src), c.n);
    EXPECT_EQ(Str(r), c.result);
    if (c.result.size() < 80) {
      EXPECT_EQ(r.chars[c.result.size()], 0);
    }
  }
}

TEST(RightPart, MayStoreIntoTheTextItReads) {
  Text80 line("BECAUSE I AM SAD");
  line = textutil::RightPart(line, 9);
  EXPECT_EQ(Str(line), " I AM SAD");
  line = textutil::LeftPart(line, 5);
  EXPECT_EQ(Str(line), " I AM");
}

// --- Case ---

TEST(LowerCase, Table) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"ANN-Marie 2", "ann-marie 2"},
      {"", ""},
      {"AZ", "az"},
      {"@[`{", "@[`{"},                  // the neighbours of the letters stay
      {"\xC0\xC9\x8E", "\xC0\xC9\x8E"},  // no letters above 0x7F
      {"already lower", "already lower"},
      {std::string(80, 'Q'), std::string(80, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Text80 t = Text(c.in);
    textutil::LowerCase(t);
    EXPECT_EQ(Str(t), c.out);
  }
}

TEST(LowerCase, LeavesBytesAfterTheEndAlone) {
  Text80 t("AB");
  t.chars[3] = 'C';
  textutil::LowerCase(t);
  EXPECT_EQ(Str(t), "ab");
  EXPECT_EQ(t.chars[3], 'C');
}

TEST(UpperCase, Table) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"i feel 2 sad.", "I FEEL 2 SAD."}, {"az", "AZ"}, {"`{@[", "`{@["},
      {"\xE1\x82", "\xE1\x82"},           {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Text80 t = Text(c.in);
    textutil::UpperCase(t);
    EXPECT_EQ(Str(t), c.out);
  }
}

// --- RandomBelow ---

TEST(RandomBelow, ReferenceSequencesFromSeedZero) {
  struct Case {
    std::uint16_t n;
    std::vector<std::uint16_t> values;  // for seeds 0, 1, 2, ...
  };
  const std::vector<Case> cases = {
      {15, {0, 0, 8, 2, 2, 12, 5, 5, 0, 10}},
      {2, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
      {5, {0, 0, 3, 2, 2, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    std::uint16_t seed = 0;
    std::vector<std::uint16_t> got;
    for (std::size_t i = 0; i < c.values.size(); ++i)
      got.push_back(textutil::RandomBelow(c.n, seed));
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(seed, c.values.size());  // one step per call
  }
}

TEST(RandomBelow, ProductsKeepOnlyTheirLow16Bits) {
  struct Case {
    std::uint16_t seed, n, value, seedAfter;
  };
  const std::vector<Case> cases = {
      {60000, 2, 1, 60001},    // without the cuts: 0
      {60000, 5, 4, 60001},    // without the cuts: 2
      {60000, 15, 14, 60001},  // without the cuts: 7
      {65535, 15, 10, 0},      // the seed wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", n " + std::to_string(c.n));
    std::uint16_t seed = c.seed;
    EXPECT_EQ(textutil::RandomBelow(c.n, seed), c.value);
    EXPECT_EQ(seed, c.seedAfter);
  }
}

// Over a whole cycle of the seed every value below n is drawn, and none at or
// above it: every template, stock reply and the name prefix can come up. The
// seed comes back to where it started.
TEST(RandomBelow, AWholeCycleDrawsEveryValueBelowN) {
  for (const std::uint16_t n : {2, 5, 15}) {
    std::vector<long> drawn(n + 1, 0);
    std::uint16_t seed = 0;
    for (long i = 0; i < 65536; ++i)
      ++drawn[std::min<std::uint16_t>(textutil::RandomBelow(n, seed), n)];
    EXPECT_EQ(seed, 0);
    EXPECT_EQ(drawn[n], 0) << "values at or above " << n;
    for (std::uint16_t v = 0; v < n; ++v)
      EXPECT_GT(drawn[v], 65536 / n / 4) << "value " << v << " of " << n;
  }
}

}  // namespace
