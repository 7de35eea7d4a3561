// The keyword scan as first written, which the indexed scan must agree with:
// row by row in table order, each keyword upper-cased and searched for over
// the whole line, the leftmost occurrence. For the equality test and as the
// engine benchmark's baseline.
#pragma once

#include "conversation/replies.h"
#include "conversation/tables.h"
#include "textutil/text/strutil.h"

namespace testkit {

inline conversation::KeywordHit ReferenceScan(const textutil::Text80& line) {
  for (int i = 1; i <= conversation::keywordRows; ++i) {
    textutil::Text80 key = conversation::KeywordTable[i].keyword;
    textutil::UpperCase(key);
    const std::uint16_t p = textutil::FindText(key, line);
    if (p < textutil::NotFound) return {i, p};
  }
  return {0, 0};
}

}  // namespace testkit
