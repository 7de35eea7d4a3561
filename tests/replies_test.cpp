// Reply composition: for a typed line, the normalised line, the keyword row
// and position the scan finds, and the reply written with either template;
// and the stock replies for lines that hold no keyword.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/reference_scan.h"
#include "testing/support.h"

namespace {

using testkit::Normalise;
using testkit::ReplyToNormalised;
using testkit::SeedFor;
using testkit::Template;

constexpr Template A = Template::A;
constexpr Template B = Template::B;

struct ReplyCase {
  std::string typed;
  std::string normalised;
  int row;  // 0: no keyword
  int position;
  Template choice;
  const char* reply;  // nullptr: only the scan is checked
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << "'" << c.typed << "' with " << (c.choice == A ? "replyA" : "replyB");
}

class RepliesCompose : public testing::TestWithParam<ReplyCase> {};

TEST_P(RepliesCompose, ScanAndReply) {
  const ReplyCase& c = GetParam();
  const std::string line = Normalise(c.typed).line;  // also loads the tables
  EXPECT_EQ("'" + line + "'", "'" + c.normalised + "'");
  const conversation::KeywordHit hit = conversation::ScanKeywords(c.normalised.c_str());
  EXPECT_EQ(hit.row, c.row);
  EXPECT_EQ(hit.position, c.position);
  if (c.reply != nullptr) {
    EXPECT_EQ("'" + ReplyToNormalised(c.normalised, SeedFor(c.choice)) + "'",
              "'" + std::string(c.reply) + "'");
  }
}

// 64 characters with no keyword, so that the line below is 79 long.
const std::string filler = std::string(64, 'x');

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RepliesCompose,
    testing::Values(
        ReplyCase{"i feel tired", " I FEEL TIRED ", 7, 0, A, "Tell me more about feeling tired."},
        ReplyCase{"i feel tired", " I FEEL TIRED ", 7, 0, B, "Why do you think you feel tired?"},
        ReplyCase{"I think you are clever", " I THINK YOU ARE CLEVER ", 4, 8, A,
                  "What makes you think I am clever?"},
        ReplyCase{"I think you are clever", " I THINK YOU ARE CLEVER ", 4, 8, B,
                  "I don't like to contradict, but I am not clever!"},
        // The blanked "?" leaves two blanks at the end: the swap of " me " ends
        // just before the last, which is then copied.
        ReplyCase{"do you love me?", " DO YOU LOVE ME  ", 2, 0, A, "Yes, I love you  ."},
        ReplyCase{"can you help me", " CAN YOU HELP ME ", 1, 0, A,
                  "Perhaps you would like to be able to help you ."},
        ReplyCase{"can you help me", " CAN YOU HELP ME ", 1, 0, B,
                  "I'm not going to answer that, but why do you ask?"},
        ReplyCase{"I want you", " I WANT YOU ", 15, 0, A, "Why do you want  me ?"},
        ReplyCase{"I want you", " I WANT YOU ", 15, 0, B,
                  "I used to know a saying ... I want never gets!"},
        ReplyCase{"what is the time", " WHAT IS THE TIME ", 16, 0, A, "What do you think?"},
        ReplyCase{"what is the time", " WHAT IS THE TIME ", 16, 0, B,
                  "What indeed. Have you any thoughts?"},
        ReplyCase{"tell me why", " TELL ME WHY ", 21, 8, A, nullptr},
        // " love " takes the blank after "love" with it.
        ReplyCase{"love you", " LOVE YOU ", 55, 0, B, "Do you think it is right to loveyou?"},
        ReplyCase{"love you", " LOVE YOU ", 55, 0, A, "Are you sure about this?"}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RepliesCompose,
    testing::Values(
        // The keyword at the very end: the rest is the closing blank alone.
        ReplyCase{"do you", " DO YOU ", 2, 0, A, "Yes, I ."},
        ReplyCase{"do you", " DO YOU ", 2, 0, B, "No, I ."},
        // A keyword that ends with a blank, at the end: nothing is left.
        ReplyCase{"no", " NO ", 28, 0, A, "Why are you being negative?"},
        ReplyCase{"no", " NO ", 28, 0, B, "Must you be so negative?"},
        // Only the first standalone "i" is restored and swapped.
        ReplyCase{"do you think i know what i mean", " DO YOU THINK I KNOW WHAT I MEAN ", 2, 0, A,
                  "Yes, I think you know what i mean."},
        // The swap of " I " eats the blank before "am", which stays as it is.
        ReplyCase{"do you think i am mad", " DO YOU THINK I AM MAD ", 2, 0, A,
                  "Yes, I think you am mad."},
        // A swap of the last word writes its closing blank before the mark.
        ReplyCase{"I feel you are mean to me", " I FEEL YOU ARE MEAN TO ME ", 4, 7, A,
                  "What makes you think I am mean to you ?"},
        ReplyCase{"do you know i'm here", " DO YOU KNOW I'M HERE ", 2, 0, A,
                  "Yes, I know i'm here."},
        ReplyCase{"do you know i've won", " DO YOU KNOW I'VE WON ", 2, 0, A,
                  "Yes, I know i've won."},
        // " you are" matches the start of "aren't".
        ReplyCase{"you aren't nice", " YOU AREN'T NICE ", 4, 0, A,
                  "What makes you think I amn't nice?"},
        // A 79-character line has no closing blank, so its last character is lost.
        ReplyCase{filler + " do you like it", " " + std::string(64, 'X') + " DO YOU LIKE IT", 2, 65,
                  A, "Yes, I like i."},
        // A keyword that ends inside a word.
        ReplyCase{"marriage is hard", " MARRIAGE IS HARD ", 56, 0, B,
                  "What do you think about marryingiage is hard?"},
        ReplyCase{"marriage is hard", " MARRIAGE IS HARD ", 56, 0, A,
                  "Do you think marriage is important today?"},
        // The leftmost occurrence counts.
        ReplyCase{"do you do you", " DO YOU DO YOU ", 2, 0, A, "Yes, I do me ."},
        // The one template whose closing mark is a blank.
        ReplyCase{"beer", " BEER ", 80, 0, A, "Do you prefer lager or bitter  "},
        ReplyCase{"beer", " BEER ", 80, 0, B, "Are you sure that you really like beer?"},
        ReplyCase{"I like beer", " I LIKE BEER ", 26, 0, A, nullptr},
        // Both swap directions, and "me" and "I" both becoming "you".
        ReplyCase{"do you know my wife and me", " DO YOU KNOW MY WIFE AND ME ", 2, 0, A,
                  "Yes, I know your wife and you ."},
        ReplyCase{"do you think your dog was sick", " DO YOU THINK YOUR DOG WAS SICK ", 2, 0, A,
                  "Yes, I think my dog were sick."},
        ReplyCase{"am I mad", " AM I MAD ", 35, 0, A, "You are mad."},
        ReplyCase{"am I mad", " AM I MAD ", 35, 0, B, "No, you are not mad."},
        // Whole words, inner parts and word starts.
        ReplyCase{"help", " HELP ", 48, 0, A,
                  "Use simple, ordinary english with one point to each sentence."},
        ReplyCase{"help", " HELP ", 48, 0, B,
                  "Use simple, ordinary english with one point to each sentence."},
        ReplyCase{"helpful", " HELPFUL ", 0, 0, A, nullptr},
        ReplyCase{"misunderstanding", " MISUNDERSTANDING ", 81, 4, A,
                  "At least someone understands then."},
        ReplyCase{"telephone", " TELEPHONE ", 41, 5, A, nullptr},
        ReplyCase{"aeroplane", " AEROPLANE ", 54, 5, A, nullptr},
        ReplyCase{"because bye", "  BYE ", 68, 1, A, "You can't get rid of me that easily!"},
        ReplyCase{"good bye", " GOOD BYE ", 68, 5, B, "If you want to go, type BYE."},
        ReplyCase{"say bye", " SAY BYE ", 68, 4, A, "You can't get rid of me that easily!"},
        ReplyCase{"I can't swim", " I CAN'T SWIM ", 11, 0, A, nullptr},
        ReplyCase{"I can swim", " I CAN SWIM ", 61, 0, A, nullptr},
        ReplyCase{"you do not, do you", " YOU DO NOT, DO YOU ", 2, 12, A, "Yes, I ."}));

class RepliesTest : public testing::Test {
 protected:
  void SetUp() override { conversation::LoadTables(); }
};

std::string Capitalised(std::string t) {
  if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 32);
  return t;
}

// Every fixed reply is written as it stands, capitalised, without its "$ ",
// whatever the line holds after the keyword.
TEST_F(RepliesTest, FixedRepliesAreWrittenWithoutTheirMarker) {
  for (int i = 1; i <= conversation::keywordRows; ++i) {
    for (const Template t : {A, B}) {
      const std::string text = testkit::Str(t == A ? conversation::KeywordTable[i].replyA
                                                   : conversation::KeywordTable[i].replyB);
      if (text.size() < 2 || text.compare(text.size() - 2, 2, "$ ") != 0) continue;
      testkit::RecordingDevice device;
      testkit::StartOn(device);
      conversation::inputLine = " SOMETHING AND MY FRIEND ";
      conversation::seed = SeedFor(t);
      conversation::Respond(i, 5);
      EXPECT_EQ(device.written, Capitalised(text.substr(0, text.size() - 2)) + "\n") << "row " << i;
    }
  }
}

// One draw a reply, for a fixed reply, an insertion template and a stock reply.
TEST_F(RepliesTest, EveryReplyDrawsOnce) {
  for (const char* line : {" WHAT IS IT ", " I FEEL TIRED ", " THE WEATHER IS NICE "}) {
    for (std::uint16_t s : {0, 3, 1234, 65535}) {
      testkit::RecordingDevice device;
      testkit::StartOn(device);
      conversation::inputLine = line;
      conversation::seed = s;
      conversation::FindKeyword();
      EXPECT_EQ(conversation::seed, static_cast<std::uint16_t>(s + 1)) << line << " from " << s;
    }
  }
}

void ExpectSameScan(const textutil::Text80& line) {
  const conversation::KeywordHit fast = conversation::ScanKeywords(line);
  const conversation::KeywordHit slow = testkit::ReferenceScan(line);
  EXPECT_TRUE(fast.row == slow.row && fast.position == slow.position)
      << "'" << testkit::Str(line) << "': row " << fast.row << " at " << fast.position
      << ", not row " << slow.row << " at " << slow.position;
}

// ScanKeywords finds exactly what the row-by-row search finds: on lines made
// of two keywords in every order and joint, on keywords cut short at the end
// of a full line, and on random lines built from keyword pieces.
TEST_F(RepliesTest, ScanIsTheRowByRowSearch) {
  std::vector<std::string> keys;
  for (int i = 1; i <= conversation::keywordRows; ++i) {
    textutil::Text80 key = conversation::KeywordTable[i].keyword;
    textutil::UpperCase(key);
    keys.push_back(testkit::Str(key));
  }
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      ExpectSameScan((" " + a + b + " ").c_str());
      ExpectSameScan((a + " X " + b).c_str());
    }
    for (std::size_t cut = 1; cut <= a.size(); ++cut) {
      const std::string part = a.substr(0, cut);
      ExpectSameScan(part.c_str());
      ExpectSameScan((std::string(80 - part.size(), 'Q') + part).c_str());
    }
  }
  std::mt19937 random(12345);
  const std::string letters = " '?ABCDEFGHIJKLMNOPRSTUVWY";
  for (int n = 0; n < 5000; ++n) {
    std::string line;
    const std::size_t length = random() % 81;
    while (line.size() < length) {
      if (random() % 3 == 0) {
        const std::string& k = keys[random() % keys.size()];
        line += k.substr(random() % k.size());
      } else {
        line += letters[random() % letters.size()];
      }
    }
    ExpectSameScan(line.substr(0, length).c_str());
  }
}

TEST(RepliesStock, TheFifteenTexts) {
  const char* const expected[conversation::stockReplyCount] = {
      "I'm not sure that I understand you fully.",
      "Can you elaborate on that?",
      "That is quite interesting. Please go on.",
      "That's so... Please continue.",
      "I understand.",
      "Well well. Do please go on.",
      "What makes you say that?",
      "Please explain the background to that remark.",
      "Could you say that again in a different way.",
      "Yes, do you think this visit is being particularly helpful?",
      "I see. Maybe you are a little too tense.",
      "If I was to tell you how much this is costing, how would you react?",
      "I see. Go on.",
      "Come on, try to open yourself up a bit more.",
      "Hmmmm, this case is more serious than I thought.",
  };
  for (int k = 0; k < conversation::stockReplyCount; ++k)
    EXPECT_STREQ(conversation::StockReplies[k], expected[k]) << k;
}

// A line with no keyword gets the stock reply the seed draws, as it stands.
TEST(RepliesStock, DrawnFromTheSeed) {
  struct {
    std::uint16_t seed;
    int index;
  } const draws[] = {{0, 0},  {2, 8},   {3, 2},      {5, 12},    {6, 5},   {9, 10},
                     {11, 3}, {12, 13}, {14, 7},     {15, 1},    {24, 11}, {26, 6},
                     {38, 4}, {48, 9},  {60000, 14}, {65535, 10}};
  for (const auto& d : draws) {
    for (const char* typed : {"the weather is nice", " ", "  ", "because", "helpful"}) {
      EXPECT_EQ(testkit::ReplyTo(typed, d.seed), conversation::StockReplies[d.index])
          << "'" << typed << "' from " << d.seed;
    }
  }
}

// Lines of blanks and a lone "because" hold no keyword at all.
TEST(RepliesStock, BlankLinesHoldNoKeyword) {
  for (const char* typed : {" ", "  ", "because", "Because!"}) {
    const std::string line = Normalise(typed).line;
    EXPECT_EQ(conversation::ScanKeywords(line.c_str()).row, 0) << "'" << typed << "'";
  }
}

}  // namespace
