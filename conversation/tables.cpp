#include "conversation/tables.h"

#include <cassert>
#include <cstring>

#include "textutil/text/strutil.h"

namespace conversation {

KeywordRow KeywordTable[keywordRows + 1];
SwapRow SwapTable[swapRows + 1];
KeywordIndex keywordIndex;

namespace {

void BuildKeywordIndex() {
  KeywordIndex& x = keywordIndex;
  int count[KeywordIndex::buckets] = {};
  for (int i = 1; i <= keywordRows; ++i) {
    x.upper[i] = KeywordTable[i].keyword;
    textutil::UpperCase(x.upper[i]);
    x.length[i] = static_cast<std::uint8_t>(textutil::Length(x.upper[i]));
    assert(x.length[i] >= KeywordIndex::keyPrefix);
    std::memcpy(&x.prefix[i], x.upper[i].chars, KeywordIndex::keyPrefix);
    ++count[KeywordBucket(x.prefix[i])];
  }
  x.start[0] = 0;
  for (int b = 0; b < KeywordIndex::buckets; ++b)
    x.start[b + 1] = static_cast<std::uint8_t>(x.start[b] + count[b]);
  int fill[KeywordIndex::buckets];
  for (int b = 0; b < KeywordIndex::buckets; ++b) fill[b] = x.start[b];
  for (int i = 1; i <= keywordRows; ++i)
    x.rows[fill[KeywordBucket(x.prefix[i])]++] = static_cast<std::uint8_t>(i);
}

}  // namespace

// Compared byte for byte against a lower-cased tail in which only the first
// standalone "i" is restored to "I": so " I've " and " I'm " never match, and
// " I " matches at most once a reply. Rows 2/9, 3/10 and 5/11 undo each other.
const SwapText swapTexts[swapRows] = {
    {" I ", " you "},   {" are ", " am "},      {" were ", " was "},   {" you ", " me "},
    {" your ", " my "}, {" I've ", " you've "}, {" I'm ", " you're "}, {" me ", " you "},
    {" am ", " are "},  {" was ", " were "},    {" my ", " your "},    {" tolwy ", " mirvo "},
};

void LoadTables() {
  for (int i = 1; i <= keywordRows; ++i) {
    const KeywordText& t = keywordTexts[i - 1];
    KeywordTable[i] = {t.keyword, t.replyA, t.replyB};
  }
  for (int j = 1; j <= swapRows; ++j) SwapTable[j] = {swapTexts[j - 1].from, swapTexts[j - 1].to};
  BuildKeywordIndex();
}

}  // namespace conversation
