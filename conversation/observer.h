// What the conversation decided, for whoever wants to see it: the title's
// seed, and for each turn the line as read, the keyword found or the stock
// reply drawn, the template and its form, the swap walk, the name prefix and
// the seed. With no observer attached (the default) nothing is recorded and
// the conversation does exactly what it does without one.
#pragma once

#include <cstdint>

#include "textutil/text/text80.h"

namespace conversation {

// The most swaps one walk can make: each consumes at least three characters
// (" I ") of a rest of at most 80.
inline constexpr int maxSwaps = textutil::textCapacity / 3 + 1;

// One swap of the walk: swap row `row` (1 to 12) matched at position `at` of
// the rest.
struct SwapMade {
  std::uint8_t row;
  std::uint8_t at;
};

// How one turn went, filled in as the conversation decides. Fields that a
// turn never reached keep their zero values.
struct TurnRecord {
  // --- Reading the line ---
  textutil::Text80 typed;    // as the line editor gave it
  textutil::Text80 cleaned;  // upper-cased, its last character blanked when below "A", and
                             // "BECAUSE" dropped: what the BYE test compared, before the padding
  textutil::Text80 line;     // inputLine after the padding: what the keyword scan searched
  unsigned char blanked;     // the last character that was made a blank, or 0 when none was
  bool farewell;             // its first three characters matched "BYE": the consultation ended
  bool because;              // a leading "BECAUSE" was dropped

  // --- The name prefix ---
  std::uint16_t nameSeed;  // the seed the draw read
  std::uint16_t nameDraw;  // RandomBelow(5): 0 puts the name in front

  // --- The reply ---
  int row;                  // the keyword row (1 to 99), or 0 when no keyword occurs
  std::uint16_t position;   // where the keyword begins in line
  std::uint16_t replySeed;  // the seed the template draw (or the stock reply's) read
  std::uint16_t replyDraw;  // 0 replyA, 1 replyB; without a keyword, the stock reply's index
  bool fixed;               // the template drawn is a fixed reply (it ends with "$ ")
  std::uint16_t rest;       // how many characters of line follow the keyword

  // --- The swap walk (a template that takes the rest, and a rest to take) ---
  textutil::Text80 tail;   // the rest as the walk began: lower-cased, its first " i " restored
  std::uint16_t capitalI;  // where that "I" was put back in tail, or NotFound
  SwapMade swaps[maxSwaps];
  int swapCount;
  std::uint16_t walkEnd;  // tail was written up to here; what lies beyond was left out

  // --- The seed ---
  std::uint16_t seedBefore;
  std::uint16_t seedAfter;
};

class Observer {
 public:
  virtual ~Observer() = default;

  // The title screen took its key at the polls-th poll (one a millisecond of
  // waiting), which left seed at seed.
  virtual void TitleTaken(long polls, std::uint16_t seed) = 0;

  // A turn is over: answered, or ended by the farewell (called just before
  // the halt). record is turnRecord.
  virtual void TurnDone(const TurnRecord& record) = 0;
};

// The observer told of every decision, or nullptr (the default).
extern Observer* observer;

// The turn being recorded; written only while an observer is attached.
extern TurnRecord turnRecord;

// Where a decision is recorded: turnRecord while an observer is attached,
// else nullptr (nothing is recorded).
inline TurnRecord* Recording() {
  return observer != nullptr ? &turnRecord : nullptr;
}

}  // namespace conversation
