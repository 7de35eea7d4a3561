// The account of each turn (app/explain.h, from the conversation's records):
// for every kind of turn it says what the program did, and the reply it
// describes is the one on the screen. The start's account, the seeds from
// turn to turn, and that without an observer nothing is recorded and nothing
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/run.h"
#include "console/core/console.h"
#include "conversation/observer.h"
#include "testing/memdevice.h"
#include "testing/support.h"

namespace {

using testkit::ScreenRow;

// An account's lines as written before they were broken to fit: a line
// that begins at the labels' column goes on the line before it.
std::string Unwrapped(std::string text) {
  const std::string continued = "\n" + std::string(12, ' ');
  for (std::size_t at; (at = text.find(continued)) != std::string::npos;)
    text.replace(at, continued.size(), " ");
  return text;
}

struct Visit {
  int status = 0;
  std::vector<std::string> rows;  // the screen at the end, 80 characters a row
  std::string transcript;
  std::vector<std::string> accounts;  // one per account, unwrapped, its closing blank line left out
};

// The whole program on the in-memory device, accounts on: the first key
// comes titleWaitMs into the title's wait, the rest (each byte a key, "\n"
// Enter) as asked for; seed >= 0 fixes the seed.
Visit Consult(const std::string& keys, long seed, long titleWaitMs = 0) {
  testkit::MemoryDevice device;
  device.Type(testkit::KeyBytes(static_cast<unsigned char>(keys[0])), titleWaitMs);
  device.AddKeys(keys.substr(1));
  app::RunOptions options;
  options.explain = true;
  if (seed >= 0) {
    options.fixedSeed = true;
    options.seed = static_cast<std::uint16_t>(seed);
  }
  Visit r;
  r.status = app::RunProgram(device, "", options);
  for (int row = 0; row < console::screenRows; ++row)
    r.rows.push_back(ScreenRow(console::TheScreen(), row));
  r.transcript = device.TranscriptText();
  const std::string& text = device.Accounts();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\n\n", at);
    EXPECT_NE(end, std::string::npos) << "every account ends with a blank line";
    if (end == std::string::npos) break;
    r.accounts.push_back(Unwrapped(text.substr(at, end + 1 - at)));
    at = end + 2;
  }
  return r;
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The first screen row after the typed line (the last row that shows it)
// that is not blank: the reply, with the blanks after it to the row's end.
std::string ReplyOnScreen(const Visit& r, const std::string& typed) {
  const std::string shown = Trimmed(typed.substr(0, console::screenCols));
  for (int row = console::screenRows - 1; row >= 0; --row) {
    if (Trimmed(r.rows[row]) != shown) continue;
    for (int next = row + 1; next < console::screenRows; ++next)
      if (!Trimmed(r.rows[next]).empty()) return r.rows[next];
  }
  return "(the typed line is not on the screen)";
}

// text as a screen row shows it: blanks to the end of the row.
std::string AsRow(std::string text) {
  if (text.size() < console::screenCols) text.resize(console::screenCols, ' ');
  return text;
}

// The reply an account describes: the quoted pieces of its "Reply:" line,
// joined ("Ann, " + "Yes, I" + " love you  " + ".").
std::string ReplyInAccount(const std::string& account) {
  const std::string label = "  Reply:    ";
  const std::size_t at = account.find(label);
  if (at == std::string::npos) return "(no reply line)";
  const std::string line =
      account.substr(at + label.size(), account.find('\n', at) - at - label.size());
  std::string joined;
  std::size_t p = 0;
  while (p < line.size() && line[p] == '"') {
    // A piece ends at the quote that is followed by " + ", " (" or the end.
    std::size_t q = p + 1;
    for (;; ++q) {
      if (q >= line.size()) return "(an unclosed piece: " + line + ")";
      if (line[q] != '"') continue;
      const std::string after = line.substr(q + 1, 3);
      if (after == " + " || after.rfind(" (", 0) == 0 || q + 1 == line.size()) break;
    }
    joined += line.substr(p + 1, q - p - 1);
    p = q + 1;
    if (line.compare(p, 3, " + ") == 0) p += 3;
  }
  return joined;
}

using testkit::Template;

// The lowest seed from which a turn draws the name prefix (or not) and then
// template t.
std::uint16_t SeedFor(bool named, Template t) {
  for (std::uint16_t s = 0;; ++s) {
    std::uint16_t probe = s;
    const bool n = textutil::RandomBelow(5, probe) == 0;
    const bool a = textutil::RandomBelow(2, probe) == 0;
    if (n == named && a == (t == Template::A)) return s;
  }
}

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(Explain, EachKindOfTurn) {
  struct Case {
    const char* what;
    std::string typed;
    bool named;
    Template pick;
    std::vector<std::string> says;
  };
  const std::string long79 = std::string(64, 'x') + " do you like it";
  const std::string long80 = std::string(65, 'x') + " do you like it";
  const std::vector<Case> cases = {
      {"no keyword",
       "the weather is nice",
       false,
       Template::A,
       {"Keyword:  none: no keyword of the table's 99 rows is in the line", "Stock:    seed "}},
      {"a keyword with a fixed template",
       "computers are clever",
       false,
       Template::B,
       {"Keyword:  row 33, \" computer\", at position 0",
        "row 33's second, \"would you rather be watching neighbours?$ \", a fixed reply: said "
        "as it stands, without its closing \"$ \""}},
      {"a template that takes the rest, with swaps",
       "can you help me with my work",
       false,
       Template::A,
       {"Keyword:  row 1, \" can you\", at position 0",
        "row 1's first, \"perhaps you would like to be able to .\", which takes the rest of "
        "the line: its last character, \".\", ends the reply, and the one before it, \" \", is "
        "dropped",
        "Rest:     \" help me with my work \": what follows the keyword, in small letters\n",
        "Swap:     at 5, \" me \" became \" you \" (swap row 8); the walk goes on at 9\n"
        "  Swap:     at 13, \" my \" became \" your \" (swap row 11); the walk goes on at 17\n",
        "Written:  \" help you with your work\""}},
      {"a swap at the end of the rest",
       "I feel you are mean to me",
       false,
       Template::A,
       {"Keyword:  row 4, \" you are\", at position 7",
        "at 8, \" me \" became \" you \" (swap row 8); the walk goes on at 12\n",
        "Written:  \" mean to you \"\n"}},
      {"the walk's quirk: I am gives you am",
       "do you think i am mad",
       false,
       Template::A,
       {"in small letters but for its first \"i\" standing alone, at 7, which is \"I\" again",
        "Swap:     at 6, \" I \" became \" you \" (swap row 1); the walk goes on at 9\n",
        "Written:  \" think you am mad\""}},
      {"the closing blank dropped",
       "i feel tired",
       false,
       Template::A,
       {"Swaps:    none: the swap walk met no word of the swap table",
        "Written:  \" tired\": the walk copies no further than the last character but one, "
        "so the last, \" \", is left out"}},
      {"a line of 79 characters",
       long79,
       false,
       Template::A,
       {"a blank added in front and none at the end (80 characters at most)",
        "Written:  \" like i\": the walk copies no further than the last character but one, so "
        "the last, \"t\", is left out"}},
      {"a line of 80 characters",
       long80,
       false,
       Template::A,
       {"a blank added in front, which pushes its last character, \"T\", out",
        "Rest:     \" like i\"", "so the last, \"i\", is left out"}},
      {"the name prefix",
       "i feel tired",
       true,
       Template::B,
       {"Name:     seed ", "drew 0 (from 0 to 4): 0, so \"Ann, \" goes in front\n",
        "Reply:    \"Ann, \" + \"Why do you think you feel\" + \" tired\" + \"?\""}},
      {"no name prefix",
       "the weather is nice",
       false,
       Template::B,
       {"(from 0 to 4): not 0, so no \"Ann, \" in front\n"}},
      {"a leading BECAUSE",
       "because you are kind",
       false,
       Template::A,
       {"Read as:  \"  YOU ARE KIND \": in capitals, the \"BECAUSE\" it began with dropped, a "
        "blank added at each end",
        "Keyword:  row 4, \" you are\", at position 1"}},
      {"the closing mark blanked",
       "do you love me?",
       false,
       Template::A,
       {"Read as:  \" DO YOU LOVE ME  \": in capitals, its last character, \"?\", made a blank",
        "Written:  \" love you  \"\n"}},
      {"a template whose closing mark is a blank",
       "beer",
       false,
       Template::A,
       {"its last character, \" \", ends the reply, and the one before it, \"?\", is dropped"}},
      {"nothing after the keyword",
       "love",
       false,
       Template::B,
       {"Keyword:  row 55, \" love \", at position 0",
        "Rest:     nothing follows the keyword, so nothing goes in"}},
      {"a keyword that ends inside a word",
       "marriage is hard",
       false,
       Template::B,
       {"Keyword:  row 56, \" marr\"", "Rest:     \"iage is hard \""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t seed = SeedFor(c.named, c.pick);
    const Visit r = Consult("xAnn\n" + c.typed + "\n", seed);
    ASSERT_EQ(r.accounts.size(), 2u);  // the start, the turn
    const std::string& account = r.accounts[1];
    EXPECT_EQ(account.rfind("Turn 1\n  Typed:    \"" + c.typed.substr(0, 80) + "\"\n", 0), 0u)
        << account;
    for (const std::string& said : c.says)
      EXPECT_TRUE(Contains(account, said)) << said << "\n" << account;
    const std::string reply = ReplyOnScreen(r, c.typed);
    EXPECT_EQ(AsRow(ReplyInAccount(account)), reply) << account;
    EXPECT_EQ(reply.rfind("Ann, ", 0) == 0, c.named) << reply;
    EXPECT_TRUE(Contains(account, "Seed:     " + std::to_string(seed) + " before, " +
                                      std::to_string(seed + 2) + " after"))
        << account;
  }
}

TEST(Explain, TheFarewell) {
  const struct {
    const char* typed;
    const char* says;
  } cases[] = {
      {"bye now",
       "Farewell: its first three characters, \"BYE\", match \"BYE\": the doctor says goodbye and "
       "the consultation ends\n"},
      {"by the way",
       "Farewell: its first three characters, \"BY \", match \"BYE\" (a blank matches any letter)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Visit r = Consult(std::string("xAnn\n") + c.typed + "\n", 9);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.accounts.size(), 2u);
    const std::string& account = r.accounts[1];
    EXPECT_TRUE(Contains(account, c.says)) << account;
    EXPECT_TRUE(Contains(account, "Seed:     9, no draw made")) << account;
    EXPECT_TRUE(Contains(r.transcript, "Okay, Ann. It's been nice talking to you"));
  }
}

TEST(Explain, TheStart) {
  const struct {
    long waitMs;
    long seed;  // fixed, or -1
    std::vector<std::string> says;
    int firstDrawSeed;
  } cases[] = {
      {0, -1, {"Seed:     a key was waiting at the title screen's first look: the seed is 1\n"}, 1},
      {2344,
       -1,
       {"Seed:     the title screen looked for a key 2345 times, once a millisecond, until one "
        "came: that count is the seed, 2345\n"},
       2345},
      {59999,
       -1,
       {"looked for a key 60000 times, once a millisecond, until one came: that count is the seed, "
        "60000\n"},
       60000},
      {60000,
       -1,
       {"looked for a key 60001 times, once a millisecond, until one came; the count goes back to "
        "0 after 60000, so the seed is 0\n"},
       0},
      {2344,
       42,
       {"that count is the seed, 2345\n", "Fixed:    --seed 42 takes its place: the seed is 42\n"},
       42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waitMs);
    const Visit r = Consult("xAnn\nhello\n", c.seed, c.waitMs);
    ASSERT_EQ(r.accounts.size(), 2u);
    EXPECT_EQ(r.accounts[0].rfind("Start\n", 0), 0u) << r.accounts[0];
    for (const std::string& said : c.says)
      EXPECT_TRUE(Contains(r.accounts[0], said)) << r.accounts[0];
    EXPECT_TRUE(
        Contains(r.accounts[0], "Draws:    every random draw reads the seed, then adds 1 to it\n"));
    EXPECT_TRUE(
        Contains(r.accounts[1], "Name:     seed " + std::to_string(c.firstDrawSeed) + " drew "))
        << r.accounts[1];
  }
}

// Each turn starts from the seed the last one left, two draws on.
TEST(Explain, SeedsFollowOnFromTurnToTurn) {
  const Visit r =
      Consult("xAnn\ni feel tired\nhello\nthe weather is nice\ndo you love me\nbye\n", 777);
  ASSERT_EQ(r.accounts.size(), 6u);
  for (int turn = 1; turn <= 4; ++turn) {
    const std::string before = std::to_string(777 + 2 * (turn - 1));
    EXPECT_TRUE(Contains(r.accounts[turn], "Turn " + std::to_string(turn) + "\n"));
    EXPECT_TRUE(Contains(r.accounts[turn], "Name:     seed " + before + " drew"));
    EXPECT_TRUE(Contains(r.accounts[turn], "seed " + std::to_string(777 + 2 * turn - 1) + " drew"));
    EXPECT_TRUE(Contains(r.accounts[turn], "Seed:     " + before + " before, " +
                                               std::to_string(777 + 2 * turn) + " after"));
  }
  EXPECT_TRUE(Contains(r.accounts[5], "Seed:     785, no draw made"));
}

// The longest account a turn can give (every text 80 characters, the most
// swaps a walk can make) fits, whole, and a line is longer than the width
// only for a quoted text too long to fit beside its label.
TEST(Explain, TheLongestAccountFits) {
  conversation::LoadTables();
  conversation::patientName = testkit::Text(std::string(80, 'N'));
  conversation::TurnRecord r{};
  const textutil::Text80 full = testkit::Text(std::string(80, 'w'));
  r.typed = r.cleaned = r.line = full;
  r.blanked = '?';
  r.because = true;
  r.row = 2;  // " do you": its templates take the rest
  r.replyDraw = 0;
  r.rest = 80;
  r.tail = testkit::Text(
      " I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I  I ");
  r.capitalI = 1;
  // " I " at 0, 3, 6 ... 75: as many swaps as 80 characters hold.
  for (int k = 0; k < 26; ++k) r.swaps[k] = {1, static_cast<std::uint8_t>(3 * k)};
  r.swapCount = 26;
  r.walkEnd = 78;
  static app::Account a;
  app::WriteTurnAccount(a, 99999, r);
  EXPECT_FALSE(a.full);
  const std::string text(a.text, a.size);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') > 40, true);
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    // Longer only for a quoted text that cannot be broken.
    if (line.size() > app::Account::width) {
      const std::regex unbreakable("\"[^\"]{58,}\"");
      EXPECT_TRUE(std::regex_search(line, unbreakable)) << line;
    }
  }
}

// Accounts or not, the screen and the transcript are the same; without them
// the conversation records nothing.
TEST(Explain, WithoutAnObserverNothingIsRecorded) {
  const std::string keys = "xAnn\ni feel tired\ndo you think i am mad\nhello there\nbye\n";
  testkit::MemoryDevice plain;
  plain.Type("x", 2344);
  plain.AddKeys(keys.substr(1));
  std::memset(static_cast<void*>(&conversation::turnRecord), 0, sizeof conversation::turnRecord);
  EXPECT_EQ(app::RunProgram(plain, ""), 2);
  const unsigned char zero[sizeof conversation::turnRecord] = {};
  EXPECT_EQ(std::memcmp(&conversation::turnRecord, zero, sizeof zero), 0);
  EXPECT_EQ(plain.Accounts(), "");
  EXPECT_EQ(conversation::observer, nullptr);

  const Visit explained = Consult(keys, -1, 2344);
  EXPECT_EQ(explained.status, 2);
  EXPECT_EQ(explained.transcript, plain.TranscriptText());
  EXPECT_EQ(explained.accounts.size(), 5u);
  EXPECT_EQ(conversation::observer, nullptr) << "detached when the run ends";
}

}  // namespace
