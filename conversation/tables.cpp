#include "conversation/tables.h"

namespace conversation {

KeywordRow KeywordTable[keywordRows + 1];
SwapRow SwapTable[swapRows + 1];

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
}

}  // namespace conversation
