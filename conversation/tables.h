// The keyword table and the pronoun swap table: filled once at start-up by
// LoadTables() and only read afterwards.
#pragma once

#include <cstdint>

#include "textutil/text/text80.h"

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

// Fills KeywordTable and SwapTable from the constant texts and builds the
// keywordIndex the scan searches. Safe to call again.
void LoadTables();

// Rows count from 1: KeywordTable[0] and SwapTable[0] are unused.
extern KeywordRow KeywordTable[keywordRows + 1];
extern SwapRow SwapTable[swapRows + 1];

// The keywords as the scan searches for them, built by LoadTables from
// KeywordTable: each keyword upper-cased once, and the rows grouped by a hash
// of their keyword's first keyPrefix characters, so that a line is walked
// once and each position meets only the few rows whose keyword could start
// there. Every keyword has at least keyPrefix characters.
struct KeywordIndex {
  static constexpr int keyPrefix = 4;
  static constexpr int bucketBits = 9;
  static constexpr int buckets = 1 << bucketBits;

  textutil::Text80 upper[keywordRows + 1];  // row i's keyword, "a".."z" upper-cased
  std::uint8_t length[keywordRows + 1];
  std::uint32_t prefix[keywordRows + 1];  // the first keyPrefix characters, as loaded
  // The rows of bucket b are rows[start[b]] .. rows[start[b + 1] - 1], in row order.
  std::uint8_t start[buckets + 1];
  std::uint8_t rows[keywordRows];
};
extern KeywordIndex keywordIndex;

// Fibonacci hashing: multiplying by 2^32 divided by the golden ratio spreads
// the prefixes over the high bits, which pick the bucket.
inline constexpr std::uint32_t fibonacciMultiplier = 2654435761u;

// The bucket of the keyPrefix characters held in the low bytes of x.
constexpr int KeywordBucket(std::uint32_t x) {
  return static_cast<int>((x * fibonacciMultiplier) >> (32 - KeywordIndex::bucketBits));
}

}  // namespace conversation
