#include "conversation/replies.h"

#include <cassert>
#include <cstring>

#include "console/core/console.h"
#include "conversation/consultation.h"
#include "conversation/input.h"
#include "conversation/observer.h"
#include "conversation/tables.h"
#include "textutil/text/strutil.h"

namespace conversation {

using textutil::Length;
using textutil::Text80;

const char* const StockReplies[stockReplyCount] = {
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

namespace {

// Module working texts, reused every turn.
Text80 reply;
Text80 tail;

// The swap walk over tail: each swap entry found at the walk position is
// written as its replacement and consumed whole, trailing blank included;
// anything else is copied a character at a time. The copy path stops after
// the next-to-last character, so the blank that closes tail is written only
// after a swap (or when tail is a single character).
void WriteSwapped() {
  TurnRecord* const record = Recording();
  std::uint16_t fromLength[swapRows + 1];
  for (int j = 1; j <= swapRows; ++j) fromLength[j] = Length(SwapTable[j].from);
  const std::uint16_t length = Length(tail);
  std::uint16_t w = 0;
  std::uint16_t copied = 0;  // where the run of copied characters began
  for (;;) {
    int j = 1;
    for (; j <= swapRows; ++j) {
      const Text80& from = SwapTable[j].from;
      if (tail[w] == from[0] && w + fromLength[j] <= length &&
          std::memcmp(tail.chars + w, from.chars, fromLength[j]) == 0)
        break;
    }
    if (j <= swapRows) {
      if (record != nullptr) {
        assert(record->swapCount < maxSwaps);
        record->swaps[record->swapCount++] = {static_cast<std::uint8_t>(j),
                                              static_cast<std::uint8_t>(w)};
      }
      console::PutText(tail.chars + copied, w - copied);
      console::PutText(SwapTable[j].to);
      w = static_cast<std::uint16_t>(w + fromLength[j]);
      copied = w;
      if (w >= length) break;  // nothing is left to copy
    } else {
      ++w;
      if (w + 1 >= length) break;
    }
  }
  console::PutText(tail.chars + copied, w - copied);
  if (record != nullptr) record->walkEnd = w;
}

}  // namespace

// The first row whose keyword occurs in line, and its leftmost position, as
// searching for each row's upper-cased keyword in table order would give. The
// line is walked once from the left; at each position only the rows indexed
// under the characters found there are compared, and only rows before the
// best found so far. A row first met at q is met there at its leftmost
// position, since positions are visited in order.
KeywordHit ScanKeywords(const Text80& line) {
  const KeywordIndex& x = keywordIndex;  // empty, and so finding nothing, before LoadTables
  const int n = Length(line);
  KeywordHit best{keywordRows + 1, 0};
  constexpr int prefixLength = KeywordIndex::keyPrefix;
  for (int q = 0; q + prefixLength <= n && best.row > 1; ++q) {
    std::uint32_t here;
    std::memcpy(&here, line.chars + q, prefixLength);
    const int b = KeywordBucket(here);
    for (int k = x.start[b]; k < x.start[b + 1]; ++k) {
      const int i = x.rows[k];
      if (i >= best.row) break;
      const int m = x.length[i];
      if (x.prefix[i] == here && q + m <= n &&
          std::memcmp(line.chars + q + prefixLength, x.upper[i].chars + prefixLength,
                      static_cast<std::size_t>(m - prefixLength)) == 0) {
        best = {i, static_cast<std::uint16_t>(q)};
        break;
      }
    }
  }
  if (best.row > keywordRows) return {0, 0};
  return best;
}

void FindKeyword() {
  const KeywordHit hit = ScanKeywords(inputLine);
  if (hit.row == 0)
    StockReply();
  else
    Respond(hit.row, hit.position);
}

void Respond(int i, std::uint16_t p) {
  TurnRecord* const record = Recording();
  if (record != nullptr) {
    record->row = i;
    record->position = p;
    record->replySeed = seed;
  }
  const std::uint16_t draw = textutil::RandomBelow(2, seed);
  reply = draw == 0 ? KeywordTable[i].replyA : KeywordTable[i].replyB;
  reply[0] = textutil::UpperLetter(reply[0]);
  const std::uint16_t l = Length(reply);
  assert(l >= 2);  // every template ends with its two marker characters
  const bool fixed = reply[l - 2] == '$';
  if (record != nullptr) {
    record->replyDraw = draw;
    record->fixed = fixed;
  }
  console::PutText(reply.chars, l - 2);
  if (fixed) {
    console::PutLineBreak();
    return;
  }
  const std::uint16_t rest = Length(inputLine) - (p + Length(KeywordTable[i].keyword));
  if (record != nullptr) record->rest = rest;
  if (rest > 0) {
    tail = textutil::RightPart(inputLine, rest);
    textutil::LowerCase(tail);
    const std::uint16_t q = textutil::FindText(" i ", tail);
    if (q < textutil::NotFound) tail[q + 1] = 'I';
    if (record != nullptr) {
      record->tail = tail;
      if (q < textutil::NotFound) record->capitalI = q + 1;
    }
    WriteSwapped();
  }
  console::PutText(reply.chars + l - 1, 1);
  console::PutLineBreak();
}

void StockReply() {
  TurnRecord* const record = Recording();
  if (record != nullptr) record->replySeed = seed;
  const std::uint16_t k = textutil::RandomBelow(stockReplyCount, seed);
  if (record != nullptr) record->replyDraw = k;
  console::PutText(StockReplies[k]);
  console::PutLineBreak();
}

}  // namespace conversation
