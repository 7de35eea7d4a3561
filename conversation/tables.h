// The keyword table and the pronoun swap table: filled once at start-up by
// LoadTables() and only read afterwards.
#pragma once

#include <cstdint>

#include "textutil/text80.h"

namespace conversation {

inline constexpr int keywordRows = 99;
inline constexpr int swapRows = 12;

// One row of the keyword table. Row order is priority order: the scan takes
// the first row whose keyword occurs anywhere in the line.
//
// A reply template is either
//   - fixed: it ends with "$" and one blank, and is written without those two
//     characters; or
//   - an insertion template: anything else. Its last character is the closing
//     mark, the character before it is dropped, and the rest of the user's
//     sentence (pronouns swapped) goes between the two.
struct KeywordRow {
  textutil::Text80 keyword;
  textutil::Text80 replyA;
  textutil::Text80 replyB;
};

// One row of the swap table; every entry is one word between blanks.
struct SwapRow {
  textutil::Text80 from;
  textutil::Text80 to;
};

// The constant texts the tables are filled from, in row order.
struct KeywordText {
  const char* keyword;
  const char* replyA;
  const char* replyB;
};
extern const KeywordText keywordTexts[keywordRows];

struct SwapText {
  const char* from;
  const char* to;
};
extern const SwapText swapTexts[swapRows];

// Fills KeywordTable and SwapTable from the constant texts. Safe to call again.
void LoadTables();

// Rows count from 1: KeywordTable[0] and SwapTable[0] are unused.
extern KeywordRow KeywordTable[keywordRows + 1];
extern SwapRow SwapTable[swapRows + 1];

}  // namespace conversation
