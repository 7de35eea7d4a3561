// The keyword and swap tables: their shape, the keyword list in its priority
// order, the replies the program must give word for word, and the form of
// every template.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/support.h"

namespace {

using conversation::keywordRows;
using conversation::KeywordTable;
using conversation::SwapTable;
using testkit::Str;

class TablesTest : public testing::Test {
 protected:
  void SetUp() override { conversation::LoadTables(); }
};

struct ExpectedKeyword {
  const char* keyword;
  const char* forms;  // replyA then replyB: T insertion template, F fixed reply
};

// Row by row; the blanks are part of each keyword.
const ExpectedKeyword expectedKeywords[keywordRows] = {
    {" can you", "TF"},       // 1
    {" do you", "TT"},        // 2
    {" can I", "TF"},         // 3
    {" you are", "TT"},       // 4
    {" you're", "TT"},        // 5
    {" I don't", "TT"},       // 6
    {" I feel", "TT"},        // 7
    {"why don't you", "TF"},  // 8
    {" why can't I", "TF"},   // 9
    {" are you", "TT"},       // 10
    {" I can't", "TT"},       // 11
    {" sex", "FF"},           // 12
    {" I am", "TT"},          // 13
    {" I'm", "TF"},           // 14
    {" I want", "TF"},        // 15
    {" what", "FF"},          // 16
    {" how", "FT"},           // 17
    {" who", "FT"},           // 18
    {" where", "FF"},         // 19
    {" when", "FT"},          // 20
    {" why", "FF"},           // 21
    {" perhaps", "FF"},       // 22
    {" drink", "FF"},         // 23
    {" sorry", "FF"},         // 24
    {" dream", "FF"},         // 25
    {" I like", "TT"},        // 26
    {" maybe", "FF"},         // 27
    {" no ", "FF"},           // 28
    {" your", "TT"},          // 29
    {" always", "FF"},        // 30
    {" think", "TF"},         // 31
    {" yes", "FF"},           // 32
    {" computer", "FF"},      // 33
    {" friend", "FF"},        // 34
    {" am I", "TT"},          // 35
    {" television", "FF"},    // 36
    {" church", "FF"},        // 37
    {" kill", "FF"},          // 38
    {"fuck", "FF"},           // 39
    {" blood", "FF"},         // 40
    {"phone", "FF"},          // 41
    {" merok ", "FF"},        // 42
    {" shit", "FF"},          // 43
    {" music", "FF"},         // 44
    {" I love", "TT"},        // 45
    {" I hate", "TT"},        // 46
    {"program", "FF"},        // 47
    {" help ", "FF"},         // 48
    {" TV ", "FF"},           // 49
    {" time ", "FF"},         // 50
    {" foolish", "FF"},       // 51
    {" tele ", "FF"},         // 52
    {" train", "FF"},         // 53
    {"plane", "FF"},          // 54
    {" love ", "FT"},         // 55
    {" marr", "FT"},          // 56
    {" new", "FF"},           // 57
    {" dinner", "FF"},        // 58
    {" you can", "TT"},       // 59
    {" you do", "TT"},        // 60
    {" I can", "TF"},         // 61
    {" tea ", "FF"},          // 62
    {" cry", "FF"},           // 63
    {" bored", "FF"},         // 64
    {" please ", "FF"},       // 65
    {" thank you", "FF"},     // 66
    {" hello", "FF"},         // 67
    {" bye", "FF"},           // 68
    {" off", "FF"},           // 69
    {" danger", "FF"},        // 70
    {" screw", "FF"},         // 71
    {" laid", "FF"},          // 72
    {" french", "FF"},        // 73
    {" english", "FF"},       // 74
    {" song", "FF"},          // 75
    {" break", "FF"},         // 76
    {" under", "FF"},         // 77
    {" over", "FF"},          // 78
    {" booze", "FF"},         // 79
    {" beer", "TF"},          // 80
    {"understand", "FF"},     // 81
    {" talk", "FF"},          // 82
    {" coffee", "FF"},        // 83
    {" school", "FF"},        // 84
    {" radio", "FF"},         // 85
    {" disk", "FF"},          // 86
    {" walkman", "FF"},       // 87
    {" game", "FF"},          // 88
    {" letter", "FF"},        // 89
    {" write", "FF"},         // 90
    {" elect", "FF"},         // 91
    {"vellomar", "FF"},       // 92
    {"dastrel", "FF"},        // 93
    {" dear", "FF"},          // 94
    {" labour", "FF"},        // 95
    {" idiot", "FF"},         // 96
    {" cold", "FF"},          // 97
    {" hot", "FF"},           // 98
    {" home", "FF"},          // 99
};

bool IsFixed(const std::string& t) {
  return t.size() >= 2 && t.compare(t.size() - 2, 2, "$ ") == 0;
}

TEST_F(TablesTest, KeywordsAreThoseListedInRowOrder) {
  for (int i = 1; i <= keywordRows; ++i)
    EXPECT_EQ("'" + Str(KeywordTable[i].keyword) + "'",
              "'" + std::string(expectedKeywords[i - 1].keyword) + "'")
        << "row " << i;
}

TEST_F(TablesTest, EveryTemplateHasItsDeclaredForm) {
  for (int i = 1; i <= keywordRows; ++i) {
    const std::string replies[2] = {Str(KeywordTable[i].replyA), Str(KeywordTable[i].replyB)};
    for (int k = 0; k < 2; ++k) {
      const std::string& t = replies[k];
      const bool insertion = expectedKeywords[i - 1].forms[k] == 'T';
      SCOPED_TRACE("row " + std::to_string(i) + (k == 0 ? " replyA '" : " replyB '") + t + "'");
      ASSERT_GE(t.size(), 3u);
      EXPECT_NE(t[0], ' ');  // the first letter is the one capitalised
      if (!insertion) {
        EXPECT_TRUE(IsFixed(t));
        EXPECT_EQ(t.find('$'), t.size() - 2) << "a second $";
      } else if (i == 80 && k == 0) {
        // The one template whose mark is a blank: its "?" is the dropped character.
        EXPECT_EQ(t, "do you prefer lager or bitter? ");
      } else {
        EXPECT_FALSE(IsFixed(t));
        EXPECT_EQ(t[t.size() - 2], ' ') << "the blank the user's words replace";
        EXPECT_NE(std::string(".?!").find(t.back()), std::string::npos) << "the closing mark";
        EXPECT_EQ(t.find('$'), std::string::npos);
      }
    }
  }
}

TEST_F(TablesTest, FormMix) {
  int ff = 0, tt = 0, tf = 0, ft = 0;
  for (int i = 1; i <= keywordRows; ++i) {
    const bool a = !IsFixed(Str(KeywordTable[i].replyA));
    const bool b = !IsFixed(Str(KeywordTable[i].replyB));
    ff += !a && !b;
    tt += a && b;
    tf += a && !b;
    ft += !a && b;
    if (a || b) {
      EXPECT_TRUE(i <= 61 || i == 80) << "insertion template in row " << i;
    }
  }
  EXPECT_EQ(ff, 70);
  EXPECT_EQ(tt, 15);
  EXPECT_EQ(tf, 9);
  EXPECT_EQ(ft, 5);
}

TEST_F(TablesTest, KeywordBlanks) {
  int leading = 0, trailing = 0;
  for (int i = 1; i <= keywordRows; ++i) {
    const std::string k = Str(KeywordTable[i].keyword);
    leading += k.front() == ' ';
    trailing += k.back() == ' ';
  }
  EXPECT_EQ(leading, 91);
  EXPECT_EQ(trailing, 9);
}

// The constant texts themselves, before any Text80 could cut them.
TEST_F(TablesTest, EveryTextFitsIn80Characters) {
  for (int i = 0; i < keywordRows; ++i) {
    const conversation::KeywordText& t = conversation::keywordTexts[i];
    for (const char* text : {t.keyword, t.replyA, t.replyB})
      EXPECT_LE(std::strlen(text), 80u) << "row " << i + 1 << ": " << text;
  }
  for (const conversation::SwapText& t : conversation::swapTexts) {
    EXPECT_LE(std::strlen(t.from), 80u);
    EXPECT_LE(std::strlen(t.to), 80u);
  }
}

struct TellingRow {
  int row;
  const char* keyword;
  const char* replyA;
  const char* replyB;
};

TEST_F(TablesTest, TellingRowsReplyWordForWord) {
  const TellingRow telling[] = {
      {1, " can you", "perhaps you would like to be able to .",
       "I'm not going to answer that, but why do you ask?$ "},
      {2, " do you", "yes, I .", "no, I ."},
      {4, " you are", "what makes you think I am ?", "I don't like to contradict, but I am not !"},
      {5, " you're", "what is your reaction to me being  ?",
       "That may be true, but what is wrong with being ?"},
      {7, " I feel", "tell me more about feeling .", "why do you think you feel ?"},
      {8, "why don't you", "why would you want me to ?",
       "whose supposed to be asking the questions here?$ "},
      {15, " I want", "why do you want  ?", "I used to know a saying ... I want never gets!$ "},
      {16, " what", "what do you think?$ ", "what indeed. Have you any thoughts?$ "},
      {17, " how", "what answer would please you most?$ ",
       "ummm, I think I am supposed to be asking questions here. How ?"},
      {28, " no ", "why are you being negative?$ ", "must you be so negative?$ "},
      {33, " computer", "why do you mention computers?$ ",
       "would you rather be watching neighbours?$ "},
      {35, " am I", "you are .", "no, you are not ."},
      {48, " help ", "Use simple, ordinary english with one point to each sentence.$ ",
       "Use simple, ordinary english with one point to each sentence.$ "},
      {55, " love ", "are you sure about this?$ ", "do you think it is right to love ?"},
      {56, " marr", "do you think marriage is important today?$ ",
       "what do you think about marrying ?"},
      {68, " bye", "you can't get rid of me that easily!$ ", "if you want to go, type BYE.$ "},
      {80, " beer", "do you prefer lager or bitter? ", "are you sure that you really like beer?$ "},
      {81, "understand", "at least someone understands then.$ ",
       "well, I don't understand thats for sure.$ "},
  };
  for (const TellingRow& r : telling) {
    SCOPED_TRACE("row " + std::to_string(r.row));
    EXPECT_EQ(Str(KeywordTable[r.row].keyword), r.keyword);
    EXPECT_EQ(Str(KeywordTable[r.row].replyA), r.replyA);
    EXPECT_EQ(Str(KeywordTable[r.row].replyB), r.replyB);
  }
}

TEST_F(TablesTest, SwapTableInFull) {
  const conversation::SwapText expected[conversation::swapRows] = {
      {" I ", " you "},        // 1
      {" are ", " am "},       // 2
      {" were ", " was "},     // 3
      {" you ", " me "},       // 4
      {" your ", " my "},      // 5
      {" I've ", " you've "},  // 6
      {" I'm ", " you're "},   // 7
      {" me ", " you "},       // 8
      {" am ", " are "},       // 9
      {" was ", " were "},     // 10
      {" my ", " your "},      // 11
      {" tolwy ", " mirvo "},  // 12
  };
  for (int j = 1; j <= conversation::swapRows; ++j) {
    EXPECT_EQ("'" + Str(SwapTable[j].from) + "'", "'" + std::string(expected[j - 1].from) + "'")
        << "row " << j;
    EXPECT_EQ("'" + Str(SwapTable[j].to) + "'", "'" + std::string(expected[j - 1].to) + "'")
        << "row " << j;
  }
}

// Row order is priority order, wherever in the line the keywords stand.
TEST_F(TablesTest, EarlierRowsWin) {
  const conversation::KeywordHit doYou = conversation::ScanKeywords(" YOU DO NOT, DO YOU ");
  EXPECT_EQ(doYou.row, 2);  // " do you", not row 60 " you do" at position 0
  EXPECT_EQ(doYou.position, 12);
  const conversation::KeywordHit cant = conversation::ScanKeywords(" I CAN'T SWIM ");
  EXPECT_EQ(cant.row, 11);  // " I can't" contains row 61's " I can"
  EXPECT_EQ(cant.position, 0);
  const conversation::KeywordHit can = conversation::ScanKeywords(" I CAN SWIM ");
  EXPECT_EQ(can.row, 61);
}

}  // namespace
