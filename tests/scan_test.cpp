// The keyword scan walks the line once through an index of the keywords; it
// must give, for every line, the row and position that searching for each
// row's upper-cased keyword in table order gives. Checked against that
// search on every keyword at every position, every pair of keywords, every
// keyword cut short at the end of a line, and many generated lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "conversation/replies.h"
#include "conversation/tables.h"
#include "testing/reference_scan.h"
#include "testing/support.h"
#include "textutil/text/strutil.h"

namespace {

using conversation::KeywordHit;
using conversation::keywordRows;
using testkit::Text;
using textutil::Text80;

using testkit::ReferenceScan;

// Row's keyword as the line holds it: upper-cased here, not by the index, so
// that a keyword the index got wrong is still put into the lines.
std::string Upper(int row) {
  std::string key = testkit::Str(conversation::KeywordTable[row].keyword);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

class KeywordScan : public testing::Test {
 protected:
  void SetUp() override { conversation::LoadTables(); }

  // Compares the two scans on s (cut at 80); returns false on a difference.
  static bool Same(const std::string& s) {
    const Text80 line = Text(s);
    const KeywordHit want = ReferenceScan(line);
    const KeywordHit got = conversation::ScanKeywords(line);
    EXPECT_EQ(got.row, want.row) << "'" << s << "'";
    EXPECT_EQ(got.position, want.position) << "'" << s << "'";
    return got.row == want.row && got.position == want.position;
  }
};

// Each keyword at every position of lines of several lengths, among fillers
// that hold no keyword and fillers made of keyword pieces.
TEST_F(KeywordScan, EveryKeywordAtEveryPosition) {
  std::string pieces = " A B C D E F G H I J K L M N O P Q R S T U V W X Y Z I I' YO DO CA WH";
  pieces.resize(80, ' ');
  const std::string fillers[] = {std::string(80, 'X'), std::string(80, ' '), pieces};
  for (int i = 1; i <= keywordRows; ++i) {
    const std::string key = Upper(i);
    for (const std::string& filler : fillers) {
      for (const std::size_t length : {key.size(), std::size_t{41}, std::size_t{80}}) {
        if (length < key.size()) continue;
        for (std::size_t p = 0; p + key.size() <= length; ++p) {
          std::string s = filler.substr(0, length);
          s.replace(p, key.size(), key);
          ASSERT_TRUE(Same(s)) << "row " << i << " at " << p;
        }
      }
    }
  }
}

// Two keywords in both orders: the earlier row wins wherever it stands.
TEST_F(KeywordScan, EveryPairOfKeywords) {
  for (int i = 1; i <= keywordRows; ++i)
    for (int j = 1; j <= keywordRows; ++j) {
      ASSERT_TRUE(Same(Upper(i) + Upper(j) + " ")) << i << ", " << j;
      ASSERT_TRUE(Same(" " + Upper(i) + " AND" + Upper(j) + " ")) << i << ", " << j;
    }
}

// A keyword cut short at the very end of a line must not be found there,
// also in a full line of 80 characters, which has no closing NUL.
TEST_F(KeywordScan, KeywordsCutShortAtTheEnd) {
  for (int i = 1; i <= keywordRows; ++i) {
    const std::string key = Upper(i);
    for (std::size_t cut = 0; cut <= key.size(); ++cut) {
      for (const std::size_t length : {cut, std::size_t{20}, std::size_t{80}}) {
        if (length < cut) continue;
        const std::string s = std::string(length - cut, 'Q') + key.substr(0, cut);
        ASSERT_TRUE(Same(s)) << "row " << i << " cut to " << cut;
      }
    }
  }
}

// Lines generated from keyword pieces in any case, ordinary words, blanks and
// arbitrary bytes, of every length up to 80.
TEST_F(KeywordScan, GeneratedLines) {
  std::mt19937 random(20240611);
  std::vector<std::string> pieces = {" ",   "  ",   "I",     " I ", "'",   "YOU", "ME", "THE",
                                     "CAT", "FEEL", "DON'T", "CAN", "NOT", "ARE", "AM"};
  for (int i = 1; i <= keywordRows; ++i) {
    const std::string key = testkit::Str(conversation::KeywordTable[i].keyword);
    pieces.push_back(Upper(i));
    pieces.push_back(key);  // as written in the table, lower case and all
    pieces.push_back(Upper(i).substr(0, Upper(i).size() / 2));
    pieces.push_back(Upper(i).substr(1));
  }
  int found = 0;
  for (int n = 0; n < 30000; ++n) {
    const std::size_t length = random() % 81;
    std::string s;
    while (s.size() < length) {
      if (random() % 8 == 0)
        s += static_cast<char>(1 + random() % 255);  // any byte but NUL
      else
        s += pieces[random() % pieces.size()];
    }
    s.resize(length);
    ASSERT_TRUE(Same(s));
    found += ReferenceScan(Text(s)).row != 0;
  }
  EXPECT_GT(found, 10000);  // most lines hold a keyword, many do not
  EXPECT_LT(found, 29000);
}

}  // namespace
