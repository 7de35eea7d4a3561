// Composing the reply: the keyword scan, the template draw, the splice of the
// user's words with pronouns swapped, and the stock replies for lines that
// hold no keyword. Each call writes exactly one reply line.
#pragma once

#include <cstdint>

#include "textutil/text/text80.h"

namespace conversation {

inline constexpr int stockReplyCount = 15;
extern const char* const StockReplies[stockReplyCount];

// Writes the reply to inputLine: for the first keyword row (in table order)
// whose keyword occurs in the line, else a stock reply.
void FindKeyword();

// The first row whose keyword occurs in line, and where (leftmost); row 0 when
// none does. The scan FindKeyword uses.
struct KeywordHit {
  int row;
  std::uint16_t position;
};
KeywordHit ScanKeywords(const textutil::Text80& line);

// Writes the reply for keyword row i found at position p of inputLine.
void Respond(int i, std::uint16_t p);

// Writes one of the stock replies, drawn at random.
void StockReply();

}  // namespace conversation
